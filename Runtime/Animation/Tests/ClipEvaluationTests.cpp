/*
 * Checks how clips are sampled when their curves are streamed cubics, dense frames or constants,
 * and how name hashes map to human binding indices. The evaluation tests build a clip with
 * MakeClip and pass one cache through successive EvaluateClip calls, so a call can depend on the
 * times asked before it. Values come out streamed curves first, then dense, then constant. Caches
 * and value buffers come from a counting allocator, which lets tests check that all of them were
 * released. The last test damages valid clips one field at a time and expects validation to refuse
 * them.
 */
#include "Runtime/Animation/Kinevra/Clip/ClipEvaluation.h"
#include "Runtime/Animation/Kinevra/Clip/HumanBindingNames.h"
#include "Runtime/Animation/Kinevra/Memory/ChainedAllocator.h"
#include "Runtime/Animation/Tests/ClipTestSupport.h"
#include "Runtime/Animation/Tests/KinevraCountingAllocator.h"
#include "Runtime/Core/Utilities/CRC32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

using namespace kinevra;
using namespace clip_test;

namespace
{
// Hashes the characters without the terminating zero, which matches the hash taken over c_str()
// and size() further down.
uint32_t BindingNameID(const char* name)
{
    return ComputeCRC32(name, std::strlen(name));
}

// Four-at-a-time needs four curves, and a fifth runs the one-at-a-time tail.
std::vector<StreamFrame> FiveCurveFrames()
{
    // Coefficients run from the cube down to the constant, with u counted from the time of the
    // key's own frame. Only curve 2 gets a new segment at 0.5 and only curve 0 at 1; the others
    // stay on their first one. Curves 0 and 4 start with equal coefficients so that their results
    // can be compared.
    return {
        {0.0f,
         {{0, {1, 2, 3, 4}}, {1, {0, 0, 1, 0}}, {2, {0, 0, 0, 7}}, {3, {0.5f, -1, 2, 1}}, {4, {1, 2, 3, 4}}}},
        {0.5f, {{2, {0, 0, 1, 7}}}},
        {1.0f, {{0, {0, 0, 0, 9}}}},
        {__builtin_inff(), {{0, {0, 0, 0, 0}}}}};
}

// Clips live in blob and are not freed one by one; records holds just the caches and value
// buffers, so its live count speaks for those alone.
struct ClipEvaluationFixture : ::testing::Test
{
    memory::ChainedAllocator blob{kMemAnimation};
    kinevra_test::CountingAllocator records;

    // Copies the values out before the buffer is destroyed. The buffer is new on each call, so the
    // cache is the only state carried from one sample to the next.
    std::vector<float> Evaluate(const Clip& clip, ClipEvaluationCache& cache, float time)
    {
        ClipValueBuffer* buffer = CreateClipValueBuffer(clip, records);
        EvaluateClip(clip, time, cache, *buffer);
        std::vector<float> values(buffer->values, buffer->values + GetClipCurveCount(clip));
        DestroyClipValueBuffer(buffer, records);
        return values;
    }
};
} // namespace

TEST(HumanBindingNames, NamesMapToTheirIndices)
{
    BuildHumanBindingNames();
    ASSERT_EQ(GetHumanBindingNameCount(), kHumanBindingCount);
    const struct
    {
        const char* name;
        uint32_t index;
    } cases[] = {{"MotionT.x", 0},
                 {"RootT.x", 7},
                 {"RootQ.w", 13},
                 {"LeftFootT.x", 14},
                 {"RightHandQ.w", 41},
                 {"Spine Front-Back", 42},
                 {"Right Hand In-Out", 96},
                 {"LeftHand.Thumb.1 Stretched", 97},
                 {"LeftHand.Thumb.Spread", 98},
                 {"RightHand.Little.3 Stretched", 136},
                 {"SpineTDOF.x", 137},
                 {"RightShoulderTDOF.z", 160}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(FindHumanBindingIndex(BindingNameID(c.name)), c.index) << c.name;
        EXPECT_STREQ(GetHumanBindingNames()[c.index].c_str(), c.name);
    }
    // A name outside the table gives the all-ones index, not 0, which is a real binding.
    EXPECT_EQ(FindHumanBindingIndex(BindingNameID("Hips")), 0xFFFFFFFFu);
    // Two names with the same hash would make the set smaller than the name count, and one of them
    // could not be found.
    std::set<uint32_t> ids;
    for (uint32_t i = 0; i < kHumanBindingCount; ++i)
    {
        const core::string& name = GetHumanBindingNames()[i];
        ids.insert(ComputeCRC32(name.c_str(), name.size()));
        EXPECT_EQ(FindHumanBindingIndex(ComputeCRC32(name.c_str(), name.size())), i) << name.c_str();
    }
    EXPECT_EQ(ids.size(), kHumanBindingCount);

    // Released names leave the table answering; building again is harmless.
    ReleaseHumanBindingNames();
    EXPECT_EQ(GetHumanBindingNameCount(), 0u);
    EXPECT_EQ(FindHumanBindingIndex(BindingNameID("RootT.x")), 7u);
    BuildHumanBindingNames();
    EXPECT_EQ(GetHumanBindingNameCount(), kHumanBindingCount);
}

TEST_F(ClipEvaluationFixture, StreamedCurvesFollowTheirSegments)
{
    const Clip& clip = *MakeClip(blob, 5, FiveCurveFrames());
    ClipEvaluationCache* cache = CreateClipEvaluationCache(clip, GetClipCurveCount(clip), records);
    ASSERT_NE(cache, nullptr);
    // Minus infinity lies before every finite time, so the first evaluation moves forward from the
    // start of the stream.
    EXPECT_EQ(cache->cachedTime, -__builtin_inff());

    std::vector<float> at = Evaluate(clip, *cache, 0.25f);
    const float u = 0.25f;
    // With u = 0.25 this is ((0.25 + 2) * 0.25 + 3) * 0.25 + 4 = 4.890625.
    EXPECT_FLOAT_EQ(at[0], ((1 * u + 2) * u + 3) * u + 4);
    EXPECT_FLOAT_EQ(at[1], u);
    EXPECT_FLOAT_EQ(at[2], 7);
    EXPECT_FLOAT_EQ(at[3], ((0.5f * u - 1) * u + 2) * u + 1);
    // The four-wide path and the one-at-a-time path agree bit for bit.
    EXPECT_EQ(FloatWord(at[0]), FloatWord(at[4]));

    // Same time again: no frame is read.
    const int32_t offset = cache->readOffset;
    EXPECT_EQ(Evaluate(clip, *cache, 0.25f), at);
    EXPECT_EQ(cache->readOffset, offset);

    // A frame time applies its keys: u = 0 gives the new segment's constant.
    at = Evaluate(clip, *cache, 1.0f);
    EXPECT_FLOAT_EQ(at[0], 9);
    // Curve 2's segment began at 0.5, not at this frame, so u = 0.5 and the value is 7.5.
    EXPECT_FLOAT_EQ(at[2], 0.5f + 7);

    // Backwards: the same values as a fresh cache.
    const std::vector<float> again = Evaluate(clip, *cache, 0.6f);
    // The clone takes the clip's setup but not the playback position, so it reads the stream from
    // the start. Equal results show that going back from 1 to 0.6 also undid the key curve 0 got
    // at 1.
    ClipEvaluationCache* fresh = CloneClipEvaluationCache(*cache, records);
    EXPECT_EQ(fresh->cachedTime, -__builtin_inff());
    EXPECT_EQ(Evaluate(clip, *fresh, 0.6f), again);
    EXPECT_FLOAT_EQ(again[2], 0.1f + 7);

    DestroyClipEvaluationCache(fresh, records);
    DestroyClipEvaluationCache(cache, records);
    DestroyClipEvaluationCache(nullptr, records);
    EXPECT_EQ(records.LiveCount(), 0u);
}

// The last segment simply runs on: its upper coefficients are 0, so time 100 still gives 5.
TEST_F(ClipEvaluationFixture, AStreamWithoutALateFrameStopsAtItsEnd)
{
    const Clip& clip = *MakeClip(blob, 1, {{0.0f, {{0, {0, 0, 1, 0}}}}, {1.0f, {{0, {0, 0, 0, 5}}}}});
    ClipEvaluationCache* cache = CreateClipEvaluationCache(clip, 1, records);
    EXPECT_FLOAT_EQ(Evaluate(clip, *cache, 0.5f)[0], 0.5f);
    EXPECT_FLOAT_EQ(Evaluate(clip, *cache, 100.0f)[0], 5);
    // readOffset counts bytes and dataSize counts 32-bit words. Two frames of one key take 2 * (2
    // + 5) = 14 words, so reading ends at 56.
    EXPECT_EQ(cache->readOffset, static_cast<int32_t>(clip.m_StreamedClip.dataSize * 4));
    DestroyClipEvaluationCache(cache, records);
}

TEST_F(ClipEvaluationFixture, DenseCurvesInterpolateAndHoldTheirEnds)
{
    // Three frames of two curves at 10 frames a second, from 1 s.
    const Clip& clip = *MakeClip(blob, 0, {}, 2, 3, 10, 1, {0, 10, 1, 20, 3, 40});
    ClipEvaluationCache* cache = CreateClipEvaluationCache(clip, 2, records);
    // Slots serve streamed curves, and this clip has none.
    EXPECT_EQ(cache->slots, nullptr);
    // The frame position is (time - 1) * 10. At 1.05 it is 0.5, halfway between frames 0 and 1:
    // 0.5 and 15. At 0.95 it is -0.5, which gives 0 - 0.5 * 1 = -0.5 and 10 - 0.5 * 10 = 5.
    const struct
    {
        float time;
        float a, b;
    } cases[] = {
        {1.05f, 0.5f, 15},
        {1.0f, 0, 10},
        {1.2f, 3, 40},
        {5.0f, 3, 40},
        // Half a frame early extrapolates along the first segment; a whole frame early holds frame 0.
        {0.95f, -0.5f, 5},
        {0.8f, 0, 10}};
    for (const auto& c : cases)
    {
        const std::vector<float> values = Evaluate(clip, *cache, c.time);
        EXPECT_NEAR(values[0], c.a, 1e-4f) << c.time;
        EXPECT_NEAR(values[1], c.b, 1e-4f) << c.time;
    }
    DestroyClipEvaluationCache(cache, records);
}

TEST_F(ClipEvaluationFixture, ConstantCurvesCopyOnlyTheRequestedCount)
{
    const Clip& clip = *MakeClip(blob, 1, {{0.0f, {{0, {0, 0, 0, 2}}}}}, 0, 0, 0, 0, {}, {7, 8, 9});
    ClipEvaluationCache* cache = CreateClipEvaluationCache(clip, 3, records);
    // Three values are asked for and the streamed curve takes one, so two of the three constants
    // remain.
    EXPECT_EQ(cache->constantCount, 2u);
    ClipValueBuffer* buffer = CreateClipValueBuffer(clip, records);
    // A marker in the slot of the third constant shows whether the copy goes past the requested
    // count.
    buffer->values[3] = -1;
    EvaluateClip(clip, 0, *cache, *buffer);
    EXPECT_EQ(buffer->values[0], 2);
    EXPECT_EQ(buffer->values[1], 7);
    EXPECT_EQ(buffer->values[2], 8);
    EXPECT_EQ(buffer->values[3], -1);
    DestroyClipValueBuffer(buffer, records);
    DestroyClipEvaluationCache(cache, records);

    // A clip without curves leaves the buffer as it was and allocates no arrays.
    const Clip& empty = *MakeClip(blob, 0, {});
    cache = CreateClipEvaluationCache(empty, 0, records);
    buffer = CreateClipValueBuffer(empty, records);
    EXPECT_EQ(buffer->values, nullptr);
    EvaluateClip(empty, 1, *cache, *buffer);
    DestroyClipValueBuffer(buffer, records);
    DestroyClipEvaluationCache(cache, records);
    EXPECT_EQ(records.LiveCount(), 0u);
}

TEST_F(ClipEvaluationFixture, ValidationRejectsStreamsAndArraysSamplingWouldOverrun)
{
    // Each case breaks one field of an otherwise valid clip. The lambdas capture nothing, so they
    // convert to plain function pointers.
    struct Case
    {
        const char* what;
        void (*damage)(Clip&);
    };
    // Stream words of the clip below: 0 is the first time, 1 its key count, 2 the key's curve, 3
    // to 6 the coefficients and 7 the second frame's time. The dense part has one curve with two
    // samples, so a frame count of 3 needs one sample too many.
    const Case cases[] = {
        {"curve index past the count", [](Clip& c) { c.m_StreamedClip.data[2] = 5; }},
        {"key count 0", [](Clip& c) { c.m_StreamedClip.data[1] = 0; }},
        {"keys past the words", [](Clip& c) { c.m_StreamedClip.data[1] = 1000; }},
        {"times going back", [](Clip& c) { c.m_StreamedClip.data[7] = FloatWord(-1); }},
        {"dense curves without frames", [](Clip& c) { c.m_DenseClip.m_FrameCount = 0; }},
        {"dense samples short", [](Clip& c) { c.m_DenseClip.m_FrameCount = 3; }},
        {"constant count without data", [](Clip& c) { c.m_ConstantClip.data.Set(nullptr); }},
        {"more streamed curves than keys", [](Clip& c) { c.m_StreamedClip.curveCount = 3; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ClipMuscleConstant* constant = CreateClipMuscleConstant(blob);
        Clip* clip = MakeClip(blob, 1, {{0.0f, {{0, {0, 0, 0, 2}}}}, {1.0f, {{0, {0, 0, 0, 3}}}}}, 1, 2, 30,
                              0, {1, 2}, {4});
        constant->m_Clip.Set(clip);
        // Passing before the damage ties the later refusal to that one change.
        EXPECT_TRUE(ValidateClipMuscleConstant(*constant));
        c.damage(*clip);
        EXPECT_FALSE(ValidateClipMuscleConstant(*constant));
    }
    ClipMuscleConstant* constant = CreateClipMuscleConstant(blob);
    constant->m_Clip.Set(MakeClip(blob, 1, {{0.0f, {{0, {0, 0, 0, 2}}}}}));
    // The clip has a single curve, so 0 is the last index that may be bound and 1 is already out
    // of range.
    constant->m_IndexArray[20] = 0;
    EXPECT_TRUE(ValidateClipMuscleConstant(*constant));
    constant->m_IndexArray[20] = 1;
    EXPECT_FALSE(ValidateClipMuscleConstant(*constant));
}
