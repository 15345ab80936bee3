/*
 * Turns the density bytes of one detail patch into a single mesh for one render mode.
 * CountPatchGeometry first totals the objects and fixes the buffer sizes; BuildPatchMesh then
 * walks the same layers and cells, scatters the objects with a generator seeded per cell, and
 * copies, tints and places each prototype's geometry. Both passes pick layers through
 * LayerPrototype and round densities with the same dither, so a change to either rule must reach
 * both. ValidateDetailLayers removes layers that point past the prototype list, together with
 * their density bytes.
 */
#include "Runtime/Terrain/Details/DetailPatchMeshes.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/Terrain/Data/DetailDatabase.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Wind/Noise2D.h"

#include <algorithm>
#include <cmath>

namespace
{
const uint32_t kPatchMeshHideFlags = 61;

// Holds each value from 1 to 64 once, so that over an 8 by 8 block of cells the rounding
// thresholds are evenly spread.
const uint8_t kDetailDither[8][8] = {
    {1, 49, 13, 61, 4, 52, 16, 64},   {33, 17, 45, 29, 36, 20, 48, 32}, {9, 57, 5, 53, 12, 60, 8, 56},
    {41, 25, 37, 21, 44, 28, 40, 24}, {3, 51, 15, 63, 2, 50, 14, 62},   {35, 19, 47, 31, 34, 18, 46, 30},
    {11, 59, 7, 55, 10, 58, 6, 54},   {43, 27, 39, 23, 42, 26, 38, 22},
};

// Vertices packed in channel order with each channel's default format.
struct DetailMeshVertex
{
    // The field order and sizes are what SetPackedVertices receives as raw memory: 12 + 12 + 4 + 8
    // + 8 makes 44 bytes, and the tangent's 16 more make 60. Padding or a reordered field would
    // shift every channel after it.
    Vector3f position;
    Vector3f normal;
    ColorRGBA8 color;
    float uv0[2];
    float uv1[2];
};
struct DetailBillboardVertex
{
    DetailMeshVertex base;
    Vector4f tangent;
};
static_assert(sizeof(DetailMeshVertex) == 44, "packed as the mesh's own vertex layout");
static_assert(sizeof(DetailBillboardVertex) == 60, "packed as the mesh's own vertex layout");

// The engine's xorshift128, seeded per cell.
struct CellRandom
{
    uint32_t w[4];
    explicit CellRandom(uint32_t seed)
    {
        w[0] = seed;
        for (int i = 1; i < 4; ++i)
            w[i] = w[i - 1] * 1812433253u + 1u;
    }
    // Keeps the low 23 bits and divides by 2 to the 23rd, so the result runs from 0 up to but not
    // including 1, and each step is exact in a float.
    float Next()
    {
        const uint32_t t = w[0] ^ (w[0] << 11);
        w[0] = w[1];
        w[1] = w[2];
        w[2] = w[3];
        w[3] = w[3] ^ (w[3] >> 19) ^ t ^ (t >> 8);
        return float(w[3] & 0x7FFFFF) * (1.0f / 8388608.0f);
    }
};

// Gives null for a slot that adds nothing to this mode's mesh: index out of range, another render
// mode, or no geometry. A prototype it does return has at least one vertex, which the callers need
// because they divide by the vertex count.
const DetailPrototype* LayerPrototype(const DetailDatabase& database, const DetailPatch& patch, size_t slot,
                                      int32_t renderMode)
{
    const size_t index = patch.layerIndices[slot];
    const dynamic_array<DetailPrototype>& prototypes = database.GetPrototypes();
    if (index >= prototypes.size())
        return nullptr;
    const DetailPrototype& prototype = prototypes[index];
    if (prototype.renderMode != renderMode || prototype.geometry.vertices.empty())
        return nullptr;
    return &prototype;
}

ColorRGBA8 TintColor(const ColorRGBA& color)
{
    // Colours blended from noise can leave the 0 to 1 range, so they are clamped before the cast;
    // adding 0.5 rounds to the nearest step.
    auto channel = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return ColorRGBA8(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
}

ColorRGBA8 Modulate(const ColorRGBA8& a, const ColorRGBA8& tint)
{
    // Adding 1 to the tint lets a shift replace the division by 255 and keeps white neutral: 255 *
    // 256 >> 8 is 255, and 160 under a tint of 127 gives 80. A zero alpha stays zero whatever the
    // tint.
    return ColorRGBA8(uint8_t((a.r * (tint.r + 1)) >> 8), uint8_t((a.g * (tint.g + 1)) >> 8),
                      uint8_t((a.b * (tint.b + 1)) >> 8), uint8_t((a.a * (tint.a + 1)) >> 8));
}
} // namespace

float DetailDitherOffset(int32_t x, int32_t z)
{
    // Runs from 0.5/64 to 63.5/64, so adding it before truncation rounds some cells up and others
    // down. For 3 objects at density 0.5, cell (0, 0) gets 1.5 + 0.008 and keeps 1, while cell (1,
    // 0) gets 1.5 + 0.508 and keeps 2. A whole number is never raised to the next one. The mask
    // repeats the pattern every 8 cells.
    return (float(kDetailDither[x & 7][z & 7]) - 0.5f) / 64.0f;
}

void ValidateDetailLayers(DetailDatabase& database)
{
    const size_t prototypeCount = database.GetPrototypes().size();
    const size_t cells =
        size_t(std::max(database.GetPatchSamples(), 0)) * size_t(std::max(database.GetPatchSamples(), 0));
    // Layer indices are bytes, so 256 flags cover each possible one and let an index found in many
    // patches be logged once.
    bool removed[256] = {};
    for (DetailPatch& patch : database.GetPatches())
    {
        // Goes backwards so that an erase moves only slots already checked.
        for (size_t slot = patch.layerIndices.size(); slot-- > 0;)
        {
            const uint8_t index = patch.layerIndices[slot];
            if (index < prototypeCount)
                continue;
            removed[index] = true;
            patch.layerIndices.erase(patch.layerIndices.begin() + slot);
            // Each slot owns one block of cells bytes. With 2 samples a side, cells is 4 and slot
            // 1 owns bytes 4 to 7; removing them moves the later blocks down in step with
            // layerIndices. The size test covers a patch whose density data is shorter than its
            // layer list.
            if (patch.numberOfObjects.size() >= (slot + 1) * cells)
                patch.numberOfObjects.erase(patch.numberOfObjects.begin() + slot * cells,
                                            patch.numberOfObjects.begin() + (slot + 1) * cells);
        }
    }
    const TerrainData* owner = database.GetOwner();
    for (int index = 0; index < 256; ++index)
        if (removed[index])
            LogReport(kLogModeError, owner != nullptr ? owner->GetInstanceID() : 0,
                      "Detail removed: invalid detail layer %d", index);
}

void CountPatchGeometry(const DetailDatabase& database, const DetailPatch& patch, int32_t renderMode,
                        float density, uint32_t& vertexCount, uint32_t& indexCount)
{
    const size_t samples = size_t(std::max(database.GetPatchSamples(), 0));
    const size_t cells = samples * samples;
    vertexCount = 0;
    indexCount = 0;
    for (size_t slot = 0; slot < patch.layerIndices.size(); ++slot)
    {
        const DetailPrototype* prototype = LayerPrototype(database, patch, slot, renderMode);
        // A layer whose density block is not fully there is skipped, and BuildPatchMesh makes the
        // same test.
        if (prototype == nullptr || patch.numberOfObjects.size() < (slot + 1) * cells)
            continue;
        const uint32_t n = uint32_t(prototype->geometry.vertices.size());
        const uint32_t k = uint32_t(prototype->geometry.triangles.size());
        int64_t sum = 0;
        const uint8_t* bytes = patch.numberOfObjects.data() + slot * cells;
        for (size_t z = 0; z < samples; ++z)
            for (size_t x = 0; x < samples; ++x)
                if (const uint8_t b = bytes[z * samples + x])
                    sum += int64_t(float(b) * density + DetailDitherOffset(int32_t(x), int32_t(z)));
        // Counts how many whole objects still fit: after 64000 vertices, a prototype of 24
        // vertices has room for 1000 / 24 = 41. vertexCount never passes the limit, so this cannot
        // go negative, and a later layer with fewer vertices may still fit something.
        const int64_t fit = (int64_t(kDetailPatchVertexLimit) - vertexCount) / n;
        if (sum > fit)
            LogReport(
                kLogModeWarning, database.GetOwner() != nullptr ? database.GetOwner()->GetInstanceID() : 0,
                "The combined number of detail object vertices in one single patch is exceeding the limit "
                "(65k). Try decreasing detail density or detail resolution per patch.");
        const int64_t objects = std::min(sum, fit);
        vertexCount += uint32_t(objects) * n;
        indexCount += uint32_t(objects) * k;
    }
}

// Returns null for a patch outside the grid, a missing owner or a patch with nothing to draw in
// this mode. The returned mesh belongs to the caller. Positions are relative to the terrain's
// origin, not to the world.
Mesh* BuildPatchMesh(const DetailDatabase& database, int32_t xPatch, int32_t zPatch, const Vector3f& size,
                     int32_t renderMode, float density)
{
    const int32_t N = database.GetPatchCount();
    const int32_t R = database.GetPatchSamples();
    if (N <= 0 || R <= 0 || xPatch < 0 || zPatch < 0 || xPatch >= N || zPatch >= N)
        return nullptr;
    const DetailPatch& patch = database.GetPatches()[size_t(xPatch) + size_t(zPatch) * size_t(N)];
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    CountPatchGeometry(database, patch, renderMode, density, vertexCount, indexCount);
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    const TerrainData* owner = database.GetOwner();
    if (owner == nullptr)
        return nullptr;
    const Heightmap& heightmap = owner->GetHeightmap();

    const bool billboard = renderMode == 0;
    dynamic_array<DetailBillboardVertex> vertices(kMemTempAlloc);
    // Both vertex kinds are assembled in the larger billboard layout, and the tangent is dropped
    // at the end if it is not wanted. The memory is uninitialised, so only the first vertex
    // entries and index entries actually written may be used.
    vertices.resize_uninitialized(vertexCount);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    indices.resize_uninitialized(indexCount);
    uint32_t vertex = 0;
    uint32_t index = 0;
    float largestHalfWidth = 0;
    float largestHeight = 0;
    const size_t cells = size_t(R) * size_t(R);
    // Width of one density cell as a fraction of the terrain: 4 patches of 8 samples give 1/32.
    const float cellSize = 1.0f / float(N * R);
    for (size_t slot = 0; slot < patch.layerIndices.size(); ++slot)
    {
        const DetailPrototype* prototype = LayerPrototype(database, patch, slot, renderMode);
        if (prototype == nullptr || patch.numberOfObjects.size() < (slot + 1) * cells)
            continue;
        const DetailGeometry& geometry = prototype->geometry;
        const uint32_t n = uint32_t(geometry.vertices.size());
        for (int32_t z = 0; z < R; ++z)
            for (int32_t x = 0; x < R; ++x)
            {
                // The slot is part of the cell number, so two layers that cover the same ground
                // start from different seeds and do not put their objects on the same spots.
                const uint32_t cell = uint32_t(slot * cells) + uint32_t(z * R + x);
                const uint8_t b = patch.numberOfObjects[cell];
                if (b == 0)
                    continue;
                CellRandom random((uint32_t(xPatch) * uint32_t(N) + uint32_t(zPatch)) * 1013u + cell);
                // Whole objects that the remaining vertex space can take, both under the limit and
                // within the counted buffer.
                const uint32_t room =
                    std::min((uint32_t(kDetailPatchVertexLimit) - vertex) / n, (vertexCount - vertex) / n);
                const int32_t objects =
                    int32_t(float(std::min(uint32_t(b), room)) * density + DetailDitherOffset(x, z));
                for (int32_t o = 0; o < objects; ++o)
                {
                    // Stops before a partly written object: either all of its vertices and indices
                    // fit or none are written.
                    if (vertex + n > vertexCount || index + geometry.triangles.size() > indexCount)
                        break;
                    // Fractions of the whole terrain, with a random place inside the cell. For
                    // patch 1 of 4 with 8 samples, cell 2 starts at 0.25 + 2/32 = 0.3125 and ends
                    // at 0.34375. The order of the random draws is fixed; an extra draw in between
                    // would move existing objects.
                    const float u = float(xPatch) / N + float(x) * cellSize + random.Next() * cellSize;
                    const float v = float(zPatch) / N + float(z) * cellSize + random.Next() * cellSize;
                    const Vector3f base(u * size.x, heightmap.SampleHeight(u, v), v * size.z);
                    const float noise =
                        Noise2D(prototype->noiseSpread * base.x, prototype->noiseSpread * base.z);
                    // Maps noise of -0.69 to 0 and 0.793 to 1. At 1 an object takes the healthy
                    // colour and the maximum size, at 0 the dry colour and the minimum size, so
                    // size and colour vary together. The value itself is not clamped.
                    const float q = (noise + 0.69f) / 1.483f;
                    const ColorRGBA& healthy = prototype->healthyColor;
                    const ColorRGBA& dry = prototype->dryColor;
                    const ColorRGBA8 tint = TintColor(
                        ColorRGBA(healthy.r * q + dry.r * (1 - q), healthy.g * q + dry.g * (1 - q),
                                  healthy.b * q + dry.b * (1 - q), healthy.a * q + dry.a * (1 - q)));
                    const uint32_t first = vertex;
                    if (billboard)
                    {
                        // Half of the blended width: a minimum of 1 and a maximum of 2 give 0.75
                        // at q 0.5.
                        const float halfWidth =
                            prototype->minWidth / 2 + (prototype->maxWidth - prototype->minWidth) / 2 * q;
                        const float height =
                            prototype->minHeight + (prototype->maxHeight - prototype->minHeight) * q;
                        largestHalfWidth = std::max(largestHalfWidth, halfWidth);
                        largestHeight = std::max(largestHeight, height);
                        const Vector3f normal = heightmap.SampleNormal(u, v);
                        const Vector4f corners[4] = {
                            Vector4f(-halfWidth, 0, 0, 0), Vector4f(-halfWidth, height, 0, 0),
                            Vector4f(halfWidth, height, 0, 0), Vector4f(halfWidth, 0, 0, 0)};
                        for (uint32_t i = 0; i < n; ++i)
                        {
                            DetailBillboardVertex& out = vertices[vertex++];
                            // All the corners stay at the root point, and the offset from it
                            // travels in the tangent. The prototype's own positions are not used
                            // for billboards.
                            out.base.position = base;
                            out.base.normal = normal;
                            out.tangent = corners[i & 3];
                        }
                    }
                    else
                    {
                        // Drawn only for meshes, after the two position draws.
                        const float turn = random.Next();
                        const float angle = 2.0f * 3.14159265358979f * turn;
                        const float c = std::cos(angle);
                        const float s = std::sin(angle);
                        const float width = prototype->minWidth * (1 - q) + prototype->maxWidth * q;
                        const float height = prototype->minHeight * (1 - q) + prototype->maxHeight * q;
                        const Vector3f terrainNormal = heightmap.SampleNormal(u, v);
                        for (uint32_t i = 0; i < n; ++i)
                        {
                            DetailBillboardVertex& out = vertices[vertex++];
                            const Vector3f p = geometry.vertices[i];
                            const Vector3f scaled(p.x * width, p.y * height, p.z * width);
                            // Scales first, then turns about the vertical axis: at a quarter turn
                            // (1, 0, 0) becomes (0, 0, -1). Width is used for both x and z so the
                            // turn does not skew the shape.
                            out.base.position = base + Vector3f(scaled.x * c + scaled.z * s, scaled.y,
                                                                -scaled.x * s + scaled.z * c);
                            // Mode 1 keeps the prototype's own normals, turned by the same angle
                            // as the positions. Otherwise the object takes the normal of the
                            // ground it stands on.
                            if (renderMode == 1 && i < geometry.normals.size())
                            {
                                const Vector3f m = geometry.normals[i];
                                out.base.normal = Vector3f(m.x * c + m.z * s, m.y, -m.x * s + m.z * c);
                            }
                            else
                                out.base.normal = terrainNormal;
                            out.tangent = Vector4f(0, 0, 0, 0);
                        }
                    }
                    for (uint32_t i = 0; i < n; ++i)
                    {
                        DetailMeshVertex& out = vertices[first + i].base;
                        const Vector2f uv = i < geometry.uvs.size() ? geometry.uvs[i] : Vector2f(0, 0);
                        out.uv0[0] = uv.x;
                        out.uv0[1] = uv.y;
                        // Every vertex of an object gets the object's root position on the terrain
                        // here, so the second UV set does not vary across it.
                        out.uv1[0] = u;
                        out.uv1[1] = v;
                        out.color = Modulate(i < geometry.colors.size() ? geometry.colors[i]
                                                                        : ColorRGBA8(255, 255, 255, 255),
                                             tint);
                    }
                    for (uint16_t t : geometry.triangles)
                        indices[index++] = uint16_t(t + first);
                }
            }
    }

    Mesh* mesh = Mesh::CreateFromCode(kMemTerrain);
    if (mesh == nullptr)
        return nullptr;
    mesh->SetHideFlags(kPatchMeshHideFlags);
    mesh->SetName("detail patch");
    uint32_t channels = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                        (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0) |
                        (1u << kVertexChannelTexCoord1);
    if (billboard)
        mesh->SetPackedVertices(channels | (1u << kVertexChannelTangent), vertices.data(), vertex, false);
    else
    {
        // Without tangents the vertices are packed tighter.
        dynamic_array<DetailMeshVertex> plain(size_t(vertex), kMemTempAlloc);
        for (uint32_t i = 0; i < vertex; ++i)
            plain[i] = vertices[i].base;
        mesh->SetPackedVertices(channels, plain.data(), vertex, false);
    }
    mesh->ResizeSubMeshList(1, false);
    mesh->SetIndices(indices.data(), index, 0, kPrimitiveTriangles, true);
    // Needs the vertices to be set already. For billboards the result spans only the root points.
    mesh->RecalculateBounds();
    if (billboard)
    {
        AABB bounds = mesh->GetBounds();
        // Adds the room that the corner offsets need. With roots from y 10 to 12 and a height of
        // 2, the centre moves from 11 to 12 and the extent from 1 to 2, covering 10 to 14.
        // Sideways it grows by the larger of half width and height. The renderer culls with these
        // bounds.
        const float grow = std::max(largestHalfWidth, largestHeight);
        const float half = largestHeight / 2;
        bounds.m_Center.y += half;
        bounds.m_Extent += Vector3f(grow, half, grow);
        mesh->AssignBounds(bounds);
    }
    return mesh;
}
