/*
 * Evaluates keyframed curves by turning the segment between two neighbouring keys into a cubic and
 * caching it with the time span it covers. An evaluation first tries the cache; on a miss it finds
 * the segment, builds the cubic and evaluates that. Keys must stay sorted by time, as the searches
 * depend on it. A cached cubic holds computed numbers, so it goes stale when keys change until it
 * is invalidated. Evaluation writes to the curve's own cache when given none, so threads sharing a
 * curve must each pass their own.
 */
#include "Runtime/Core/Math/AnimationCurve.h"

#include "Runtime/Core/Memory/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

// The curve math runs per float component so that stepped segments can be tested per component.
template <typename T>
struct Components;

template <>
struct Components<float>
{
    static constexpr int kCount = 1;
    static float* Of(float& v) { return &v; }
    static const float* Of(const float& v) { return &v; }
};

template <>
struct Components<Vector3f>
{
    // Treats x, y and z as an array, so they must be adjacent floats in that order.
    static constexpr int kCount = 3;
    static float* Of(Vector3f& v) { return &v.x; }
    static const float* Of(const Vector3f& v) { return &v.x; }
};

template <>
struct Components<Quaternionf>
{
    static constexpr int kCount = 4;
    static float* Of(Quaternionf& v) { return &v.x; }
    static const float* Of(const Quaternionf& v) { return &v.x; }
};

template <typename T>
T Zero()
{
    return T();
}

template <typename T>
T EvaluateCubic(const CurveSegmentCache<T>& cache, float t)
{
    // u is the time since the segment's start, not a fraction from 0 to 1; BuildSegmentCache
    // scales the coefficients to match.
    const float u = t - cache.time0;
    T result;
    float* r = Components<T>::Of(result);
    const float* a = Components<T>::Of(cache.a);
    const float* b = Components<T>::Of(cache.b);
    const float* c = Components<T>::Of(cache.c);
    const float* d = Components<T>::Of(cache.d);
    for (int i = 0; i < Components<T>::kCount; ++i)
        r[i] = ((a[i] * u + b[i]) * u + c[i]) * u + d[i];
    return result;
}

template <typename T>
void SetConstantSegment(CurveSegmentCache<T>& cache, float time0, float time1, const T& value)
{
    cache.time0 = time0;
    cache.time1 = time1;
    cache.a = cache.b = cache.c = Zero<T>();
    cache.d = value;
}

// True for infinity and NaN, the values whose exponent bits are all set.
bool HasAllOnesExponent(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    return (bits & 0x7F800000u) == 0x7F800000u;
}
} // namespace

template <typename T>
void CurveSegmentCache<T>::Invalidate()
{
    index = 0;
    // No time satisfies time0 <= t < time1 with both at infinity, so the next evaluation misses
    // and rebuilds. Index 0 remains usable as a search hint.
    time0 = kInfinity;
    time1 = kInfinity;
    a = b = c = d = Zero<T>();
}

template <typename T>
AnimationCurve<T>::AnimationCurve(MemLabelIdentifier label)
    : m_Curve(label), m_PreInfinity(kCurveClamp), m_PostInfinity(kCurveClamp), m_RotationOrder(4)
{
    InvalidateCache();
}

template <typename T>
AnimationCurve<T>::AnimationCurve(const AnimationCurve& other)
    : m_Curve(other.m_Curve), m_PreInfinity(other.m_PreInfinity), m_PostInfinity(other.m_PostInfinity),
      m_RotationOrder(other.m_RotationOrder)
{
    // The other curve's cached segments are not taken over; the copy builds its own.
    InvalidateCache();
}

template <typename T>
AnimationCurve<T>& AnimationCurve<T>::operator=(const AnimationCurve& other)
{
    if (this != &other)
    {
        Assign(other.m_Curve.data(), other.m_Curve.size());
        m_PreInfinity = other.m_PreInfinity;
        m_PostInfinity = other.m_PostInfinity;
        m_RotationOrder = other.m_RotationOrder;
    }
    return *this;
}

template <typename T>
AnimationCurve<T>::~AnimationCurve() = default;

template <typename T>
void AnimationCurve<T>::Assign(const KeyframeType* keys, size_t count)
{
    // A plain assign could overwrite or release the source while reading it. The run must lie
    // wholly inside this curve: passing keys 2 to 4 of five moves them to 0 to 2 and shrinks the
    // curve to three.
    if (count != 0 && keys >= m_Curve.begin() && keys < m_Curve.end())
    {
        // A run of this curve's own keys: moved down in place.
        std::memmove(static_cast<void*>(m_Curve.data()), keys, count * sizeof(KeyframeType));
        m_Curve.resize_uninitialized(count);
    }
    else
        m_Curve.assign(keys, keys + count);
    InvalidateCache();
}

template <typename T>
void AnimationCurve<T>::InvalidateCache()
{
    m_EvaluationCache.Invalidate();
    m_ClampCache.Invalidate();
}

template <typename T>
std::pair<float, float> AnimationCurve<T>::GetRange() const
{
    // An inside-out range, so merging ranges by minimum and maximum ignores an empty curve.
    if (m_Curve.empty())
        return {kInfinity, -kInfinity};
    return {m_Curve[0].time, m_Curve.back().time};
}

template <typename T>
int AnimationCurve<T>::ToPublicWrapMode(int32_t mode)
{
    switch (mode)
    {
    case 0:
        return 4;
    case 1:
        return 2;
    case 2:
        return 8;
    case 3:
        return 0;
    default:
        return 8;
    }
}

// Returns the last key at or before t and the key after it; at or past the last key both are the
// last index. The curve must not be empty. Up to three keys on the hint's side are tried before
// the binary search, which suits times that advance in small steps.
template <typename T>
std::pair<int, int> AnimationCurve<T>::FindSegment(const Cache& cache, float t) const
{
    const int count = static_cast<int>(m_Curve.size());
    const int h = cache.index;
    // A caller's cache may come from another curve: only a hint inside this one is used.
    if (h >= 0 && h < count)
    {
        if (m_Curve[h].time < t)
        {
            // With keys at 0, 1, 2, 3, hint 0 and t = 1.5, key 1 is not later than t but key 2 is,
            // so the result is {1, 2}.
            for (int i = 0; i < 3; ++i)
                if (h + 1 + i < count && m_Curve[h + 1 + i].time > t)
                    return {h + i, std::min(h + i + 1, count - 1)};
        }
        else
        {
            for (int i = 0; i < 3; ++i)
                if (h - i >= 0 && m_Curve[h - i].time <= t)
                    return {h - i, std::min(h - i + 1, count - 1)};
        }
    }

    // Upper bound: the first key whose time is greater than t.
    int low = 0;
    int length = count;
    while (length > 0)
    {
        const int half = length / 2;
        if (m_Curve[low + half].time <= t)
        {
            low += half + 1;
            length -= half + 1;
        }
        else
            length = half;
    }
    // A NaN time or a wrap that rounds below the first key would give -1: hold the first segment instead.
    return {std::max(low - 1, 0), std::min(low, count - 1)};
}

// Rewrites the Hermite segment as a cubic in the time since the left key. Example: value 0 at time
// 0, value 4 at time 2, both slopes 0. Then dx = 2 and dy = 4 give a = -1, b = 3, c = 0, d = 0, so
// time 1 yields 2 and time 2 yields 4.
template <typename T>
void AnimationCurve<T>::BuildSegmentCache(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    const KeyframeType& left = m_Curve[lhs];
    const KeyframeType& right = m_Curve[rhs];
    cache.index = lhs;
    // The offset moves the span to the caller's unwrapped time, so later times in the same loop
    // pass hit the cache without wrapping.
    cache.time0 = left.time + timeOffset;
    cache.time1 = right.time + timeOffset;

    // The lower bound avoids a division by zero when both indices are the last key. The cached
    // span is then empty, so it is never hit again.
    const float dx = std::max(right.time - left.time, 0.0001f);
    const float* p0 = Components<T>::Of(left.value);
    const float* p1 = Components<T>::Of(right.value);
    const float* m1 = Components<T>::Of(left.outSlope);
    const float* m2 = Components<T>::Of(right.inSlope);
    float* a = Components<T>::Of(cache.a);
    float* b = Components<T>::Of(cache.b);
    float* c = Components<T>::Of(cache.c);
    float* d = Components<T>::Of(cache.d);
    const float invDx2 = 1.0f / (dx * dx);
    bool anyStepped = false;
    for (int i = 0; i < Components<T>::kCount; ++i)
    {
        const float dy = p1[i] - p0[i];
        a[i] = invDx2 * (m1[i] * dx + m2[i] * dx - dy - dy) / dx;
        b[i] = invDx2 * (3.0f * dy - 2.0f * m1[i] * dx - m2[i] * dx);
        c[i] = m1[i];
        d[i] = p0[i];
        // Positive infinity in either slope marks a step. The coefficients computed from it are
        // not usable; zeroing them leaves d, the left value, until the next key.
        const bool stepped = m1[i] == kInfinity || m2[i] == kInfinity;
        anyStepped |= stepped;
        if (stepped && Components<T>::kCount != 4)
            a[i] = b[i] = c[i] = 0.0f;
    }
    // A rotation steps as a whole.
    if (anyStepped && Components<T>::kCount == 4)
        for (int i = 0; i < 4; ++i)
            a[i] = b[i] = c[i] = 0.0f;
}

// Maps t into the key range; times already inside, both ends included, come back unchanged.
// Outside it, modes other than clamp divide by the range, so callers must rule out a zero range
// first.
template <typename T>
float AnimationCurve<T>::ApplyWrapMode(float t) const
{
    const float first = m_Curve[0].time;
    const float last = m_Curve.back().time;
    const float range = last - first;
    int32_t mode;
    if (t < first)
        mode = m_PreInfinity;
    else if (last < t)
        mode = m_PostInfinity;
    else
        return t;

    if (mode == kCurveClamp)
        return t < first ? first : last;
    if (mode == kCurvePingPong)
    {
        // x is the distance from the turning point. With keys from 0 to 2 and t = 3.5, x = 3.5 - 0
        // - 2 = 1.5 and the result is 0.5.
        const float x = (t - first) - 2.0f * range * std::floor((t - first) / (2.0f * range)) - range;
        return first + (range - std::fabs(x));
    }
    // floor rounds down for negative values too, so times before the first key also land inside:
    // with keys from 0 to 2, -0.5 becomes 1.5.
    return first + ((t - first) - range * std::floor((t - first) / range));
}

// Only float curves wrap.
template <>
float AnimationCurve<float>::EvaluateUncached(float t) const
{
    if (m_Curve.size() == 1)
        return m_Curve[0].value;
    // All keys at one time: wrapping would divide by the zero range.
    if (m_Curve.back().time == m_Curve[0].time)
        return m_Curve[0].value;

    const float w = ApplyWrapMode(t);
    // The curve's cache serves only as a search hint and is not written. A mirrored pass runs
    // through its segment backwards, which a cubic shifted by a time offset cannot represent.
    const std::pair<int, int> segment = FindSegment(m_EvaluationCache, w);
    const KeyframeType& left = m_Curve[segment.first];
    const KeyframeType& right = m_Curve[segment.second];

    const float dx = right.time - left.time;
    float u = 0.0f;
    float s1 = 0.0f;
    float s2 = 0.0f;
    if (dx != 0.0f)
    {
        u = (w - left.time) / dx;
        s1 = dx * left.outSlope;
        s2 = dx * right.inSlope;
    }
    // Must come before the sum below, where an infinite slope times a zero weight would give NaN.
    if (left.outSlope == kInfinity || right.inSlope == kInfinity)
        return left.value;

    // Hermite weights: halfway, at u = 0.5, the two values count 0.5 each and the scaled slopes
    // 0.125 and -0.125.
    const float u2 = u * u;
    const float u3 = u2 * u;
    return left.value * (2.0f * u3 - 3.0f * u2 + 1.0f) + s1 * (u3 - 2.0f * u2 + u) + s2 * (u3 - u2) +
           right.value * (3.0f * u2 - 2.0f * u3);
}

template <>
float AnimationCurve<float>::Evaluate(float t, Cache* cache) const
{
    if (m_Curve.size() == 1)
        return m_Curve[0].value;

    // A caller's cache is believed on its time span alone. Its owner must invalidate it when the
    // keys change or before using it with another curve, as InvalidateCache resets only the two
    // caches inside the curve.
    Cache& c = cache != nullptr ? *cache : m_EvaluationCache;
    if (c.time0 <= t && t < c.time1)
        return EvaluateCubic(c, t);

    if (m_Curve.empty())
        return 0.0f;
    const float first = m_Curve[0].time;
    const float last = m_Curve.back().time;
    // An infinite or NaN end time leaves no usable range to wrap or interpolate in.
    if (HasAllOnesExponent(first) || HasAllOnesExponent(last))
        return 0.0f;
    const float range = last - first;

    if (last <= t)
    {
        if (m_PostInfinity == kCurveClamp)
        {
            // Open-ended, so all later finite times hit the cache.
            SetConstantSegment(c, last, kInfinity, m_Curve.back().value);
            return c.d;
        }
        if (range == 0.0f)
            return m_Curve[0].value;
        if (m_PostInfinity != kCurveLoop)
            return EvaluateUncached(t);
        // With keys from 0 to 2, t = 5 gives w = 5 - 2 * 2 = 1 and an offset of 4, so a segment
        // from 0 to 2 is cached as 4 to 6. A time exactly at the last key wraps to the first.
        float w = first + ((t - first) - range * std::floor((t - first) / range));
        // Rounding can push w slightly past either end; it is brought back before the search.
        w = std::max(w, first);
        w = std::min(w, last);
        const std::pair<int, int> segment = FindSegment(c, w);
        BuildSegmentCache(c, segment.first, segment.second, t - w);
        return EvaluateCubic(c, t);
    }

    if (first <= t)
    {
        const std::pair<int, int> segment = FindSegment(c, t);
        BuildSegmentCache(c, segment.first, segment.second, 0.0f);
        return EvaluateCubic(c, t);
    }

    if (m_PreInfinity == kCurveClamp)
    {
        // Starts at a finite time because EvaluateCubic subtracts time0: minus infinity would make
        // u infinite and zero times u NaN. The infinite time1 used after the last key never enters
        // that arithmetic.
        SetConstantSegment(c, t - 1000.0f, first, m_Curve[0].value);
        return c.d;
    }
    if (range == 0.0f)
        return m_Curve[0].value;
    if (m_PreInfinity != kCurveLoop)
        return EvaluateUncached(t);
    const float w = first + ((t - first) - range * std::floor((t - first) / range));
    const std::pair<int, int> segment = FindSegment(c, w);
    BuildSegmentCache(c, segment.first, segment.second, t - w);
    return EvaluateCubic(c, t);
}

template <typename T>
T AnimationCurve<T>::EvaluateClamped(float t, Cache* cache) const
{
    if (m_Curve.size() == 1)
        return m_Curve[0].value;

    // Kept apart from the cache of Evaluate, which may hold a looped segment for the same t. For
    // the same reason a caller must not share one cache between the two methods.
    Cache& c = cache != nullptr ? *cache : m_ClampCache;
    if (c.time0 <= t && t < c.time1)
        return EvaluateCubic(c, t);

    if (m_Curve.empty())
        return Zero<T>();
    const float first = m_Curve[0].time;
    const float last = m_Curve.back().time;
    if (t > last)
        SetConstantSegment(c, last, kInfinity, m_Curve.back().value);
    else if (t < first)
        SetConstantSegment(c, t - 1000.0f, first, m_Curve[0].value);
    else
    {
        const std::pair<int, int> segment = FindSegment(c, t);
        BuildSegmentCache(c, segment.first, segment.second, 0.0f);
    }
    return EvaluateCubic(c, t);
}

// Inserts the key in time order and returns its index, or -1 with the keys unchanged when one
// already has exactly that time. Adding time 2 to 0, 1, 3 returns 2; later keys move up by one.
template <typename T>
int AnimationCurve<T>::AddKey(const KeyframeType& key)
{
    InvalidateCache();
    const KeyframeType* position =
        std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                         [](const KeyframeType& k, float time) { return k.time < time; });
    // Turned into an index before the insert, which may move the storage.
    const size_t index = static_cast<size_t>(position - m_Curve.begin());
    if (index < m_Curve.size() && m_Curve[index].time == key.time)
        return -1;
    // The array grows to the larger of double its capacity and the size needed.
    m_Curve.insert(m_Curve.begin() + index, key);
    return static_cast<int>(index);
}

// Removes keys from first up to but not including last. Bounds are clamped: (-1, 2) removes keys 0
// and 1, and a last below first removes nothing.
template <typename T>
void AnimationCurve<T>::RemoveKeyRange(int first, int last)
{
    const int size = static_cast<int>(m_Curve.size());
    const int begin = std::clamp(first, 0, size);
    const int end = std::clamp(last, begin, size);
    m_Curve.erase(m_Curve.begin() + begin, m_Curve.begin() + end);
    InvalidateCache();
}

template <typename T>
void AnimationCurve<T>::DropNonFiniteKeys()
{
    // Compacts in place and keeps the order. Slopes are not tested, because an infinite slope is a
    // valid step.
    size_t kept = 0;
    for (size_t i = 0; i < m_Curve.size(); ++i)
    {
        bool finite = std::isfinite(m_Curve[i].time);
        const float* v = Components<T>::Of(m_Curve[i].value);
        for (int c = 0; c < Components<T>::kCount; ++c)
            finite = finite && std::isfinite(v[c]);
        if (finite)
            m_Curve[kept++] = m_Curve[i];
    }
    m_Curve.resize_uninitialized(kept);
}

// Slopes are value per time, so they shrink as time grows: with factor 2 a key at 1 moves to 2 and
// a slope of 3 becomes 1.5. The factor must be positive: zero divides by zero, and a negative one
// reverses the key order.
template <typename T>
void AnimationCurve<T>::StretchTime(float factor)
{
    for (size_t i = 0; i < m_Curve.size(); ++i)
    {
        m_Curve[i].time *= factor;
        m_Curve[i].inSlope = m_Curve[i].inSlope / factor;
        m_Curve[i].outSlope = m_Curve[i].outSlope / factor;
    }
    InvalidateCache();
}

template <typename T>
void AnimationCurve<T>::MakeLinear()
{
    if (m_Curve.size() < 2)
        return;
    for (size_t i = 0; i + 1 < m_Curve.size(); ++i)
    {
        // With both slopes equal to dy / dx the cubic's a and b cancel out and a straight line
        // remains. Neighbouring keys need different times. The first key's inSlope and the last
        // key's outSlope stay as they were.
        const T slope = (m_Curve[i].value - m_Curve[i + 1].value) / (m_Curve[i].time - m_Curve[i + 1].time);
        m_Curve[i].outSlope = slope;
        m_Curve[i + 1].inSlope = slope;
    }
    InvalidateCache();
}

// The template bodies are defined here, so a new value type needs a Components specialisation and
// its own instantiations in this list.
template struct CurveSegmentCache<float>;
template struct CurveSegmentCache<Vector3f>;
template struct CurveSegmentCache<Quaternionf>;
template class AnimationCurve<float>;
template class AnimationCurve<Vector3f>;
template class AnimationCurve<Quaternionf>;
