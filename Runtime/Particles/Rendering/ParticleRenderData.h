#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Particles/Rendering/MeshParticleBatches.h"
#include "Runtime/Particles/Rendering/ParticleVertexStreams.h"

#include <cstdint>

// One draw-order entry: the particle and its sort key.
struct ParticleSortRecord
{
    uint32_t index;
    float key;
};

// One sprite of a sheet in sprite mode: its texture rectangle, its pivot offset from the centre and its
// size relative to the first sprite's width.
struct SpriteUVRecord
{
    float uMin, vMin, uMax, vMax;
    float pivotX, pivotY;
    float scaleX, scaleY;
};

// What a geometry job hands its writer for one system and camera; read only.
struct ParticleRenderData
{
    Matrix4x4f viewMatrix;
    Matrix4x4f cameraToWorld;
    // Identity for particles simulated in world space, else the system's transform.
    Matrix4x4f particleToWorld;
    // viewMatrix x particleToWorld.
    Matrix4x4f particleToCamera;
    Matrix4x4f systemRotation;
    // Camera space.
    Vector3f cameraVelocity{0, 0, 0};
    // The two camera-space axes horizontal and vertical billboards lie on.
    Vector3f billboardAxisA{-1, 0, 0};
    Vector3f billboardAxisB{0, 0, 1};
    // Bits 0-11 tiles x, 12-23 tiles y, 24-29 the animated coordinate sets, 30 frames exist, 31 random flips.
    uint32_t textureSheetBits = 0;
    // View depth of a particle: depthRow . (position, 1).
    float depthRow[4] = {0, 0, 0, 0};
    // Drawn-size limits at a depth: offset + slope x depth; a negative maximum means none.
    float minSizeOffset = 0, minSizeSlope = 0, maxSizeOffset = -1, maxSizeSlope = 0;
    float frameCount = 1;
    // 1 / tiles x, 1 / tiles y.
    float tileSize[2] = {1, 1};
    Vector3f normalFacing{0, 0, 0};
    float normalSpread = 0;
    Vector3f systemScale{1, 1, 1};
    // The sheet module's choices: sprite mode (1) or grid, and the shares of flipped particles.
    int32_t uvMode = 0;
    float flipU = 0, flipV = 0;
    // Sprite mode: one record per sprite, at least one when the mode is sprites.
    const SpriteUVRecord* sprites = nullptr;
    uint32_t spriteCount = 0;
};

// The per-frame settings a writer needs from the renderer, copied into the job.
struct ParticleWriterSettings
{
    uint16_t renderMode = 0;
    int32_t renderAlignment = 0;
    Vector3f pivot{0, 0, 0};
    float cameraVelocityScale = 0, velocityScale = 0, lengthScale = 2;
    bool useCustomVertexStreams = false;
    uint8_t streams[kParticleStreamListRoom] = {kParticleStreamListEnd};
    uint16_t vertexStride = 36;
    // Bytes of one stream record.
    uint16_t customStride = 0;
    // Mesh particles: how many of the mesh's coordinate sets the vertices carry (0 to 4).
    uint16_t uvChannelCount = 0;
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

// The camera-space axes of horizontal and vertical billboards and the normals' bend for a render mode,
// from the data's view matrix and its inverse. normalDirection 1 gives flat normals, 0 normals pointing
// out through the corners.
void SetParticleBillboardFrame(ParticleRenderData& data, uint16_t renderMode, float normalDirection);

// Where one renderer's geometry went for the camera it was last built for; the draw functions read it.
struct ParticleRendererGeometry
{
    DynamicVBOChunkHandle chunk;
    int32_t vertexByteOffset = 0;
    // The shared quad indices for billboards.
    int32_t indexByteOffset = 0;
    int32_t particleCount = 0;
    uint32_t stride = 0;
    // Mesh particles draw batch by batch, each batch's indices counting from its first vertex.
    bool meshParticles = false;
    MeshParticleBatchTable meshBatches;
    Matrix4x4f cameraMatrix;
    Matrix4x4f viewProjection;
    uint32_t cullingMask = 0;
    // The trails, one triangle strip in the pass's trail chunk, drawn with the second material.
    DynamicVBOChunkHandle trailChunk;
    uint32_t trailVertexByteOffset = 0;
    uint32_t trailVertexCount = 0;
    bool trailLightingData = false;
};
