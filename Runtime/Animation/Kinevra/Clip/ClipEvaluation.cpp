/*
 * Samples a clip at a given time into one flat float buffer: streamed curves first, then dense
 * ones, then constants. Streamed curves depend on a cache that remembers the stream position and
 * the current cubic segment of each curve, so playing forward reads only new keys while going back
 * starts over. Dense and constant curves keep no state between calls. A cache and a buffer must be
 * created from the clip they are used with, because their sizes come from its curve counts.
 */
#include "Runtime/Animation/Kinevra/Clip/ClipEvaluation.h"

#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"

#include <cmath>
#include <cstring>

namespace kinevra
{
ClipEvaluationCache* CreateClipEvaluationCache(const Clip& clip, uint32_t requestedCount,
                                               memory::Allocator& allocator)
{
    ClipEvaluationCache* cache = NewRecords<ClipEvaluationCache>(allocator, 1);
    if (cache == nullptr)
        return nullptr;
    const uint32_t streamed = clip.m_StreamedClip.curveCount;
    // Summed in 64 bits so that two large counts cannot wrap.
    const uint64_t leading = uint64_t(streamed) + clip.m_DenseClip.m_CurveCount;
    // A count below the leading curves produces no constant values rather than wrapping around.
    uint64_t constants = requestedCount > leading ? requestedCount - leading : 0;
    // With 5 leading curves, 10 requested and 4 constants stored, 5 would be left but only 4 can
    // be read.
    if (constants > clip.m_ConstantClip.curveCount)
        constants = clip.m_ConstantClip.curveCount;
    cache->constantCount = static_cast<uint32_t>(constants);
    cache->slotCount = streamed;
    if (streamed != 0)
    {
        cache->slots = static_cast<ClipCurveSlot*>(allocator.Allocate(sizeof(ClipCurveSlot) * streamed, 4));
        if (cache->slots == nullptr)
        {
            allocator.Deallocate(cache);
            return nullptr;
        }
        // A zeroed segment evaluates to 0, the value of a curve until its first key is read.
        std::memset(cache->slots, 0, sizeof(ClipCurveSlot) * streamed);
    }
    return cache;
}

// Takes over only the counts. The segments start zeroed and the source's play position is not
// copied, so the two caches advance independently.
ClipEvaluationCache* CloneClipEvaluationCache(const ClipEvaluationCache& source, memory::Allocator& allocator)
{
    ClipEvaluationCache* cache = NewRecords<ClipEvaluationCache>(allocator, 1);
    if (cache == nullptr)
        return nullptr;
    cache->slotCount = source.slotCount;
    cache->constantCount = source.constantCount;
    if (source.slotCount != 0)
    {
        cache->slots =
            static_cast<ClipCurveSlot*>(allocator.Allocate(sizeof(ClipCurveSlot) * source.slotCount, 4));
        if (cache->slots == nullptr)
        {
            allocator.Deallocate(cache);
            return nullptr;
        }
        std::memset(cache->slots, 0, sizeof(ClipCurveSlot) * source.slotCount);
    }
    return cache;
}

void DestroyClipEvaluationCache(ClipEvaluationCache* cache, memory::Allocator& allocator)
{
    if (cache == nullptr)
        return;
    allocator.Deallocate(cache->slots);
    allocator.Deallocate(cache);
}

ClipValueBuffer* CreateClipValueBuffer(const Clip& clip, memory::Allocator& allocator)
{
    ClipValueBuffer* buffer = NewRecords<ClipValueBuffer>(allocator, 1);
    if (buffer == nullptr)
        return nullptr;
    const uint32_t count = GetClipCurveCount(clip);
    if (count != 0)
    {
        buffer->values = static_cast<float*>(allocator.Allocate(sizeof(float) * count, 4));
        if (buffer->values == nullptr)
        {
            allocator.Deallocate(buffer);
            return nullptr;
        }
        std::memset(buffer->values, 0, sizeof(float) * count);
    }
    return buffer;
}

void DestroyClipValueBuffer(ClipValueBuffer* buffer, memory::Allocator& allocator)
{
    if (buffer == nullptr)
        return;
    allocator.Deallocate(buffer->values);
    allocator.Deallocate(buffer);
}

namespace
{
void SeekStream(const StreamedClip& streamed, float time, ClipEvaluationCache& cache)
{
    // The slots already hold the segments for this time.
    if (cache.cachedTime == time)
        return;
    // Frames can only be read forward, so going back replays the stream from its beginning.
    if (cache.cachedTime > time)
    {
        cache.readOffset = 0;
        cache.cachedTime = -__builtin_inff();
    }
    const uint32_t* words = streamed.data.Get();
    // The end of the stream counts as a frame at +infinity.
    const uint32_t end = streamed.dataSize;
    // The offset is kept in bytes, while the stream is read in 4-byte words.
    uint32_t at = static_cast<uint32_t>(cache.readOffset) / 4;
    while (at + 2 <= end)
    {
        float frameTime;
        std::memcpy(&frameTime, &words[at], sizeof(frameTime));
        // Written as a negated test so that a NaN also ends the loop.
        if (!(frameTime <= time))
            break;
        const uint32_t keys = words[at + 1];
        const uint32_t* key = &words[at + 2];
        // A key is five words: the curve index, then the coefficients. A frame with 3 keys takes 2
        // + 5 * 3 = 17 words. Later keys overwrite earlier ones, leaving each curve its latest
        // segment.
        for (uint32_t k = 0; k < keys; ++k, key += 5)
        {
            ClipCurveSlot& slot = cache.slots[key[0]];
            slot.start = frameTime;
            std::memcpy(slot.coefficients, &key[1], sizeof(slot.coefficients));
        }
        at += 2 + 5 * keys;
    }
    cache.cachedTime = time;
    // Points at the first frame not yet reached, where the next forward call resumes.
    cache.readOffset = static_cast<int32_t>(at * 4);
}

// Separate products and sums, so both paths round alike.
inline float EvaluateSegment(const ClipCurveSlot& slot, float time)
{
    // Time counts from the segment's own start. Coefficients 1, 0, 3, 5 at u = 2 give ((1 * 2 + 0)
    // * 2 + 3) * 2 + 5 = 19.
    const float u = time - slot.start;
    float value = slot.coefficients[0] * u;
    value = value + slot.coefficients[1];
    value = value * u;
    value = value + slot.coefficients[2];
    value = value * u;
    value = value + slot.coefficients[3];
    return value;
}

void EvaluateStreamed(const ClipEvaluationCache& cache, float time, float* destination)
{
    const uint32_t count = cache.slotCount;
    uint32_t i = 0;
    // Ten curves make two groups of four, and the loop below handles the last two.
    for (; i + 4 <= count; i += 4)
    {
        float u[4], v[4];
        for (int lane = 0; lane < 4; ++lane)
            u[lane] = time - cache.slots[i + lane].start;
        for (int lane = 0; lane < 4; ++lane)
            v[lane] = cache.slots[i + lane].coefficients[0] * u[lane];
        for (int c = 1; c < 4; ++c)
        {
            for (int lane = 0; lane < 4; ++lane)
                v[lane] = v[lane] + cache.slots[i + lane].coefficients[c];
            // The last coefficient is the constant term, so no multiplication follows it.
            if (c < 3)
                for (int lane = 0; lane < 4; ++lane)
                    v[lane] = v[lane] * u[lane];
        }
        for (int lane = 0; lane < 4; ++lane)
            destination[i + lane] = v[lane];
    }
    for (; i < count; ++i)
        destination[i] = EvaluateSegment(cache.slots[i], time);
}

void EvaluateDense(const DenseClip& dense, float time, float* destination)
{
    // Position in frames: 1.5 blends frames 1 and 2 half and half.
    const float x = (time - dense.m_BeginTime) * dense.m_SampleRate;
    float whole;
    const float w = std::modf(x, &whole);
    const int32_t last = dense.m_FrameCount - 1;
    // Far outside the range the truncation saturates instead of overflowing.
    const int32_t n = whole >= 2147483520.0f    ? 2147483520
                      : whole <= -2147483520.0f ? -2147483520
                                                : int32_t(whole);
    int32_t i0 = n < 0 ? 0 : n;
    if (i0 > last)
        i0 = last;
    // Both indices are held within the samples. From the last frame on they are equal, so the
    // difference is 0 and w has no effect.
    int32_t i1 = n + 1 > 0 ? n + 1 : 0;
    if (i1 > last)
        i1 = last;
    const uint32_t curves = dense.m_CurveCount;
    // Samples lie frame by frame, one value per curve; the index is widened before multiplying so
    // that long clips do not overflow.
    const float* s0 = dense.m_SampleArray.Get() + static_cast<size_t>(i0) * curves;
    const float* s1 = dense.m_SampleArray.Get() + static_cast<size_t>(i1) * curves;
    for (uint32_t c = 0; c < curves; ++c)
        destination[c] = s0[c] + w * (s1[c] - s0[c]);
}
} // namespace

void EvaluateClip(const Clip& clip, float time, ClipEvaluationCache& cache, ClipValueBuffer& buffer)
{
    float* destination = buffer.values;
    // Each part moves the destination past its own curves, so this order fixes where every curve
    // lands in the buffer.
    if (clip.m_StreamedClip.curveCount != 0)
    {
        SeekStream(clip.m_StreamedClip, time, cache);
        EvaluateStreamed(cache, time, destination);
        destination += clip.m_StreamedClip.curveCount;
    }
    if (clip.m_DenseClip.m_CurveCount != 0)
    {
        EvaluateDense(clip.m_DenseClip, time, destination);
        destination += clip.m_DenseClip.m_CurveCount;
    }
    // Uses the cache's count rather than the clip's, since fewer constants may have been
    // requested.
    if (cache.constantCount != 0)
        std::memcpy(destination, clip.m_ConstantClip.data.Get(), sizeof(float) * cache.constantCount);
}
} // namespace kinevra
