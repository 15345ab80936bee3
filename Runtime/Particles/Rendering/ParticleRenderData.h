#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Particles/Rendering/ParticleVertexStreams.h"

#include <cstdint>

// One draw-order entry: the particle and its sort key.
struct ParticleSortRecord
{
    uint32_t index;
    float key;
};

// What a geometry job hands its writer for one system and camera; read only.
struct ParticleRenderData
{
    Matrix4x4f viewMatrix;
    Matrix4x4f cameraToWorld;
    // Identity for particles simulated in world space, else the system's transform.
    Matrix4x4f particleToWorld;
    Matrix4x4f systemRotation;
    // Bits 0-11 tiles x, 12-23 tiles y, 24-29 the animated coordinate sets, 30 frames exist, 31 random flips.
    uint32_t textureSheetBits = 0;
    // View depth of a particle: depthRow . (position, 1).
    float depthRow[4] = {0, 0, 0, 0};
    // Drawn-size limits at a depth: offset + slope x depth; a negative maximum means none.
    float minSizeOffset = 0, minSizeSlope = 0, maxSizeOffset = -1, maxSizeSlope = 0;
    float frameCount = 1;
    Vector3f normalFacing{0, 0, 0};
    float normalSpread = 0;
    Vector3f systemScale{1, 1, 1};
};

// The per-frame settings a writer needs from the renderer, copied into the job.
struct ParticleWriterSettings
{
    int32_t renderAlignment = 0;
    bool useCustomVertexStreams = false;
    uint8_t streams[kParticleStreamListRoom] = {kParticleStreamListEnd};
    uint16_t vertexStride = 36;
    // Bytes of one stream record.
    uint16_t customStride = 0;
};

// The job's own arrays: a colour per particle always, the sheet frame positions and the draw order when
// they exist.
struct ParticleRenderScratch
{
    const ColorRGBA8* colors = nullptr;
    const float* animationFrames = nullptr;
    const ParticleSortRecord* order = nullptr;
};

// The drawn-size limits from the renderer's limits (fractions of the view width): absolute for
// orthographic cameras (viewWidth is the view's world width), per unit of view depth for perspective
// ones (viewWidth at the far plane). A limit that comes out non-finite turns off: minimum 0, maximum -1.
void SetParticleSizeLimits(ParticleRenderData& data, float minSize, float maxSize, float viewWidth,
                           float farClip, bool orthographic);

// Where one renderer's geometry went for the camera it was last built for; the draw functions read it.
struct ParticleRendererGeometry
{
    DynamicVBOChunkHandle chunk;
    int32_t vertexByteOffset = 0;
    // The shared quad indices for billboards.
    int32_t indexByteOffset = 0;
    int32_t particleCount = 0;
    uint32_t stride = 0;
    Matrix4x4f cameraMatrix;
    Matrix4x4f viewProjection;
    uint32_t cullingMask = 0;
};
