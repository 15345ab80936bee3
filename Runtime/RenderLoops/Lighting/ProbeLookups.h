#pragma once

#include "Runtime/Core/Math/Vector3.h"

#include <cstdint>

class BaseRenderer;
class Object;
struct LightProbeData;
struct RenderNodeProbeInterpolation;

// The light-probe state that node filling reads for one frame: the scene's probe data (null without
// probes) and whether proxy volumes are in use at all.
struct ProbeLookupServices
{
    const LightProbeData* lightProbes = nullptr;
    bool volumesEnabled = false;
};

// The frame's probe state, refreshed from the lighting services before nodes are filled.
const ProbeLookupServices& GetProbeLookupServices();
// No probes and no volumes until the next refresh.
void ResetProbeLookupServices();
// Proxy volumes are on when the scene has probes, the device supports volumes and the active tier allows
// them; the frame's probe data follows the lighting services.
void UpdateProxyVolumesEnabled();

// False, with index -1, when the scene has no tetrahedra; else the tetrahedron search starting at the hint.
bool FindProbeInterpolation(const LightProbeData* probes, const Vector3f& position, int32_t hintIndex,
                            RenderNodeProbeInterpolation& out);
// One fixed probe: zero weights and its index.
void FixedProbeInterpolation(int32_t probeIndex, RenderNodeProbeInterpolation& out);
// How much of baked light lightIndex reaches the position (1 where nothing is known).
float ProbeOcclusionAt(const LightProbeData* probes, const RenderNodeProbeInterpolation& interpolation,
                       int32_t lightIndex);
// The same at one probe.
float ProbeOcclusionOfProbe(const LightProbeData* probes, int32_t probeIndex, int32_t lightIndex);
// The proxy volume a renderer asking for one uses: on its own game object (component renderers), else on
// its override game object when that is already loaded; -1 for none.
int32_t ProxyVolumeIndexForRenderer(const ProbeLookupServices& services, const BaseRenderer& renderer);
// The object of the instance ID when it is already in memory; nothing is loaded. Null for 0.
Object* FindLoadedObject(int32_t instanceID);
