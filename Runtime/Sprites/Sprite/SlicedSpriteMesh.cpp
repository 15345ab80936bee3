/*
 * Builds the mesh of a sliced or tiled sprite. The borders cut it into up to nine slices, and each
 * slice becomes one quad or, when tiled, a grid of quads. GenerateSlicedSpriteMesh computes
 * slices, counts and texture rectangle and sizes the buffers on the calling thread, then queues a
 * job that fills them. Counting and writing both take their tile numbers from TileCounts, and the
 * writer checks the buffer sizes again for each slice. The caller hands over one reference to the
 * target, which the job or the fallback path releases.
 */
#include "Runtime/Sprites/Sprite/SlicedSpriteMesh.h"

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Meshes/Sprites/SpriteMeshOperations.h"
#include "Runtime/Meshes/VertexData/VertexChannels.h"
#include "Runtime/Sprites/Sprite/Sprite.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <cmath>
#include <cstring>

namespace
{
// One column's width or one row's height: as cut from the sprite, and as drawn. Both are in units,
// not pixels.
struct Span
{
    float source;
    float destination;
};

// A span that survived, with its place from 0 to 2 among the three, so that a slice keeps its
// index when others are dropped.
struct KeptSpan
{
    int number;
    float sourceStart;
    float destinationStart;
    Span span;
};

// Spans of width 0 or less are skipped; a negative width advances nothing.
int KeepSpans(const Span spans[3], KeptSpan kept[3])
{
    int count = 0;
    float source = 0, destination = 0;
    for (int i = 0; i < 3; ++i)
    {
        if (spans[i].source > 0 && spans[i].destination > 0)
            kept[count++] = KeptSpan{i, source, destination, spans[i]};
        // Source and destination advance separately, even for a skipped span. With spans {1, 1},
        // {3, 0}, {1, 1} the middle is dropped, and the last one starts at source 4 but
        // destination 1, so it still reads its own part of the texture.
        source += std::max(spans[i].source, 0.0f);
        destination += std::max(spans[i].destination, 0.0f);
    }
    return count;
}

float AdaptiveTileCount(float ratio, float sourceSize, float threshold)
{
    const float whole = std::floor(ratio);
    // Adds a tile once the leftover fraction exceeds the source size times the threshold. A ratio
    // of 2.6 with size 1 and threshold 0.5 gives 3; with size 2 the limit is 1, which no fraction
    // exceeds, so it gives 2.
    const float count = ratio - whole > sourceSize * threshold ? whole + 1 : whole;
    // A slice smaller than one tile still gets one, which also keeps the later division by the
    // count away from zero.
    return std::max(count, 1.0f);
}

void TileCounts(const SpriteSlice& slice, bool adaptive, float threshold, float& cx, float& cy)
{
    // KeepSpans lets through only source sizes above 0, so neither division meets a zero.
    const float rx = slice.destinationSize.x / slice.sourceSize.x;
    const float ry = slice.destinationSize.y / slice.sourceSize.y;
    if (adaptive)
    {
        cx = AdaptiveTileCount(rx, slice.sourceSize.x, threshold);
        cy = AdaptiveTileCount(ry, slice.sourceSize.y, threshold);
    }
    else
    {
        // Left fractional on purpose of the writer: 2.5 stands for two whole tiles and one cut in
        // half.
        cx = rx;
        cy = ry;
    }
}

void WriteVertex(StrideIterator& position, StrideIterator& uv, uint32_t vertex, float x, float y, float u, float v)
{
    const float p[3] = {x, y, 0};
    const float t[2] = {u, v};
    std::memcpy(position.pointer + size_t(vertex) * position.stride, p, sizeof(p));
    std::memcpy(uv.pointer + size_t(vertex) * uv.stride, t, sizeof(t));
}

// Walks the vertices in order, so no vertex costs a multiplication by the stride.
struct VertexWriter
{
    uint8_t* position;
    uint8_t* uv;
    uint32_t positionStride;
    uint32_t uvStride;

    void Write(float x, float y, float u, float v)
    {
        const float p[3] = {x, y, 0};
        const float t[2] = {u, v};
        std::memcpy(position, p, sizeof(p));
        std::memcpy(uv, t, sizeof(t));
        position += positionStride;
        uv += uvStride;
    }
};

// Leaves one submesh over the whole buffers, so the counts must be those the buffers were just
// resized to.
void ReplaceSubMeshes(MeshGeometry& target, uint32_t indexCount, uint32_t vertexCount)
{
    SubMesh whole;
    whole.indexCount = indexCount;
    whole.vertexCount = vertexCount;
    target.subMeshes.clear();
    target.subMeshes.push_back(whole);
}

// The sprite's own rectangle in the texture; the whole texture when that cannot be known.
void SpriteUVRect(const Sprite& sprite, float uvRect[4])
{
    const SpriteRenderData& rd = sprite.GetRenderData();
    const Texture2D* texture = rd.texture;
    const uint32_t rotation = GetSpritePackingRotation(rd);
    // Set before the checks, so the early return already leaves the whole texture as the answer.
    uvRect[0] = 0, uvRect[1] = 0, uvRect[2] = 1, uvRect[3] = 1;
    if (texture == nullptr || rotation > 3)
        return;
    const float p = sprite.GetPixelsToUnits();
    const Vector2f pivot = sprite.GetPivot();
    const Vector2f size(sprite.GetRect().width, sprite.GetRect().height);
    // Lower left and upper right corner in units around the pivot. A rectangle of 100 by 50 pixels
    // with a centred pivot and 100 pixels per unit gives (-0.5, -0.25) and (0.5, 0.25).
    const Vector3f corners[2] = {Vector3f(-pivot.x * size.x / p, -pivot.y * size.y / p, 0),
                                 Vector3f((1 - pivot.x) * size.x / p, (1 - pivot.y) * size.y / p, 0)};
    const float transform[4] = {rd.uvTransform.x, rd.uvTransform.y, rd.uvTransform.z, rd.uvTransform.w};
    const float rect[4] = {rd.textureRect.x, rd.textureRect.y, rd.textureRect.width, rd.textureRect.height};
    Vector2f uvs[2];
    ComputeSpriteMeshUVs(uvs, corners, 2, *texture, pivot, size, transform, rect, rd.downscaleMultiplier,
                         rd.textureRectOffset, int(rotation));
    // The second corner may have the smaller coordinate when the packing is turned. The writer
    // works with signed differences, so the texture then simply runs backwards.
    uvRect[0] = uvs[0].x, uvRect[1] = uvs[0].y, uvRect[2] = uvs[1].x, uvRect[3] = uvs[1].y;
}

void SlicedSpriteMeshJob(void* userData)
{
    SpriteSliceJobData* job = static_cast<SpriteSliceJobData*>(userData);
    GenerateSlicedGeometry(*job);
    // Comes after the last write, since this may be the last reference to the geometry, and before
    // the job data that holds the pointer is deleted.
    job->target->Release();
    PLIMO_DELETE(job, kMemTempJobAlloc);
}
} // namespace

int ComputeSpriteSlices(SpriteSlice slices[9], const Vector4f& borders, const Vector2f& origin,
                        const Vector2f& drawSize, const Vector2f& spriteSize)
{
    const float bx = borders.x + borders.z;
    const float by = borders.y + borders.w;
    // A negative draw size means a mirrored sprite. Slices are measured with its absolute size and
    // moved into place further down.
    const float ax = std::fabs(drawSize.x), ay = std::fabs(drawSize.y);
    // Borders wider than the drawn size shrink in proportion. Borders 2 and 2 in a width of 1 give
    // a factor of 0.25, so each is drawn 0.5 wide, and the middle comes out at -3 and is dropped
    // by KeepSpans.
    const float kx = bx > ax ? ax / bx : 1;
    const float ky = by > ay ? ay / by : 1;
    const Span columns[3] = {{borders.x, kx * borders.x}, {spriteSize.x - bx, ax - bx}, {borders.z, kx * borders.z}};
    const Span rows[3] = {{borders.y, ky * borders.y}, {spriteSize.y - by, ay - by}, {borders.w, ky * borders.w}};
    KeptSpan keptColumns[3], keptRows[3];
    const int columnCount = KeepSpans(columns, keptColumns);
    const int rowCount = KeepSpans(rows, keptRows);
    // Shifts a negative extent back to its lower edge. With a width of -4 and a pivot of 0.5 the
    // origin is 2, so the slices start at -2 and cover -2 to 2.
    const Vector2f mirror(drawSize.x < 0 ? drawSize.x : 0, drawSize.y < 0 ? drawSize.y : 0);
    int count = 0;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < columnCount; ++c)
        {
            const KeptSpan& column = keptColumns[c];
            const KeptSpan& row = keptRows[r];
            SpriteSlice& slice = slices[count++];
            // Rows count from the bottom and the index follows the full grid, so 4 is the centre
            // even if fewer than nine slices are kept.
            slice.index = row.number * 3 + column.number;
            slice.sourceOffset = Vector2f(column.sourceStart, row.sourceStart);
            slice.sourceSize = Vector2f(column.span.source, row.span.source);
            slice.destinationSize = Vector2f(column.span.destination, row.span.destination);
            slice.destinationPosition = Vector2f(origin.x + column.destinationStart + mirror.x,
                                                 origin.y + row.destinationStart + mirror.y);
        }
    return count;
}

void CountSlicedGeometry(float adaptiveThreshold, int drawMode, bool adaptive, const SpriteSlice* slices,
                         int sliceCount, uint32_t& vertexCount, uint32_t& indexCount)
{
    // Summed as floats because huge tile counts would wrap around in 32-bit integers and could
    // then look small enough.
    float vertices = 0, indices = 0;
    for (int i = 0; i < sliceCount; ++i)
    {
        if (drawMode != kSpriteDrawModeTiled)
        {
            vertices += 4;
            indices += 6;
            continue;
        }
        float nx, ny;
        TileCounts(slices[i], adaptive, adaptiveThreshold, nx, ny);
        // A cut tile needs a whole quad: 2.5 by 1.2 tiles become 3 by 2, which is 24 vertices and
        // 36 indices.
        if (!adaptive)
            nx = std::ceil(nx), ny = std::ceil(ny);
        vertices += 4 * nx * ny;
        indices += 6 * nx * ny;
    }
    // Truncating a count past the 32-bit range (or not a number) would be undefined.
    const float kPastLimits = float(kMaxSlicedSpriteIndices) + 1;
    // A count that is too large or not a number fails the comparisons and becomes a value above
    // the index limit, for the caller to refuse.
    vertexCount = vertices >= 0 && vertices < kPastLimits ? uint32_t(vertices) : uint32_t(kPastLimits);
    indexCount = indices >= 0 && indices < kPastLimits ? uint32_t(indices) : uint32_t(kPastLimits);
}

void GenerateSlicedGeometry(const SpriteSliceJobData& job)
{
    MeshGeometry& target = *job.target;
    const uint32_t vertexCapacity = target.vertexData.GetVertexCount();
    const uint32_t indexCapacity = target.GetIndexCount();
    StrideIterator position = target.vertexData.MakeStrideIterator(kVertexChannelPosition);
    StrideIterator uv = target.vertexData.MakeStrideIterator(kVertexChannelTexCoord0);
    uint16_t* indices = target.GetIndices();
    const float uLo = job.uvRect[0], vLo = job.uvRect[1];
    const float du = job.uvRect[2] - uLo, dv = job.uvRect[3] - vLo;
    const float W = job.spriteSize.x, H = job.spriteSize.y;
    // Vertices and indices written so far, across all slices, so the check below measures the
    // running total.
    uint32_t k = 0, m = 0;
    for (int s = 0; s < job.sliceCount; ++s)
    {
        const SpriteSlice& slice = job.slices[s];
        float cx = 1, cy = 1;
        Vector2f tile = slice.destinationSize;
        if (job.drawMode != kSpriteDrawModeSliced)
        {
            TileCounts(slice, job.adaptive, job.adaptiveThreshold, cx, cy);
            // Adaptive tiles stretch to fill the slice exactly. For a length of 5 and a source of
            // 2, three adaptive tiles are 5/3 long each, while plain ones stay 2 long and the
            // third is cut to 1.
            tile = job.adaptive ? Vector2f(slice.destinationSize.x / cx, slice.destinationSize.y / cy) : slice.sourceSize;
        }
        // Checked with the whole tiles written, so no count can take the writes past the buffers.
        const double tiles = std::ceil(double(cx)) * std::ceil(double(cy));
        const double neededVertices = k + 4 * tiles, neededIndices = m + 6 * tiles;
        // Written as negated comparisons so that a value that is not a number is refused too.
        if (!(neededVertices <= vertexCapacity) || !(neededIndices <= indexCapacity))
        {
            // fmin caps the numbers before the conversion to int, and picks the cap when the other
            // value is not a number.
            LogReport(kLogModeError, 0, "Only allocated %d,%d but needs %d, %d for Sprite tiling generation",
                      int(vertexCapacity), int(indexCapacity), int(std::fmin(neededVertices, 2147483647.0)),
                      int(std::fmin(neededIndices, 2147483647.0)));
            return;
        }
        // Maps the slice's share of the sprite onto the texture rectangle. With u from 0.25 to
        // 0.75 and a sprite 4 wide, a slice at 1 with width 2 runs from 0.375 to 0.625.
        const float uA = uLo + du * (slice.sourceOffset.x / W);
        const float vA = vLo + dv * (slice.sourceOffset.y / H);
        const float uB = uLo + du * ((slice.sourceOffset.x + slice.sourceSize.x) / W);
        const float vB = vLo + dv * ((slice.sourceOffset.y + slice.sourceSize.y) / H);
        const Vector2f Q = slice.destinationPosition;
        VertexWriter out{position.pointer + size_t(k) * position.stride, uv.pointer + size_t(k) * uv.stride,
                         position.stride, uv.stride};
        uint16_t* index = indices + m;
        // Runs once for each started tile, which matches the rounding up in the capacity check:
        // 2.5 gives rows 0, 1 and 2.
        for (int j = 0; float(j) < cy; ++j)
        {
            // The part of this tile that is drawn. At 2.5 rows the last has 0.5, so both its
            // height and its texture range end halfway and the pattern is cut, not squeezed.
            const float fy = cy - float(j) > 1 ? 1 : (job.adaptive ? 1 : cy - float(j));
            const float vTop = vB * fy + vA * (1 - fy);
            const float y0 = Q.y + float(j) * tile.y, y1 = Q.y + (float(j) + fy) * tile.y;
            for (int c = 0; float(c) < cx; ++c)
            {
                const float fx = cx - float(c) > 1 ? 1 : (job.adaptive ? 1 : cx - float(c));
                const float uRight = uB * fx + uA * (1 - fx);
                const float x0 = Q.x + float(c) * tile.x, x1 = Q.x + (float(c) + fx) * tile.x;
                // Corners go round from lower left over lower right and upper right to upper left.
                // The index triples 0, 2, 1 and 0, 3, 2 below depend on this order.
                out.Write(x0, y0, uA, vA);
                out.Write(x1, y0, uRight, vA);
                out.Write(x1, y1, uRight, vTop);
                out.Write(x0, y1, uA, vTop);
                // Stored one by one: a quad built on the stack and copied out stalls on its reload.
                const uint16_t base = uint16_t(k);
                index[0] = base;
                index[1] = uint16_t(base + 2);
                index[2] = uint16_t(base + 1);
                index[3] = base;
                index[4] = uint16_t(base + 3);
                index[5] = uint16_t(base + 2);
                index += 6;
                k += 4;
                m += 6;
            }
        }
    }
}

// Returns true when a job was queued, and the geometry may be read only after the fence. On false
// there is no job, and the target already holds a plain quad or nothing. The caller's reference to
// the target is used up either way.
bool GenerateSlicedSpriteMesh(JobDoneFence& fence, MeshGeometry* target, const Vector2f& drawSize, int drawMode,
                              bool adaptive, const Sprite& sprite, float adaptiveThreshold)
{
    const float p = sprite.GetPixelsToUnits();
    const Vector4f& border = sprite.GetBorder();
    const Vector4f borders(border.x / p, border.y / p, border.z / p, border.w / p);
    const Vector2f spriteSize(sprite.GetRect().width / p, sprite.GetRect().height / p);
    const Vector2f pivot = sprite.GetPivot();
    // Puts the pivot at zero. The sign of the draw size is kept, and ComputeSpriteSlices corrects
    // for it.
    const Vector2f origin(-pivot.x * drawSize.x, -pivot.y * drawSize.y);

    SpriteSliceJobData* job = new (kMemTempJobAlloc, 16, __FILE__, __LINE__) SpriteSliceJobData();
    job->sliceCount = ComputeSpriteSlices(job->slices, borders, origin, drawSize, spriteSize);
    uint32_t vertexCount = 0, indexCount = 0;
    CountSlicedGeometry(adaptiveThreshold, drawMode, adaptive, job->slices, job->sliceCount, vertexCount, indexCount);
    SpriteUVRect(sprite, job->uvRect);

    // Zero counts fail as well: a draw size of 0 keeps no slice, and that case reaches the
    // fallback without an error message.
    const bool fits = vertexCount != 0 && vertexCount <= kMaxSlicedSpriteVertices && indexCount != 0 &&
                      indexCount <= kMaxSlicedSpriteIndices;
    if (fits && ResizeSpriteVertexData(*target, vertexCount))
    {
        // Everything the job reads is copied into its data, so it never touches the sprite from
        // another thread.
        job->adaptiveThreshold = adaptiveThreshold;
        job->spriteSize = spriteSize;
        job->target = target;
        job->drawMode = drawMode;
        job->adaptive = adaptive;
        // The buffers get their final size before the job is queued, because the job takes its
        // capacity from them and writes straight into them.
        ResizeSpriteIndices(*target, indexCount);
        ReplaceSubMeshes(*target, indexCount, vertexCount);
        // Ready at once: the drawing side waits on the fence only when it draws.
        EnqueueJob(&fence, &SlicedSpriteMeshJob, job, 1);
        return true;
    }

    if (vertexCount != 0 && indexCount != 0)
        LogReport(kLogModeError, sprite.GetInstanceID(),
                  "Cannot generate 9 slice most likely because the size is too big. Requires %d vertices and %d indices",
                  int(vertexCount), int(indexCount));
    // Taken out first, as the job data is deleted on the next line and the fallback quad still
    // needs the rectangle.
    const float uLo = job->uvRect[0], vLo = job->uvRect[1], uHi = job->uvRect[2], vHi = job->uvRect[3];
    PLIMO_DELETE(job, kMemTempJobAlloc);
    if (ResizeSpriteVertexData(*target, 4))
    {
        ResizeSpriteIndices(*target, 6);
        StrideIterator position = target->vertexData.MakeStrideIterator(kVertexChannelPosition);
        StrideIterator uv = target->vertexData.MakeStrideIterator(kVertexChannelTexCoord0);
        // One quad stretched over the whole draw size, with no slicing. The corners go round the
        // other way from the tiles, so the index list differs too, but both wind the triangles in
        // the same direction.
        WriteVertex(position, uv, 0, origin.x, origin.y, uLo, vLo);
        WriteVertex(position, uv, 1, origin.x, origin.y + drawSize.y, uLo, vHi);
        WriteVertex(position, uv, 2, origin.x + drawSize.x, origin.y + drawSize.y, uHi, vHi);
        WriteVertex(position, uv, 3, origin.x + drawSize.x, origin.y, uHi, vLo);
        const uint16_t quad[6] = {0, 1, 3, 1, 2, 3};
        std::memcpy(target->GetIndices(), quad, sizeof(quad));
        ReplaceSubMeshes(*target, 6, 4);
    }
    else
    {
        // Not even four vertices could be had, so the mesh is left without indices and submeshes
        // and draws nothing.
        ResizeSpriteIndices(*target, 0);
        target->subMeshes.clear();
    }
    // No job took over the reference, so it is given back here, after the last use of the target.
    target->Release();
    return false;
}
