#pragma once

#include "Runtime/Core/Jobs/JobTypes.h"

#include <cstdint>

class GfxBuffer;
struct Matrix4x4f;

// What the device reads of one GPU skinning job: the palette it uploads to a pose buffer (after the
// bone job's fence), the influences and the stream it skins. The owner stays alive until the device
// calls release, once, after the pose upload.
struct SkinMeshInfo
{
    const Matrix4x4f* poses = nullptr;
    int32_t boneCount = 0;
    int32_t bonesPerVertex = 0;
    int32_t vertexCount = 0;
    uint32_t channelMask = 0;
    GfxBuffer* influences = nullptr;
    JobDoneFence boneJobFence;
    void (*release)(void* owner) = nullptr;
    void* owner = nullptr;
};
