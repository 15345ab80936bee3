/*
 * Turns a rendered image of four-byte texels into the tightly packed one the caller keeps.
 * FinishGIInputImage is the way in: it copies the rows as they are or hands over to
 * DilateAndDownsampleImage, which runs the dilation passes between two buffers and then halves the
 * result in place. The dilation takes coverage from byte 3, so an A, R, G, B read-back has to go
 * through SwizzleARGBToRGBA first. Dilation runs before halving, so that the plain 2 x 2 average
 * meets filled texels at the chart edges instead of empty ones.
 */
#include "Runtime/GI/Rendering/GIInputImages.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GI/Enlighten/GITexelIdMap.h"
#include "Runtime/Images/ImageReference.h"

#include <algorithm>
#include <cstring>

void SwizzleARGBToRGBA(uint8_t* texels, size_t texelCount)
{
    for (size_t i = 0; i < texelCount; ++i)
    {
        uint8_t* t = texels + i * 4;
        // Saved because the shifts below overwrite it. The rotation is not its own inverse: a
        // second run over the same texels would move alpha away from byte 3 again.
        const uint8_t first = t[0];
        t[0] = t[1];
        t[1] = t[2];
        t[2] = t[3];
        t[3] = first;
    }
}

// Each colour counts by its own alpha, while the resulting alpha is the mean over the covered
// neighbours alone. With a red of 200 at alpha 255 and a red of 80 at alpha 51, the weights are 1
// and 0.2: red becomes (200 + 16) / 1.2 = 180 and alpha 1.2 / 2 * 255 = 153.
bool AverageCoveredNeighbours(const uint8_t* const* neighbours, int count, uint8_t* out)
{
    double colour[3] = {0, 0, 0};
    double weight = 0;
    int covered = 0;
    for (int i = 0; i < count; ++i)
    {
        const uint8_t* n = neighbours[i];
        if (n[3] == 0)
            continue;
        const double w = n[3] / 255.0;
        for (int c = 0; c < 3; ++c)
            colour[c] += n[c] * w;
        weight += w;
        ++covered;
    }
    if (covered == 0)
        return false;
    // Dividing by the weight before any scaling keeps a single fully covered neighbour's colour exact.
    for (int c = 0; c < 3; ++c)
        out[c] = uint8_t(std::min(255.0, colour[c] / weight));
    out[3] = uint8_t(std::min(255.0, weight / covered * 255.0));
    return true;
}

// Neighbours are read from the source and never from the destination, so a texel filled in this
// pass cannot feed the next one and the charts grow by one texel a pass. The two buffers must
// therefore not overlap.
void DilateImagePass(const uint8_t* source, uint8_t* destination, int w, int h, int s, const uint32_t* ids)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const size_t self = size_t(y) * size_t(s) + size_t(x);
            uint8_t* out = destination + self * 4;
            std::memcpy(out, source + self * 4, 4);
            if (out[3] != 0 || w < 2 || h < 2)
                continue;
            // Interior texels see the 3 x 3 block, edges and corners the part of it inside the image.
            const uint8_t* neighbours[9];
            int count = 0;
            for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx)
                {
                    const size_t at = size_t(ny) * size_t(s) + size_t(nx);
                    if (ids != nullptr && ids[at] != ids[self])
                        continue;
                    neighbours[count++] = source + at * 4;
                }
            // The texel itself is in the list but has alpha 0 and so adds nothing. When no
            // neighbour is covered, the copy made above stays.
            AverageCoveredNeighbours(neighbours, count, out);
        }
}

void DownsampleImage2x2(uint8_t* buffer, int w, int h, int s)
{
    const int halfStride = s / 2;
    for (int r = 0; r < (h + 1) / 2; ++r)
        for (int c = 0; c < (w + 1) / 2; ++c)
        {
            const uint8_t* a = buffer + (size_t(2 * r) * size_t(s) + size_t(2 * c)) * 4;
            const uint8_t* b = a + size_t(s) * 4;
            // Writing in place works because the target texel never lies ahead of the block being
            // read: at c = 1 of the first row it is texel 1, while the block starts at texel 2.
            uint8_t* out = buffer + (size_t(r) * size_t(halfStride) + size_t(c)) * 4;
            for (int k = 0; k < 4; ++k)
                out[k] = uint8_t((a[k] + a[4 + k] + b[k] + b[4 + k]) >> 2);
        }
}

void DilateAndDownsampleImage(const ImageReference& image, int downsampleSteps, int dilationPasses,
                              uint8_t* output, const GITexelIdMap* ids)
{
    int w = image.width, h = image.height;
    if (w <= 0 || h <= 0 || image.data == nullptr)
        return;
    const size_t bytes = size_t(w) * size_t(h) * 4;
    const uint32_t* map = ids != nullptr && ids->width == w && ids->height == h ? ids->data : nullptr;
    uint8_t stackBuffers[2][2000];
    uint8_t* heap = nullptr;
    uint8_t* current = stackBuffers[0];
    uint8_t* other = stackBuffers[1];
    // Small images avoid the heap: 22 x 22 texels take 1936 bytes and fit, 25 x 20 take exactly
    // 2000 and already go to the heap. One allocation holds both buffers, so there is one pointer
    // to free.
    if (bytes >= sizeof(stackBuffers[0]))
    {
        heap = static_cast<uint8_t*>(AllocateWithLabel(bytes * 2, 16, kMemTempAlloc));
        current = heap;
        other = heap + bytes;
    }
    std::memset(other, 0, bytes);
    // Source rows may be padded, the working copy is packed; that is why the stride starts out
    // equal to the width.
    for (int y = 0; y < h; ++y)
        std::memcpy(current + size_t(y) * size_t(w) * 4, image.GetRowPtr(y), size_t(w) * 4);
    for (int pass = 0; pass < dilationPasses; ++pass)
    {
        DilateImagePass(current, other, w, h, w, map);
        // After the swap the newest result is in current again, whatever the number of passes.
        std::swap(current, other);
    }
    int stride = w;
    // Halving ends once either side is 1, so 8 x 2 with three steps gives 4 x 1. Width and stride
    // are halved alike and stay equal, which lets the result be copied out as one block.
    for (int step = 0; step < downsampleSteps && w > 1 && h > 1; ++step)
    {
        DownsampleImage2x2(current, w, h, stride);
        w /= 2;
        h /= 2;
        stride /= 2;
    }
    std::memcpy(output, current, size_t(w) * size_t(h) * 4);
    if (heap != nullptr)
        FreeWithLabel(heap, kMemTempAlloc);
}

void FinishGIInputImage(const ImageReference& image, uint8_t* output, int downsampleSteps, int dilationPasses,
                        bool postProcess, const GITexelIdMap* ids)
{
    // On this path the output needs room for the full image, not for the halved one.
    if (!postProcess)
    {
        for (int y = 0; y < image.height; ++y)
            std::memcpy(output + size_t(y) * size_t(image.width) * 4, image.GetRowPtr(y), size_t(image.width) * 4);
        return;
    }
    // The working copy is the buffers of the dilation.
    DilateAndDownsampleImage(image, downsampleSteps, dilationPasses, output, ids);
}
