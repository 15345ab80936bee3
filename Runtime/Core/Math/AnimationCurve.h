#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstddef>
#include <cstdint>
#include <utility>

template <typename T>
struct Keyframe
{
    float time;
    T value;
    // Derivatives arriving at and leaving the key; +infinity marks a stepped segment.
    T inSlope;
    T outSlope;

    Keyframe() = default;
    Keyframe(float t, const T& v) : time(t), value(v), inSlope(), outSlope() {}
};
static_assert(sizeof(Keyframe<float>) == 16);
static_assert(sizeof(Keyframe<Vector3f>) == 40);
static_assert(sizeof(Keyframe<Quaternionf>) == 52);

// The cubic of one segment, kept between evaluations: value(t) = ((a u + b) u + c) u + d, u = t - time0.
template <typename T>
struct CurveSegmentCache
{
    int32_t index;
    float time0;
    float time1;
    T a, b, c, d;

    // Index 0 and time0 = +infinity: no time lies inside.
    void Invalidate();
};

enum CurveWrapMode : int32_t
{
    kCurvePingPong = 0,
    kCurveLoop = 1,
    kCurveClamp = 2,
};

// Keyed cubic Hermite curve over float, Vector3f or Quaternionf. Evaluation writes the cache it uses, so a
// curve evaluated from several threads needs a CurveSegmentCache per thread.
template <typename T>
class AnimationCurve
{
public:
    typedef Keyframe<T> KeyframeType;
    typedef CurveSegmentCache<T> Cache;

    explicit AnimationCurve(MemLabelIdentifier label = kMemDynamicArray);
    AnimationCurve(const AnimationCurve& other);
    AnimationCurve& operator=(const AnimationCurve& other);
    ~AnimationCurve();

    // Value at t with the wrap modes applied (float curves).
    T Evaluate(float t, Cache* cache = nullptr) const;
    // Value at t held constant outside the key range; a quaternion result is not normalised.
    T EvaluateClamped(float t, Cache* cache = nullptr) const;

    void InvalidateCache();

    // (first key time, last key time); (+infinity, -infinity) without keys.
    std::pair<float, float> GetRange() const;

    // Inserts in time order and answers the index, or -1 when a key already has that time.
    int AddKey(const KeyframeType& key);
    // Removes keys [first, last).
    void RemoveKeyRange(int first, int last);
    // Removes keys with a non-finite time or value; the caller invalidates.
    void DropNonFiniteKeys();
    void StretchTime(float factor);
    void MakeLinear();

    // Replaces every key as loaded data does: kept as given, not sorted.
    void Assign(const KeyframeType* keys, size_t count);

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    const KeyframeType& GetKey(int index) const { return m_Curve[index]; }
    // The key array itself, for reading and writing it in place (serialization); the caller invalidates.
    dynamic_array<KeyframeType>& GetKeys() { return m_Curve; }

    int32_t GetPreInfinity() const { return m_PreInfinity; }
    int32_t GetPostInfinity() const { return m_PostInfinity; }
    void SetPreInfinity(int32_t mode) { m_PreInfinity = mode; }
    void SetPostInfinity(int32_t mode) { m_PostInfinity = mode; }
    // The public wrap-mode codes that the particle modules test.
    int GetPreWrapMode() const { return ToPublicWrapMode(m_PreInfinity); }
    int GetPostWrapMode() const { return ToPublicWrapMode(m_PostInfinity); }

    int32_t GetRotationOrder() const { return m_RotationOrder; }
    void SetRotationOrder(int32_t order) { m_RotationOrder = order; }

private:
    static int ToPublicWrapMode(int32_t mode);

    std::pair<int, int> FindSegment(const Cache& cache, float t) const;
    void BuildSegmentCache(Cache& cache, int lhs, int rhs, float timeOffset) const;
    T EvaluateUncached(float t) const;
    float ApplyWrapMode(float t) const;

    mutable Cache m_EvaluationCache;
    mutable Cache m_ClampCache;
    // Sorted by time.
    dynamic_array<KeyframeType> m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
    int32_t m_RotationOrder;
};

typedef AnimationCurve<float> AnimationCurveFloat;
typedef AnimationCurve<Vector3f> AnimationCurveVec3;
typedef AnimationCurve<Quaternionf> AnimationCurveQuat;

// Wrapping evaluation exists for float curves only.
template <>
float AnimationCurve<float>::Evaluate(float t, CurveSegmentCache<float>* cache) const;
template <>
float AnimationCurve<float>::EvaluateUncached(float t) const;

extern template class AnimationCurve<float>;
extern template class AnimationCurve<Vector3f>;
extern template class AnimationCurve<Quaternionf>;
