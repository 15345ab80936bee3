/*
 * Expands particles into transformed mesh copies and 16-bit triangles on the CPU.
 * WriteMeshParticles first fills one stream record per particle, then walks the drawn particles,
 * building a frame, a rotation and a matrix for each, and passes them to an expander chosen by
 * which streams the table holds. The expander appends vertices through a shared cursor that runs
 * on across batches, while the index base starts again at each batch. With custom streams, the
 * per-particle record is completed in place and copied behind each vertex, so its slots must be
 * filled before that copy.
 */
#include "Runtime/Particles/Rendering/MeshParticleGeometry.h"

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Memory/StackOrTempBuffer.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Meshes/VertexData/VertexData.h"
#include "Runtime/Particles/Rendering/MeshParticleBatches.h"
#include "Runtime/Particles/Rendering/ParticleBillboardWriter.h"
#include "Runtime/Particles/Rendering/ParticleRenderData.h"
#include "Runtime/Particles/Rendering/ParticleRendererSettings.h"
#include "Runtime/Particles/Rendering/ParticleVertexStreams.h"
#include "Runtime/Particles/System/ParticleBuffer.h"

#include <algorithm>
#include <cstring>

namespace
{
// The allocation unit of the stream record block; counting in units of 16 bytes gives the block's
// elements 16-byte alignment.
struct alignas(16) MeshStreamRecordWords
{
    float words[4];
};

// What a missing channel reads: every vertex the same constant.
const float kMeshZeros[4] = {0, 0, 0, 0};
const uint8_t kMeshWhite[4] = {255, 255, 255, 255};

// A stride of 0 makes every vertex read the same constant, so the vertex loop needs no test for
// missing channels.
struct MeshChannel
{
    const uint8_t* pointer;
    uint32_t stride;
};

// The fallback must outlive the returned channel and be as wide as the widest read made through
// it: four floats for a tangent, four bytes for a colour.
MeshChannel OpenChannel(const VertexData& vertices, int channel, const void* fallback)
{
    if (!vertices.HasChannel(channel) || vertices.GetVertexCount() == 0)
        return {static_cast<const uint8_t*>(fallback), 0};
    const StrideIterator it = vertices.MakeStrideIterator(channel);
    if (it.pointer == nullptr)
        return {static_cast<const uint8_t*>(fallback), 0};
    return {it.pointer, it.stride};
}

// Float by float: a block copy of values just computed would reload them from the stack in wider
// words than they were stored in, which stalls.
[[gnu::always_inline]] inline void StoreMeshFloats(uint8_t* at, const float* values, size_t count)
{
    for (size_t k = 0; k < count; ++k)
        std::memcpy(at + 4 * k, &values[k], sizeof(float));
}

// The same the other way: one float at a time keeps them in registers.
[[gnu::always_inline]] inline void LoadMeshFloats(float* values, const uint8_t* at, size_t count)
{
    for (size_t k = 0; k < count; ++k)
        std::memcpy(&values[k], at + 4 * k, sizeof(float));
}

// Multiplies the matrix whose columns are R's axes by v. R carries no particle size, so turning a
// normal or tangent with it does not scale it by that size.
Vector3f TurnByOrientation(const MeshParticleOrientation& R, const float v[3])
{
    return R.axes[0] * v[0] + R.axes[1] * v[1] + R.axes[2] * v[2];
}

// The sheet's re-mapping of one coordinate pair; false when the channel is not animated.
struct SheetMapping
{
    // Chooses between the two ways of mapping: sprite rectangles from records, or a regular grid
    // from tilesX and the tile size.
    bool sprites;
    const SpriteUVRecord* records;
    uint32_t lastSprite;
    uint32_t tilesX;
    float tileWidth, tileHeight;
    // Bit i stands for coordinate set i; sets whose bit is clear keep the mesh's own coordinates.
    uint32_t mask;
    float position;
    // The whole part of position, with blend as the rest. Set 0 shows this frame and higher sets
    // the one after it, so a shader can mix the two by blend.
    uint32_t base;
    float blend;

    void Map(int channel, float& u, float& v) const
    {
        uint32_t frame = channel == 0 ? base : base + 1;
        if (sprites)
        {
            // The frame after the last one would read past the records, so it is held at the last
            // sprite.
            frame = std::min(frame, lastSprite);
            const SpriteUVRecord& r = records[frame];
            u = r.uMin + (r.uMax - r.uMin) * u;
            v = r.vMin + (r.vMax - r.vMin) * v;
            return;
        }
        // Frames past the sheet run on below its last row.
        const uint32_t row = tilesX != 0 ? frame / tilesX : 0;
        // Rows count down from the top, where v is 1. With four tiles across, both tile sizes 0.25
        // and frame 6, row is 1 and column is 2, so u becomes 0.25u + 0.5 and v becomes 0.25v +
        // 0.5.
        const uint32_t column = frame - row * tilesX;
        u = tileWidth * u + tileWidth * float(column);
        v = tileHeight * v + (1.0f - tileHeight - tileHeight * float(row));
    }
};

// Vertices are written as position, normal, colour, coordinates or custom record, then tangent,
// with the flags dropping absent parts at compile time. The caller must provide room for
// vertexCount vertices at the cursor. particle is the index in the buffer, not the place in draw
// order, because the records and the velocities are both looked up by it.
template <bool kNormal, bool kColor, bool kTangent, bool kAnimated>
void ExpandMesh(const ParticleMeshEntry& mesh, size_t particle, ColorRGBA8 color,
                const ParticleWriterSettings& settings, const Matrix4x4f& T, const MeshParticleOrientation& R,
                const Vector3f& pivotOffset, const ParticleBuffer& buffer, uint32_t recordStride,
                const StreamLocationTable& table, const SheetMapping* sheet, uint8_t** cursor)
{
    const VertexData& vertices = mesh.geometry->vertexData;
    const uint32_t vertexCount = mesh.vertexCount;
    const bool custom = settings.useCustomVertexStreams;
    const int uvCount = std::min<int>(settings.uvChannelCount, 4);

    const MeshChannel position = OpenChannel(vertices, kVertexChannelPosition, kMeshZeros);
    const MeshChannel normal = OpenChannel(vertices, kVertexChannelNormal, kMeshZeros);
    const MeshChannel tangent = OpenChannel(vertices, kVertexChannelTangent, kMeshZeros);
    const MeshChannel colors = OpenChannel(vertices, kVertexChannelColor, kMeshWhite);
    MeshChannel uv[4];
    for (int i = 0; i < uvCount; ++i)
    {
        // A missing set repeats the nearest lower set the mesh has.
        if (vertices.HasChannel(kVertexChannelTexCoord0 + i))
            uv[i] = OpenChannel(vertices, kVertexChannelTexCoord0 + i, kMeshZeros);
        else
            uv[i] = i == 0 ? MeshChannel{reinterpret_cast<const uint8_t*>(kMeshZeros), 0} : uv[i - 1];
    }

    // Table entries point at the first particle's slot, so one offset reaches this particle's slot
    // in any stream. Without custom streams the stride is 0 and so is the offset.
    const size_t recordOffset = particle * recordStride;
    uint8_t* record = table.entries[kParticleStreamPosition] + recordOffset;
    uint8_t* uvSlots[4] = {nullptr, nullptr, nullptr, nullptr};
    uint8_t* indexSlot = nullptr;
    if (custom)
    {
        // Velocity, speed and centre are the same for the whole copy, so they are stored once
        // here. Coordinates and the vertex index change with v and are rewritten inside the loop.
        const Vector3f w = R.axes[0] * (buffer.velocity.x[particle] + buffer.moduleVelocity.x[particle]) +
                           R.axes[1] * (buffer.velocity.y[particle] + buffer.moduleVelocity.y[particle]) +
                           R.axes[2] * (buffer.velocity.z[particle] + buffer.moduleVelocity.z[particle]);
        if (uint8_t* slot = table.entries[kParticleStreamVelocity])
        {
            const float value[3] = {w.x, w.y, w.z};
            StoreMeshFloats(slot + recordOffset, value, 3);
        }
        if (uint8_t* slot = table.entries[kParticleStreamSpeed])
        {
            const float speed = Magnitude(w);
            StoreMeshFloats(slot + recordOffset, &speed, 1);
        }
        if (uint8_t* slot = table.entries[kParticleStreamCenter])
        {
            // The translation column of T is the particle's centre before pivotOffset, which is
            // added to the vertices instead.
            const float centre[3] = {T.Get(0, 3), T.Get(1, 3), T.Get(2, 3)};
            StoreMeshFloats(slot + recordOffset, centre, 3);
        }
        for (int i = 0; i < 4; ++i)
        {
            uint8_t* slot = table.entries[kParticleStreamUV0 + i];
            if (slot == nullptr)
                continue;
            uvSlots[i] = slot + recordOffset;
            // Sets the mesh does not carry hold zeros rather than what the block held.
            if (i >= uvCount)
                StoreMeshFloats(uvSlots[i], kMeshZeros, 2);
        }
        if (uint8_t* slot = table.entries[kParticleStreamVertexIndex])
            indexSlot = slot + recordOffset;
    }

    // Local copies: the stores below could alias anything passed by reference.
    float t[12];
    // Packed column by column: t[0] to t[2] is the x axis and t[9] to t[11] the translation.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
            t[3 * column + row] = T.Get(row, column);
    const float offset[3] = {pivotOffset.x, pivotOffset.y, pivotOffset.z};
    const MeshParticleOrientation turn = R;
    const uint8_t particleColor[4] = {color.r, color.g, color.b, color.a};
    // Adding 1 before the shift makes white neutral without a division: 255 gives 256 * c >> 8 = c
    // exactly, and 0 gives 0. A mesh value of 128 with a particle value of 200 gives 129 * 200 >>
    // 8 = 100.
    auto modulate = [&](const uint8_t* meshColor) {
        uint8_t c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = uint8_t(((uint32_t(meshColor[k]) + 1u) * particleColor[k]) >> 8);
        uint32_t word;
        std::memcpy(&word, c, 4);
        return word;
    };
    // A mesh without colours gives every vertex the same one.
    const uint32_t constantColor = modulate(colors.pointer);

    uint8_t* out = *cursor;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        float p[3];
        LoadMeshFloats(p, position.pointer + size_t(v) * position.stride, 3);
        // The offset is added in mesh space, before T, so the rotation and scale act on it as on
        // the mesh itself.
        for (int k = 0; k < 3; ++k)
            p[k] += offset[k];
        const float pw[3] = {t[0] * p[0] + t[3] * p[1] + t[6] * p[2] + t[9],
                             t[1] * p[0] + t[4] * p[1] + t[7] * p[2] + t[10],
                             t[2] * p[0] + t[5] * p[1] + t[8] * p[2] + t[11]};
        StoreMeshFloats(out, pw, 3);
        out += 12;
        if constexpr (kNormal)
        {
            float n[3];
            LoadMeshFloats(n, normal.pointer + size_t(v) * normal.stride, 3);
            const Vector3f turned = TurnByOrientation(turn, n);
            const float nw[3] = {turned.x, turned.y, turned.z};
            StoreMeshFloats(out, nw, 3);
            out += 12;
        }
        if constexpr (kColor)
        {
            const uint32_t c =
                colors.stride == 0 ? constantColor : modulate(colors.pointer + size_t(v) * colors.stride);
            std::memcpy(out, &c, 4);
            out += 4;
        }
        for (int i = 0; i < uvCount; ++i)
        {
            // The pair is loaded afresh from the mesh for each set. Two sets that share a source
            // through the fallback can therefore be mapped to different frames, such as set 0 to
            // frame 6 and set 1 to frame 7.
            float pair[2];
            LoadMeshFloats(pair, uv[i].pointer + size_t(v) * uv[i].stride, 2);
            bool mapped = false;
            if constexpr (kAnimated)
            {
                if ((sheet->mask & (1u << i)) != 0)
                {
                    sheet->Map(i, pair[0], pair[1]);
                    mapped = true;
                }
            }
            if (!custom)
            {
                StoreMeshFloats(out, pair, 2);
                out += 8;
                // In the fixed layout two more floats follow the second set: blend and frame
                // position. They are written as zeros when that set is not mapped, so the vertex
                // size does not depend on the animation.
                if (i == 1)
                {
                    const float extra[2] = {mapped ? sheet->blend : 0.0f, mapped ? sheet->position : 0.0f};
                    StoreMeshFloats(out, extra, 2);
                    out += 8;
                }
            }
            else if (uvSlots[i] != nullptr)
                StoreMeshFloats(uvSlots[i], pair, 2);
        }
        if (custom)
        {
            // The index counts from 0 within this mesh copy, not within the batch.
            if (indexSlot != nullptr)
            {
                const float index = float(v);
                StoreMeshFloats(indexSlot, &index, 1);
            }
            // This has to come after the coordinate and index stores above; copied earlier, the
            // record would carry the previous vertex's values.
            std::memcpy(out, record, recordStride);
            out += recordStride;
        }
        if constexpr (kTangent)
        {
            float tt[4];
            LoadMeshFloats(tt, tangent.pointer + size_t(v) * tangent.stride, 4);
            const Vector3f turned = TurnByOrientation(turn, tt);
            // The fourth component is copied unturned: it holds the sign of the bitangent, which a
            // rotation does not change.
            const float tw[4] = {turned.x, turned.y, turned.z, tt[3]};
            StoreMeshFloats(out, tw, 4);
            out += 16;
        }
    }
    *cursor = out;
}

using MeshExpander = void (*)(const ParticleMeshEntry&, size_t, ColorRGBA8, const ParticleWriterSettings&,
                              const Matrix4x4f&, const MeshParticleOrientation&, const Vector3f&,
                              const ParticleBuffer&, uint32_t, const StreamLocationTable&, const SheetMapping*,
                              uint8_t**);

// Chooses the variant once per particle, which keeps the stream tests out of the vertex loop. A
// stream counts as present when its table entry is not null.
template <bool kAnimated>
MeshExpander SelectExpander(const StreamLocationTable& table)
{
    const int key = (table.entries[kParticleStreamNormal] != nullptr ? 1 : 0) |
                    (table.entries[kParticleStreamColor] != nullptr ? 2 : 0) |
                    (table.entries[kParticleStreamTangent] != nullptr ? 4 : 0);
    // The order must follow the key bits: normal 1, colour 2, tangent 4. Normal and tangent
    // without colour make key 5, the sixth entry.
    static constexpr MeshExpander kExpanders[8] = {
        &ExpandMesh<false, false, false, kAnimated>, &ExpandMesh<true, false, false, kAnimated>,
        &ExpandMesh<false, true, false, kAnimated>,  &ExpandMesh<true, true, false, kAnimated>,
        &ExpandMesh<false, false, true, kAnimated>,  &ExpandMesh<true, false, true, kAnimated>,
        &ExpandMesh<false, true, true, kAnimated>,   &ExpandMesh<true, true, true, kAnimated>,
    };
    return kExpanders[key];
}

// Reads the particle's entry in scratch.animationFrames unchecked, so it may be called only when
// that array exists; WriteMeshParticles makes sure of this through its animated flag.
SheetMapping MakeSheetMapping(const ParticleRenderData& data, const ParticleRenderScratch& scratch,
                              size_t particle)
{
    SheetMapping sheet;
    sheet.sprites = data.uvMode == 1 && data.sprites != nullptr && data.spriteCount != 0;
    sheet.records = data.sprites;
    const float lastByCount = std::max(std::trunc(data.frameCount) - 1.0f, 0.0f);
    // Bounded by both the frame count and the sprites at hand: 8 frames with 6 sprites give 5. The
    // early test on spriteCount keeps the subtraction from wrapping at 0.
    sheet.lastSprite = sheet.sprites ? std::min(uint32_t(lastByCount), data.spriteCount - 1) : 0;
    // The packed word holds the tiles across in bits 0 to 11 and the channel mask in bits 24 to
    // 29; bit 30 is the animation switch that WriteMeshParticles tests.
    sheet.tilesX = data.textureSheetBits & 0xFFFu;
    sheet.tileWidth = data.tileSize[0];
    sheet.tileHeight = data.tileSize[1];
    sheet.mask = (data.textureSheetBits >> 24) & 0x3Fu;
    // The stored value is a fraction of the whole sequence: 16 frames at 0.4 give position 6.4, so
    // base is 6 and blend is about 0.4. The test below keeps negative values out of the unsigned
    // conversion, which would be undefined for them from -1 down.
    const float f = data.frameCount * scratch.animationFrames[particle];
    sheet.position = f;
    sheet.base = f > 0.0f ? uint32_t(f) : 0u;
    sheet.blend = f - float(sheet.base);
    return sheet;
}

// Vectors of length 1e-5 or less have no dependable direction, and dividing by zero would spread
// NaN through the matrix, so they yield the fallback. A NaN length fails the comparison and takes
// the fallback too.
Vector3f NormalizeMeshAxis(const Vector3f& v, const Vector3f& fallback)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : fallback;
}

// A half-angle rotation about one axis.
Quaternionf AxisTurn(int axis, float angle)
{
    float s, c;
    ParticleSinCos(0.5f * angle, s, c);
    Quaternionf q(0, 0, 0, c);
    q[axis] = s;
    return q;
}
} // namespace

void WriteMeshParticleVertices(const ParticleMeshEntry& mesh, size_t particle, const ParticleRenderData&,
                               ColorRGBA8 color, const ParticleWriterSettings& settings, const Matrix4x4f& T,
                               const MeshParticleOrientation& R, const Vector3f& pivotOffset,
                               const ParticleBuffer& buffer, uint32_t recordStride,
                               const StreamLocationTable& table, uint8_t** cursor)
{
    // The null sheet is never read, since the lookup is compiled in only for the animated
    // variants.
    SelectExpander<false>(table)(mesh, particle, color, settings, T, R, pivotOffset, buffer, recordStride, table,
                                 nullptr, cursor);
}

void WriteMeshParticleVerticesUVAnimated(const ParticleMeshEntry& mesh, size_t particle,
                                         const ParticleRenderData& data, const ParticleRenderScratch& scratch,
                                         ColorRGBA8 color, const ParticleWriterSettings& settings,
                                         const Matrix4x4f& T, const MeshParticleOrientation& R,
                                         const Vector3f& pivotOffset, const ParticleBuffer& buffer,
                                         uint32_t recordStride, const StreamLocationTable& table,
                                         uint8_t** cursor)
{
    const SheetMapping sheet = MakeSheetMapping(data, scratch, particle);
    SelectExpander<true>(table)(mesh, particle, color, settings, T, R, pivotOffset, buffer, recordStride, table,
                                &sheet, cursor);
}

bool WriteMeshParticles(uint8_t* vertices, uint16_t* indices, const ParticleRenderData& data,
                        const ParticleWriterSettings& settings, const ParticleMeshEntry* meshes, int meshCount,
                        const MeshParticleBatchTable& batches, const ParticleBuffer& buffer,
                        const ParticleRenderScratch& scratch, bool alignToDirection)
{
    if (meshCount <= 0 || batches.boundaryCount == 0)
        return true;
    // The last boundary is the number of particles the table accepted. Those dropped past the
    // batch limit must not be written here, as the table's vertex and index totals leave them out.
    const size_t drawn = size_t(batches.boundaryParticle[batches.boundaryCount - 1]);
    const size_t count = buffer.GetParticleCount();
    // With custom streams off the list's streams take no room: only the table is filled.
    const uint32_t recordStride = settings.useCustomVertexStreams ? settings.customStride : 0;
    // The particle count is rounded up to a multiple of four, then the bytes to whole 16-byte
    // units. Five particles with a stride of 20 take room for eight: 160 bytes, or 10 units.
    StackOrTempBuffer<MeshStreamRecordWords> records((((count + 3) & ~size_t(3)) * recordStride + 15) / 16);
    // A null block is a failure only if bytes were asked for; a stride of 0 or an empty buffer
    // asks for none.
    if (records.Get() == nullptr && recordStride != 0 && count != 0)
        return false;
    StreamLocationTable table{};
    const bool rotation3D = buffer.Has3DRotation();
    // Fills the records for the whole buffer before the loop, because draw order may visit the
    // particles in any sequence. It also sets the table entries that the expanders look at.
    WriteParticleVertexStreams(settings.streams, reinterpret_cast<uint8_t*>(records.Get()), recordStride,
                               rotation3D ? 1u : 0u, data.frameCount, buffer, scratch.animationFrames, table);
    // The record copy of the custom layout starts here; the entry only marks the stream otherwise.
    table.entries[kParticleStreamPosition] = reinterpret_cast<uint8_t*>(records.Get());
    const bool animated = (data.textureSheetBits & (1u << 30)) != 0 && scratch.animationFrames != nullptr;

    const ParticleVectorArrays& sizes = buffer.HasScaledSize() ? buffer.scaledSize : buffer.birthSize;
    const bool size3D = buffer.Has3DSize();
    const Vector3f pivot = settings.pivot;
    // The alignment's frame without its translation; facing and velocity frames are made per particle.
    const int32_t alignment = settings.renderAlignment;
    const bool perParticleFrame = alignment == kParticleAlignFacing || alignment == kParticleAlignVelocity;
    // World alignment keeps the identity, local takes the system's rotation, and the remaining
    // modes take the camera's axes. Null also covers the per-particle modes, whose frame replaces
    // the basis inside the loop.
    const Matrix4x4f* source = alignment == kParticleAlignWorld || perParticleFrame ? nullptr
                               : alignment == kParticleAlignLocal                  ? &data.systemRotation
                                                                                   : &data.cameraToWorld;
    Matrix4x4f basis;
    basis.SetIdentity();
    if (source != nullptr)
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                basis.Get(row, column) = source->Get(row, column);
    const Vector3f cameraPosition = data.cameraToWorld.GetPosition();
    const Vector3f cameraUp = data.cameraToWorld.GetAxisY();
    const float turnSign = alignToDirection ? -1.0f : 1.0f;

    uint8_t* cursor = vertices;
    uint16_t* indexOut = indices;
    uint32_t batchVertices = 0;
    for (size_t n = 0; n < drawn; ++n)
    {
        // n is the place in draw order and i the index in the buffer; the particle's data, colour
        // and record below are all read by i.
        const size_t i = scratch.order != nullptr ? scratch.order[n].index : n;
        const Vector3f centre = data.particleToWorld.MultiplyPoint3(
            {buffer.position.x[i], buffer.position.y[i], buffer.position.z[i]});
        Vector3f size{sizes.x[i], sizes.x[i], sizes.x[i]};
        if (size3D)
            size = {sizes.x[i], sizes.y[i], sizes.z[i]};
        // Expired particles shrink to a point but still write their vertices and indices, because
        // the batch table counted them. The negated test also catches a NaN age.
        if (!(buffer.agePercent[i] < 100.0f))
            size = {0, 0, 0};
        // The pivot's axes are swapped into mesh space: its y goes to mesh z and its z to minus
        // mesh y. A pivot of (0, 0, 1) at size 2 becomes (0, -2, 0).
        const Vector3f pivotOffset{pivot.x * size.x, -pivot.z * size.y, pivot.y * size.z};

        Matrix4x4f frame = basis;
        if (perParticleFrame)
        {
            Vector3f z, x;
            if (alignment == kParticleAlignFacing)
            {
                // z points from the camera to the particle. The fallbacks cover a particle at the
                // camera's position, and one straight along the camera's up axis, where the cross
                // product vanishes.
                z = NormalizeMeshAxis(centre - cameraPosition, {0, 0, 1});
                x = NormalizeMeshAxis(Cross(cameraUp, z), {1, 0, 0});
            }
            else
            {
                // The module velocity is added so that the mesh points along the combined motion.
                // A particle at rest falls back to the z axis.
                const Vector3f velocity = data.particleToWorld.MultiplyVector3(
                    {buffer.velocity.x[i] + buffer.moduleVelocity.x[i],
                     buffer.velocity.y[i] + buffer.moduleVelocity.y[i],
                     buffer.velocity.z[i] + buffer.moduleVelocity.z[i]});
                z = NormalizeMeshAxis(velocity, {0, 0, 1});
                x = NormalizeMeshAxis(Cross({0, 1, 0}, z), {1, 0, 0});
            }
            // The y axis is z cross x, in that order, to keep the frame right-handed: z = (0, 0,
            // 1) and x = (1, 0, 0) give y = (0, 1, 0).
            frame.SetBasisColumns(x, Cross(z, x), z);
        }

        Quaternionf q;
        // The order y, x, z is part of the result, as quaternion products do not commute.
        if (rotation3D)
            q = AxisTurn(1, turnSign * buffer.rotation.y[i]) * AxisTurn(0, turnSign * buffer.rotation.x[i]) *
                AxisTurn(2, turnSign * buffer.rotation.z[i]);
        else
        {
            // With a single angle the mesh spins about its own axis, or about y if the buffer
            // stores none. The axis is normalized because the matrix below is a pure rotation only
            // for a unit quaternion.
            const Vector3f axis =
                buffer.HasRotationAxis()
                    ? NormalizeMeshAxis({buffer.rotationAxis.x[i], buffer.rotationAxis.y[i], buffer.rotationAxis.z[i]},
                                        {0, 1, 0})
                    : Vector3f(0, 1, 0);
            float s, c;
            ParticleSinCos(0.5f * buffer.rotation.z[i], s, c);
            q = Quaternionf(axis.x * s, axis.y * s, axis.z * s, c);
        }
        // T = frame x rotation, as 3 x 3 products: the translation is the centre.
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        const float rotation[3][3] = {{1.0f - 2.0f * (yy + zz), 2.0f * (xy - wz), 2.0f * (xz + wy)},
                                      {2.0f * (xy + wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz - wx)},
                                      {2.0f * (xz - wy), 2.0f * (yz + wx), 1.0f - 2.0f * (xx + yy)}};
        // Each column of R is the frame's axes weighted by one column of the rotation, so the
        // particle's own rotation applies first and the alignment second.
        MeshParticleOrientation R;
        for (int column = 0; column < 3; ++column)
            R.axes[column] = frame.GetAxisX() * rotation[0][column] + frame.GetAxisY() * rotation[1][column] +
                             frame.GetAxisZ() * rotation[2][column];
        const float scale[3] = {size.x * data.systemScale.x, size.y * data.systemScale.y,
                                size.z * data.systemScale.z};
        Matrix4x4f T;
        // Size and system scale enter T alone. R stays unscaled for normals, tangents and the
        // velocity stream.
        T.SetBasisColumnsAndPosition(centre, R.axes[0] * scale[0], R.axes[1] * scale[1], R.axes[2] * scale[2]);

        // The seed and mesh count must be those the batch table was built with; another choice
        // would give the particle a different number of vertices than was counted for it.
        const int choice = PickMeshParticleMesh(buffer.particleSeed[i], meshCount);
        const ParticleMeshEntry& mesh = meshes[choice];
        // The same cut the batch table made: a batch's indices count from its own first vertex.
        if (batchVertices != 0 && batchVertices + mesh.vertexCount >= MeshParticleBatchTable::kBatchVertexLimit)
            batchVertices = 0;
        if (animated)
            WriteMeshParticleVerticesUVAnimated(mesh, i, data, scratch, scratch.colors[i], settings, T, R, pivotOffset,
                                                buffer, recordStride, table, &cursor);
        else
            WriteMeshParticleVertices(mesh, i, data, scratch.colors[i], settings, T, R, pivotOffset, buffer,
                                      recordStride, table, &cursor);
        // The base is advanced after this loop, so it still is the number of vertices before this
        // copy in the batch. For the third copy of a 24-vertex mesh it is 48, and mesh index 5
        // becomes 53.
        for (uint32_t k = 0; k < mesh.indexCount; ++k)
            *indexOut++ = uint16_t(batchVertices + mesh.indices[k]);
        batchVertices += mesh.vertexCount;
    }
    return true;
}
