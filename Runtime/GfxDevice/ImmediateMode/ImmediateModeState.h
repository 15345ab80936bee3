#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

// One immediate-mode vertex as it lies in the chunk: all seven channels interleaved.
struct ImmediateModeVertex
{
    enum
    {
        kTexCoordCount = 4
    };

    Vector3f position;
    Vector3f normal;
    ColorRGBA color;
    Vector3f texCoords[kTexCoordCount];
};
static_assert(sizeof(ImmediateModeVertex) == 88, "immediate-mode vertices are 88 bytes");

// The device's immediate-mode drawing: the current values every vertex takes until changed, and the
// chunk that the open primitive streams into.
struct ImmediateModeState
{
    enum
    {
        kChunkVertices = 768,
        // Position, normal, colour and texture coordinates 0 to 3.
        kAllChannels = 0x7F,
    };

    // Back to a zero position and normal, white and zero texture coordinates.
    void ResetCurrent()
    {
        current.position = Vector3f(0.0f, 0.0f, 0.0f);
        current.normal = Vector3f(0.0f, 0.0f, 0.0f);
        current.color = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
        for (Vector3f& coord : current.texCoords)
            coord = Vector3f(0.0f, 0.0f, 0.0f);
    }
    // Open while there is chunk memory to write to.
    bool IsOpen() const { return cursor != nullptr; }

    ImmediateModeVertex current;
    // The vertex a strip repeats at the start of the next chunk.
    ImmediateModeVertex saved;
    // Null while no chunk memory is being written.
    ImmediateModeVertex* cursor = nullptr;
    DynamicVBOChunkHandle chunk;
    int32_t channelMask = kAllChannels;
    GfxPrimitiveType primitive = kPrimitiveTriangles;
    int32_t vertexCount = 0;
    bool skipPassCheck = false;
};
