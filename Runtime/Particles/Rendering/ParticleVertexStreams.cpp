/*
 * Turns a renderer's list of stream codes into a vertex layout, and evaluates the listed
 * per-particle values into a record block. ParticleVertexStreamState::Update picks the custom or
 * default list, has BuildParticleVertexLayout derive channels and stride from it, and for default
 * mesh lists appends the mesh's texture coordinates. WriteParticleVertexStreams walks a list in
 * the same order and with the same size table, so the bytes it lays down per particle match the
 * packed part of the layout. Both walks have to skip unknown codes alike, or later streams would
 * be read at the wrong offset.
 */
#include "Runtime/Particles/Rendering/ParticleVertexStreams.h"

#include "Runtime/Core/Hash/XXHash32.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/Particles/Curves/ModuleRandom.h"
#include "Runtime/Particles/System/ParticleBuffer.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr uint32_t kStreamsHashSeed = 0x8f37154bu;
// Shared by the seed and age random streams: at age 0 both pass the same arguments to
// ModuleRandom01, and the age streams move away from there as the particle ages.
constexpr uint32_t kStreamRandomSalt = 1068538453u;

// Bytes per record stream, indexed by code.
constexpr uint8_t kStreamRooms[kMaxParticleStreams] = {
    0,  0,  0,  0,         // position, normal, tangent, colour
    8,  8,  8,  8,         // UV0..UV3
    4,  4,  12, 4,         // frame blend, frame number, centre, vertex index
    4,  8,  12,            // size x, xy, xyz
    4,  12, 4,  12,        // rotation z, xyz, angular velocity z, xyz
    12, 4,  4,  4,         // velocity, speed, normalised age, inverse lifetime
    4,  8,  12, 16,        // seed random 1..4
    4,  8,  12, 16,        // age random 1..4
    4,  8,  12, 16,        // custom 0
    4,  8,  12, 16,        // custom 1
    4,  8,  12, 4,  8, 12, // noise sum, noise impulse
};

bool IsParticleTexCoordStream(uint8_t code)
{
    return code >= kParticleStreamUV0 && code <= kParticleStreamUV3;
}

// A dimension of 0 stands for a channel that received no floats, so callers can pass all four
// texture-coordinate channels without testing each one.
void DeclareParticleChannel(ChannelInfo& channel, uint32_t offset, uint8_t format, uint8_t dimension)
{
    // Offsets past one byte cannot be declared; such a channel stays absent.
    if (offset > 255 || dimension == 0)
        return;
    channel.stream = 0;
    channel.offset = static_cast<uint8_t>(offset);
    channel.format = format;
    channel.dimension = dimension;
}
} // namespace

uint32_t GetParticleStreamRoom(uint8_t code)
{
    return code < kMaxParticleStreams ? kStreamRooms[code] : 0;
}

void ReportUnexpectedParticleStream(uint8_t code)
{
    LogReport(kLogModeError, 0, "Unexpected Particle System vertex stream (%d)", code);
}

// The list is read once to sum sizes and fill channels, then offsets are handed out in the fixed
// vertex order, whatever the order of the list. For position, normal, colour and UV0 that gives
// offsets 0, 12, 24 and 28, a packedSize of 8 and a stride of 36.
void BuildParticleVertexLayout(const uint8_t* streams, ParticleVertexLayout& layout)
{
    layout = ParticleVertexLayout();
    bool hasPosition = false, hasNormal = false, hasColor = false, hasTangent = false;
    uint32_t fixedBytes = 0;
    uint32_t packedBytes = 0;
    uint8_t texCoordFloats[4] = {};
    int channel = 0;
    for (int i = 0; i < kMaxParticleStreams && streams[i] != kParticleStreamListEnd; ++i)
    {
        const uint8_t code = streams[i];
        switch (code)
        {
        case kParticleStreamPosition:
            hasPosition = true;
            fixedBytes += 12;
            continue;
        case kParticleStreamNormal:
            hasNormal = true;
            fixedBytes += 12;
            continue;
        case kParticleStreamTangent:
            hasTangent = true;
            fixedBytes += 16;
            continue;
        case kParticleStreamColor:
            hasColor = true;
            fixedBytes += 4;
            continue;
        default:
            break;
        }
        // Has to come before the table lookup, as codes above 45 have no entry. Code 45 itself
        // ends the loop and does not get here.
        if (code > kParticleStreamListEnd)
        {
            ReportUnexpectedParticleStream(code);
            continue;
        }
        const uint32_t room = kStreamRooms[code];
        packedBytes += room;
        // Floats fill the channels four at a time, and one stream may straddle two channels. UV0
        // followed by the centre gives 2 + 3 floats: channel 0 takes four, channel 1 takes one.
        for (uint32_t f = 0; f < room / 4; ++f)
        {
            if (texCoordFloats[channel] == 4 && channel < 3)
                ++channel;
            // Once the fourth channel is full, further floats are no longer declared, but
            // packedBytes still counts them, so the stride and the tangent's offset include them.
            if (texCoordFloats[channel] < 4)
                ++texCoordFloats[channel];
        }
        if (IsParticleTexCoordStream(code))
            ++layout.texCoordSetCount;
        if (code >= kParticleStreamNoiseSumX && code <= kParticleStreamNoiseSumXYZ)
            layout.usesNoiseSum = true;
        if (code >= kParticleStreamNoiseImpulseX && code <= kParticleStreamNoiseImpulseXYZ)
            layout.usesNoiseImpulse = true;
    }

    ChannelInfo* channels = layout.channels.channels;
    uint32_t offset = 0;
    if (hasPosition)
    {
        DeclareParticleChannel(channels[kVertexChannelPosition], offset, kComponentFormatFloat, 3);
        offset += 12;
    }
    if (hasNormal)
    {
        DeclareParticleChannel(channels[kVertexChannelNormal], offset, kComponentFormatFloat, 3);
        offset += 12;
    }
    if (hasColor)
    {
        DeclareParticleChannel(channels[kVertexChannelColor], offset, kComponentFormatColor, 4);
        offset += 4;
    }
    for (int c = 0; c < 4; ++c)
        DeclareParticleChannel(channels[kVertexChannelTexCoord0 + c], offset + 16 * c, kComponentFormatFloat,
                               texCoordFloats[c]);
    // The byte sum, not the number of channels, marks the end of the packed part, so a partial
    // last channel leaves no hole: 20 packed bytes starting at 28 put the tangent at 48.
    if (hasTangent)
        DeclareParticleChannel(channels[kVertexChannelTangent], offset + packedBytes, kComponentFormatFloat,
                               4);
    layout.packedSize = static_cast<uint16_t>(packedBytes);
    layout.stride = static_cast<uint16_t>(fixedBytes + packedBytes);
}

namespace
{
// Mesh lists carry the mesh's own texture coordinates: set 1 as four floats, the others as two.
void AddParticleMeshTexCoords(const ParticleMeshChannels& mesh, ParticleVertexLayout& layout)
{
    // Turns the highest set index into a count of at most four: -1 gives 0, 1 gives 2, 5 gives 4.
    const int count =
        mesh.highestTexCoord < 0 ? 0 : (mesh.highestTexCoord > 3 ? 4 : mesh.highestTexCoord + 1);
    layout.texCoordSetCount = static_cast<uint16_t>(count);
    if (count == 0)
        return;
    ChannelInfo* channels = layout.channels.channels;
    ChannelInfo& tangent = channels[kVertexChannelTangent];
    const bool hasTangent = tangent.dimension != 0;
    uint32_t offset = layout.stride - (hasTangent ? 16u : 0u);
    static constexpr uint8_t kDimensions[4] = {2, 4, 2, 2};
    for (int c = 0; c < count; ++c)
    {
        DeclareParticleChannel(channels[kVertexChannelTexCoord0 + c], offset, kComponentFormatFloat,
                               kDimensions[c]);
        offset += 4u * kDimensions[c];
    }
    // Eight bytes for each set, plus eight more for the two extra floats of set 1. A mesh with
    // normals, tangents and two sets goes from 44 to 68 bytes, with the sets at 28 and 36 and the
    // tangent at 52.
    const uint32_t uvBytes = 8u * count + (count >= 2 ? 8u : 0u);
    layout.stride = static_cast<uint16_t>(layout.stride + uvBytes);
    // The tangent has to be declared again, since the offset from BuildParticleVertexLayout is
    // where set 0 now begins.
    if (hasTangent)
        DeclareParticleChannel(tangent, layout.stride - 16u, kComponentFormatFloat, 4);
}
} // namespace

bool ParticleVertexStreamState::Update(const uint8_t* userStreams, bool useCustomStreams, bool meshMode,
                                       const ParticleMeshChannels* mesh)
{
    // A rebuild is skipped while the mode flag is unchanged and, for custom lists, all 46 bytes
    // are equal, including those after the end marker. The middle test sends default mesh lists
    // through every time.
    if ((!useCustomStreams || std::memcmp(activeStreams, userStreams, kParticleStreamListRoom) == 0) &&
        (!meshMode || useCustomStreams) && activeStreamsCustom == useCustomStreams)
        return false;

    // Copied in every mode: in mesh mode without a resolved mesh no default list is built below,
    // and this user list stays the active one.
    std::memcpy(activeStreams, userStreams, kParticleStreamListRoom);
    activeStreamsCustom = useCustomStreams;
    const bool meshDefaults = !useCustomStreams && meshMode && mesh != nullptr;
    if (!useCustomStreams && (!meshMode || mesh != nullptr))
    {
        uint8_t list[kParticleStreamListRoom];
        std::memset(list, kParticleStreamListEnd, sizeof(list));
        int n = 0;
        list[n++] = kParticleStreamPosition;
        // Only channels the mesh has are listed, so the stride keeps no room for missing normals
        // or tangents. The mesh's texture coordinates are not in the list; they are added once the
        // layout is built.
        if (meshMode)
        {
            if (mesh->hasNormals)
                list[n++] = kParticleStreamNormal;
            list[n++] = kParticleStreamColor;
            if (mesh->hasTangents)
                list[n++] = kParticleStreamTangent;
        }
        else
        {
            list[n++] = kParticleStreamNormal;
            list[n++] = kParticleStreamColor;
            list[n++] = kParticleStreamUV0;
        }
        std::memcpy(activeStreams, list, sizeof(list));
    }
    BuildParticleVertexLayout(activeStreams, layout);
    if (meshDefaults)
        AddParticleMeshTexCoords(*mesh, layout);
    // Covers the full room, as the comparison above does, so bytes after the end marker take part.
    // Default lists get 0.
    streamsHash =
        useCustomStreams ? ComputeXXHash32(activeStreams, kParticleStreamListRoom, kStreamsHashSeed) : 0;
    return true;
}

namespace
{
// Writes count components per particle at slot, taking component c of particle i from get(i, c).
template <class Get>
void WriteStreamComponents(uint8_t* slot, uint32_t stride, size_t particles, int count, Get&& get)
{
    for (size_t i = 0; i < particles; ++i)
    {
        float* out = reinterpret_cast<float*>(slot + i * stride);
        for (int c = 0; c < count; ++c)
            out[c] = get(i, c);
    }
}

void WriteStreamZeros(uint8_t* slot, uint32_t stride, size_t particles, int count)
{
    WriteStreamComponents(slot, stride, particles, count, [](size_t, int) { return 0.0f; });
}

const dynamic_array<float>& StreamComponentOf(const ParticleVectorArrays& v, int c)
{
    return c == 0 ? v.x : (c == 1 ? v.y : v.z);
}

const dynamic_array<float>& StreamComponentOf(const ParticleCustomDataArrays& v, int c)
{
    return c == 0 ? v.x : (c == 1 ? v.y : (c == 2 ? v.z : v.w));
}
} // namespace

void WriteParticleVertexStreams(const uint8_t* streams, uint8_t* recordBlock, uint32_t recordStride,
                                uint32_t flags, float frameCount, const ParticleBuffer& buffer,
                                const float* frames, StreamLocationTable& table)
{
    // Cleared first, so a null entry means that the stream is not listed or offers no address:
    // only the fixed, UV, centre, vertex index, velocity and speed codes set one.
    for (uint8_t*& entry : table.entries)
        entry = nullptr;
    const size_t n = buffer.GetParticleCount();
    // The x and y rotation arrays are kept only by a buffer with 3-D rotation, so the flag bit
    // alone is not enough. Without either condition just z is read.
    const bool rotate3D = (flags & 1u) != 0 && buffer.Has3DRotation();
    const ParticleVectorArrays& size = buffer.HasScaledSize() ? buffer.scaledSize : buffer.birthSize;
    const bool size3D = buffer.Has3DSize();
    uint32_t offset = 0;
    for (int i = 0; i < kMaxParticleStreams && streams[i] != kParticleStreamListEnd; ++i)
    {
        const uint8_t code = streams[i];
        if (code > kParticleStreamListEnd)
        {
            ReportUnexpectedParticleStream(code);
            continue;
        }
        uint8_t* slot = recordBlock + offset;
        switch (code)
        {
        case kParticleStreamPosition:
        case kParticleStreamNormal:
        case kParticleStreamTangent:
        case kParticleStreamColor:
            // These codes take no room in the record, so the entry is the start of the block and
            // not a place where their values lie.
            table.entries[code] = recordBlock;
            break;
        case kParticleStreamUV0:
        case kParticleStreamUV1:
        case kParticleStreamUV2:
        case kParticleStreamUV3:
        case kParticleStreamCenter:
        case kParticleStreamVertexIndex:
            // The room is kept in the record, but no value is written to it here; only its address
            // is stored.
            table.entries[code] = slot;
            break;
        case kParticleStreamFrameBlend:
        case kParticleStreamFrameNumber:
        {
            const bool blend = code == kParticleStreamFrameBlend;
            WriteStreamComponents(slot, recordStride, n, 1,
                                  [&](size_t p, int)
                                  {
                                      if (frames == nullptr)
                                          return 0.0f;
                                      // With 16 frames, a sheet value of 0.3 gives 4.8: the frame
                                      // number stream gets 4.8 unrounded, the blend stream 0.8.
                                      const float f = frames[p] * frameCount;
                                      return blend ? f - std::trunc(f) : f;
                                  });
            break;
        }
        case kParticleStreamSizeX:
        case kParticleStreamSizeXY:
        case kParticleStreamSizeXYZ:
            // The three size codes are consecutive, so the distance from the first gives the
            // component count. Without 3-D size, x fills each component.
            WriteStreamComponents(slot, recordStride, n, code - kParticleStreamSizeX + 1,
                                  [&](size_t p, int c)
                                  { return size3D ? StreamComponentOf(size, c)[p] : size.x[p]; });
            break;
        case kParticleStreamRotationZ:
            WriteStreamComponents(slot, recordStride, n, 1,
                                  [&](size_t p, int) { return buffer.rotation.z[p]; });
            break;
        case kParticleStreamRotationXYZ:
            WriteStreamComponents(slot, recordStride, n, 3,
                                  [&](size_t p, int c) {
                                      return rotate3D || c == 2 ? StreamComponentOf(buffer.rotation, c)[p]
                                                                : 0.0f;
                                  });
            break;
        case kParticleStreamAngularVelocityZ:
        case kParticleStreamAngularVelocityXYZ:
        {
            const int count = code == kParticleStreamAngularVelocityZ ? 1 : 3;
            // The stream owns its room even when the buffer lacks the arrays, so zeros replace
            // whatever bytes were there.
            if (!buffer.HasAngularVelocity())
            {
                WriteStreamZeros(slot, recordStride, n, count);
                break;
            }
            const bool xyz = count == 3;
            WriteStreamComponents(slot, recordStride, n, count,
                                  [&](size_t p, int c)
                                  {
                                      if (!xyz)
                                          return buffer.angularVelocity.z[p];
                                      return rotate3D || c == 2
                                                 ? StreamComponentOf(buffer.angularVelocity, c)[p]
                                                 : 0.0f;
                                  });
            break;
        }
        case kParticleStreamVelocity:
            table.entries[code] = slot;
            WriteStreamComponents(slot, recordStride, n, 3,
                                  [&](size_t p, int c) {
                                      return StreamComponentOf(buffer.velocity, c)[p] +
                                             StreamComponentOf(buffer.moduleVelocity, c)[p];
                                  });
            break;
        case kParticleStreamSpeed:
            table.entries[code] = slot;
            WriteStreamComponents(slot, recordStride, n, 1,
                                  [&](size_t p, int)
                                  {
                                      // The two velocities are added before the length is taken:
                                      // (3, 0, 0) and (0, 4, 0) give a speed of 5, not 7.
                                      const float x = buffer.velocity.x[p] + buffer.moduleVelocity.x[p];
                                      const float y = buffer.velocity.y[p] + buffer.moduleVelocity.y[p];
                                      const float z = buffer.velocity.z[p] + buffer.moduleVelocity.z[p];
                                      return std::sqrt(x * x + y * y + z * z);
                                  });
            break;
        case kParticleStreamNormalizedAge:
            WriteStreamComponents(slot, recordStride, n, 1,
                                  [&](size_t p, int) { return buffer.agePercent[p] * 0.01f; });
            break;
        case kParticleStreamInverseLifetime:
            WriteStreamComponents(slot, recordStride, n, 1,
                                  [&](size_t p, int) { return buffer.invStartLifetime[p]; });
            break;
        default:
            // The cases above take the codes up to 22, so rising upper bounds are enough to tell
            // the remaining families apart, and the tests depend on that order. Codes without a
            // name of their own are handled by distance: 24 - 23 + 1 gives two components.
            if (code <= kParticleStreamSeedRandom4)
            {
                WriteStreamComponents(slot, recordStride, n, code - kParticleStreamSeedRandom1 + 1,
                                      [&](size_t p, int c) {
                                          return ModuleRandom01(buffer.particleSeed[p] +
                                                                    static_cast<uint32_t>(c),
                                                                kStreamRandomSalt);
                                      });
            }
            else if (code <= kParticleStreamAgeRandom4)
            {
                WriteStreamComponents(
                    slot, recordStride, n, code - kParticleStreamAgeRandom1 + 1,
                    [&](size_t p, int c)
                    {
                        // The age becomes a whole number, so 12.5 percent gives 1250000 and small
                        // changes in age select a new random input. The cast goes through int32_t
                        // because converting a negative float straight to an unsigned type is
                        // undefined.
                        const uint32_t age =
                            static_cast<uint32_t>(static_cast<int32_t>(buffer.agePercent[p] * 100000.0f));
                        return ModuleRandom01(age + buffer.particleSeed[p] + static_cast<uint32_t>(c),
                                              kStreamRandomSalt);
                    });
            }
            else if (code <= kParticleStreamCustom1XYZW)
            {
                // Code 36, for example, lies above 34, so stream is 1 and count is 36 - 35 + 1 =
                // 2.
                const int stream = code <= kParticleStreamCustom0XYZW ? 0 : 1;
                const int count =
                    code - (stream == 0 ? kParticleStreamCustom0X : kParticleStreamCustom1X) + 1;
                if (!buffer.HasCustomData(stream))
                    WriteStreamZeros(slot, recordStride, n, count);
                else
                    WriteStreamComponents(slot, recordStride, n, count,
                                          [&](size_t p, int c)
                                          { return StreamComponentOf(buffer.customData[stream], c)[p]; });
            }
            else
            {
                const bool sum = code <= kParticleStreamNoiseSumXYZ;
                const int count = code - (sum ? kParticleStreamNoiseSumX : kParticleStreamNoiseImpulseX) + 1;
                const ParticleVectorArrays& noise = sum ? buffer.noiseSum : buffer.noiseImpulse;
                if (!(sum ? buffer.HasNoiseSum() : buffer.HasNoiseImpulse()))
                    WriteStreamZeros(slot, recordStride, n, count);
                else
                    WriteStreamComponents(slot, recordStride, n, count,
                                          [&](size_t p, int c) { return StreamComponentOf(noise, c)[p]; });
            }
            break;
        }
        // Advances by the same table the layout sums into packedBytes; the fixed codes add 0, so
        // slots stay in step with it.
        offset += kStreamRooms[code];
    }
}
