#pragma once

struct LightingServices;
struct ReflectionProbePairValues;
struct ReflectionProbeBlendData;

// The reflection probes' part of the render loops' lighting services.
void AddReflectionProbeServices(LightingServices& services);

// A node's blend record as the probe shader values take it: w of the first position is the entry's box
// projection.
void ToReflectionProbePair(const ReflectionProbeBlendData& blend, ReflectionProbePairValues& out);
