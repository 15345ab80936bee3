/*
 * Quantises a rotation curve into packed streams of times, rotations and slopes, and rebuilds the
 * keys from them. Compression turns key times into whole hundredths, stores the step from each key
 * to the next and packs all slope floats against one shared range. Decompression checks the
 * streams against the key count before it touches the destination, then sums the steps again. Both
 * directions rely on one slope layout: four floats per key, the in-slopes of all keys first, the
 * out-slopes after them or left out.
 */
#include "Runtime/Meshes/Compression/CompressedAnimationCurve.h"

#include "Runtime/Core/Logging/LogMessage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const int kSlopeBits = 6;
const float kTimeUnitsPerSecond = 100.0f;
const int kFloatsPerQuaternion = 4;

// A key's time in hundredths after the base, truncated; times that are not numbers count as the base and
// those beyond the counter hold at its end.
uint32_t TimeUnits(float time, float base)
{
    const float units = (time - base) * kTimeUnitsPerSecond;
    // Written as a negation because NaN fails every comparison; 1.25 s over a base of -0.25 s
    // passes on as 150.
    if (!(units > 0.0f))
        return 0;
    // The literal rounds to 2^32 as a float, the first value that uint32_t cannot hold; casting
    // anything from there on would be undefined.
    return units >= 4294967295.0f ? 0xFFFFFFFFu : uint32_t(units);
}

bool SameSlopes(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
} // namespace

CompressedAnimationCurve::CompressedAnimationCurve(MemLabelIdentifier label)
    : m_Path(label), m_Times(label), m_Values(label), m_Slopes(label)
{
}

void CompressedAnimationCurve::CompressQuaternionCurve(const QuaternionCurve& source)
{
    const AnimationCurveQuat& curve = source.curve;
    const uint32_t count = uint32_t(curve.GetKeyCount());

    // Starts at 0, so just negative times move the base: keys at -0.5 and 0.5 become 0 and 100,
    // while a curve that starts at 1.0 keeps its first step of 100.
    float base = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
        base = std::min(base, curve.GetKey(int(i)).time);
    dynamic_array<uint32_t> steps(kMemTempAlloc);
    steps.resize_uninitialized(count);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t units = TimeUnits(curve.GetKey(int(i)).time, base);
        // Keys out of order wrap here, and the sum in DecompressQuaternionCurve wraps back: units
        // 5 then 3 store 0xFFFFFFFE, and 5 plus that is 3 again.
        steps[i] = units - previous;
        previous = units;
    }
    m_Times.Pack32(steps.data(), count);

    dynamic_array<Quaternionf> values(kMemTempAlloc);
    values.resize_uninitialized(count);
    bool outEqualsIn = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        const AnimationCurveQuat::KeyframeType& key = curve.GetKey(int(i));
        values[i] = key.value;
        outEqualsIn &= SameSlopes(key.inSlope, key.outSlope);
    }
    m_Values.Pack(values.data(), count);

    // In-slopes of every key, then out-slopes when any differs.
    const uint32_t halves = outEqualsIn ? 1 : 2;
    dynamic_array<float> slopes(kMemTempAlloc);
    slopes.resize_uninitialized(size_t(count) * kFloatsPerQuaternion * halves);
    for (uint32_t i = 0; i < count; ++i)
    {
        const AnimationCurveQuat::KeyframeType& key = curve.GetKey(int(i));
        std::memcpy(&slopes[size_t(i) * kFloatsPerQuaternion], &key.inSlope, sizeof(Quaternionf));
        // With 2 keys the in-slopes fill floats 0 to 7 and the out-slopes 8 to 15.
        if (halves == 2)
            std::memcpy(&slopes[size_t(count + i) * kFloatsPerQuaternion], &key.outSlope, sizeof(Quaternionf));
    }
    m_Slopes.Pack(slopes.data(), 1, sizeof(float), uint32_t(slopes.size()), kSlopeBits, false);

    m_PreInfinity = curve.GetPreInfinity();
    m_PostInfinity = curve.GetPostInfinity();
    m_Path = source.path;
}

bool CompressedAnimationCurve::DecompressQuaternionCurve(QuaternionCurve& destination) const
{
    // The rotations take 32 bits each, so their bytes bound the key count that the file may ask for.
    const uint32_t count = m_Times.m_NumItems;
    if (!m_Times.HoldsItsItems() || m_Values.m_NumItems != count || !m_Values.HoldsItsItems() ||
        m_Slopes.m_BitSize > 32)
    {
        LogReport(kLogModeError, 0, "Corrupt compressed animation curve '%s'", m_Path.c_str());
        return false;
    }

    dynamic_array<uint32_t> steps(kMemTempAlloc);
    steps.resize_uninitialized(count);
    m_Times.Unpack32(steps.data());
    dynamic_array<Quaternionf> values(kMemTempAlloc);
    values.resize_uninitialized(count);
    m_Values.Unpack(values.data());

    // Out-slopes only when the stream holds both halves; items the stream lacks read as zero.
    const uint64_t inFloats = uint64_t(count) * kFloatsPerQuaternion;
    const bool bothHalves = m_Slopes.m_NumItems == 2 * inFloats;
    dynamic_array<float> slopes(kMemTempAlloc);
    slopes.resize_initialized(size_t(2 * inFloats), 0.0f);
    uint64_t stored = std::min<uint64_t>(m_Slopes.m_NumItems, 2 * inFloats);
    // m_Slopes is not held to its count above, so the bytes present cap the items: 10 bytes at 6
    // bits hold 13. A size of 0 takes no bytes and would divide by zero here.
    if (m_Slopes.m_BitSize != 0)
        stored = std::min<uint64_t>(stored, uint64_t(m_Slopes.m_Data.size()) * 8 / m_Slopes.m_BitSize);
    m_Slopes.Unpack(slopes.data(), 1, sizeof(float), 0, int64_t(stored));

    dynamic_array<AnimationCurveQuat::KeyframeType>& keys = destination.curve.GetKeys();
    keys.resize_uninitialized(count);
    uint32_t units = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        units += steps[i];
        AnimationCurveQuat::KeyframeType& key = keys[i];
        // Computed in double, as a float holds whole numbers exactly just up to 2^24 units.
        key.time = float(double(units) * 0.01);
        key.value = values[i];
        std::memcpy(&key.inSlope, &slopes[size_t(i) * kFloatsPerQuaternion], sizeof(Quaternionf));
        const size_t out = size_t(bothHalves ? count + i : i) * kFloatsPerQuaternion;
        std::memcpy(&key.outSlope, &slopes[out], sizeof(Quaternionf));
    }
    destination.curve.SetPreInfinity(m_PreInfinity);
    destination.curve.SetPostInfinity(m_PostInfinity);
    destination.curve.InvalidateCache();
    destination.path = m_Path;
    return true;
}
