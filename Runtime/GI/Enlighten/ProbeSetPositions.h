#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector4.h"

// A probe set's probe positions, one 16-byte record per probe, as the GI kit takes them when the probe
// set is created in it. The record lives in the kit's memory.
struct ProbeSetPositions
{
    dynamic_array<Vector4f, 16> positions{kMemDynamicArray};

    // Null when the kit's allocator gives nothing.
    static ProbeSetPositions* Create();
    static void Destroy(ProbeSetPositions* positions);
};
