#pragma once

#include "Runtime/GfxDevice/VertexChannelsInfo.h"

#include <cstddef>
#include <cstdint>

class ParticleBuffer;

// One entry of a renderer's vertex stream list. Codes 0 to 3 sit at fixed places in the vertex; every
// other code takes room in the particle's stream record, which the writers copy into each vertex.
enum ParticleVertexStream : uint8_t
{
    kParticleStreamPosition = 0,
    kParticleStreamNormal = 1,
    kParticleStreamTangent = 2,
    kParticleStreamColor = 3,
    kParticleStreamUV0 = 4,
    kParticleStreamUV1 = 5,
    kParticleStreamUV2 = 6,
    kParticleStreamUV3 = 7,
    kParticleStreamFrameBlend = 8,
    kParticleStreamFrameNumber = 9,
    kParticleStreamCenter = 10,
    kParticleStreamVertexIndex = 11,
    kParticleStreamSizeX = 12,
    kParticleStreamSizeXY = 13,
    kParticleStreamSizeXYZ = 14,
    kParticleStreamRotationZ = 15,
    kParticleStreamRotationXYZ = 16,
    kParticleStreamAngularVelocityZ = 17,
    kParticleStreamAngularVelocityXYZ = 18,
    kParticleStreamVelocity = 19,
    kParticleStreamSpeed = 20,
    kParticleStreamNormalizedAge = 21,
    kParticleStreamInverseLifetime = 22,
    kParticleStreamSeedRandom1 = 23,
    kParticleStreamSeedRandom4 = 26,
    kParticleStreamAgeRandom1 = 27,
    kParticleStreamAgeRandom4 = 30,
    kParticleStreamCustom0X = 31,
    kParticleStreamCustom0XYZW = 34,
    kParticleStreamCustom1X = 35,
    kParticleStreamCustom1XYZW = 38,
    kParticleStreamNoiseSumX = 39,
    kParticleStreamNoiseSumXYZ = 41,
    kParticleStreamNoiseImpulseX = 42,
    kParticleStreamNoiseImpulseXYZ = 44,
    kParticleStreamListEnd = 45,
};

enum : int
{
    kMaxParticleStreams = 45,
    // The codes and their end marker.
    kParticleStreamListRoom = 46,
};

// Bytes the stream takes in the per-particle record; 0 for the fixed streams and unknown codes.
uint32_t GetParticleStreamRoom(uint8_t code);
// Logs the error for a code no writer knows.
void ReportUnexpectedParticleStream(uint8_t code);

// A mesh's channels as the default mesh list needs them.
struct ParticleMeshChannels
{
    bool hasNormals = false;
    bool hasTangents = false;
    // Highest texture coordinate set 0..3 of the mesh, -1 for none.
    int highestTexCoord = -1;
};

// The layout derived from a stream list: the channels as the device sees them and the strides.
struct ParticleVertexLayout
{
    VertexChannelsInfo channels{};
    uint16_t stride = 0;
    uint16_t packedSize = 0;
    uint16_t texCoordSetCount = 0;
    bool usesNoiseSum = false;
    bool usesNoiseImpulse = false;
};

// Builds the layout of a list: position, normal, colour, the packed streams in texture-coordinate channels
// of four floats (a partial last channel), then tangent. Unknown codes log and take no room.
void BuildParticleVertexLayout(const uint8_t* streams, ParticleVertexLayout& layout);

// The renderer's derived stream state: the list actually drawn and its layout, rebuilt only after an edit
// (default mesh lists every time, as they follow the mesh).
struct ParticleVertexStreamState
{
    uint8_t activeStreams[kParticleStreamListRoom] = {kParticleStreamListEnd};
    bool activeStreamsCustom = true;
    uint32_t streamsHash = 0;
    ParticleVertexLayout layout;

    // Returns whether the layout was recomputed. mesh is the first resolved mesh in mesh mode, else null.
    bool Update(const uint8_t* userStreams, bool useCustomStreams, bool meshMode,
                const ParticleMeshChannels* mesh);
};

// Addresses of the streams in the record block, one per code below the end marker.
struct StreamLocationTable
{
    uint8_t* entries[kMaxParticleStreams];
};

// Evaluates every record stream of every particle into the record block (list order, stream by stream)
// and fills the location table. frames is the optional sheet frame array (one value in [0, 1) per
// particle), frameCount the sheet's frame count. Bit 0 of flags: the particles rotate in 3-D.
void WriteParticleVertexStreams(const uint8_t* streams, uint8_t* recordBlock, uint32_t recordStride,
                                uint32_t flags, float frameCount, const ParticleBuffer& buffer,
                                const float* frames, StreamLocationTable& table);
