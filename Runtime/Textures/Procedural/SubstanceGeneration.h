#pragma once

#include "Runtime/Textures/Procedural/SubstanceCache.h"

class SubstanceSystem;
struct ProceduralMaterialData;

// The two passes of a generation request on the processing thread: inputs pushed with their values or
// as hints, then the outputs that must be computed.
void ApplySubstanceInputs(SubstanceSystem& system, ProceduralMaterialData& snapshot, bool& changed, bool hintPass,
                          StableIdentifierSet& toRequest);
void RequestSubstanceOutputs(SubstanceSystem& system, ProceduralMaterialData& snapshot, bool& changed, bool hintPass,
                             StableIdentifierSet& toRequest, const StableIdentifierSet& fromCache);
