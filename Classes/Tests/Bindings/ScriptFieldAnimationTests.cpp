/*
 * Drives the fields of a script behaviour from animation curves and checks both halves of that
 * path. The first test resolves field paths against an object and compares the kind and offset it
 * gets with addresses measured on that object. The second puts curves, evaluator, script playable
 * and output together into a graph, evaluates it twice and reads what PrepareFrame saw from the
 * shared g_Seen list. The describe blocks at the end register the fields under the names that the
 * curve paths use, so a renamed field has to change in both places.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/Playables/Playables.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Animation/Clips/AnimatedPropertyEvaluator.h"
#include "Runtime/Animation/Clips/CurveRecords.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"
#include "Runtime/Animation/Playables/ScriptFieldBinding.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

// Curves driving the fields of a script playable's behaviour, resolved through the scripting bridge
// the player installs, and written on the engine's graph before the behaviour's PrepareFrame.

using brenic::Ref;
namespace PP = PlimoEngine::Playables;

namespace ScriptFieldAnimationTests
{
// A struct inside the behaviour, so that a dotted path has to add the struct's own offset to that
// of its member. One member has a type that curves can drive and the other does not.
struct Range
{
    PLIMO_VALUE_TYPE(Range)
public:
    int32_t low;
    float high;
};

struct Seen
{
    float speed;
    bool visible;
};
// One snapshot for each PrepareFrame call, in call order. It outlives a test, so the test using it
// clears it at the start and at the end.
std::vector<Seen> g_Seen;

class AnimatedBehaviour : public PP::PlayableBehaviour
{
    PLIMO_CLASS(AnimatedBehaviour, PP::PlayableBehaviour)
public:
    // Copies the values at the time of the call; fields written only after PrepareFrame would show
    // up here as stale values.
    void PrepareFrame(PP::Playable, PP::FrameData) override { g_Seen.push_back({speed, visible}); }

    static float s_Gain;
    Ref<System::String> label;
    Range range;
    float speed;
    double precise;
    bool visible;
    int32_t count;
};
float AnimatedBehaviour::s_Gain;

// Two keys at 0 and 1 second joined by a straight line, so the value at time t is first + (last -
// first) * t: from 0 to 8, time 0.125 gives 1.
FloatCurve Curve(const char* attribute, float first, float last)
{
    FloatCurve curve;
    curve.attribute = attribute;
    curve.curve.AddKey(Keyframe<float>(0.0f, first));
    curve.curve.AddKey(Keyframe<float>(1.0f, last));
    curve.curve.MakeLinear();
    return curve;
}

int32_t Offset(size_t member)
{
    return static_cast<int32_t>(member);
}
} // namespace ScriptFieldAnimationTests

using namespace ScriptFieldAnimationTests;

TEST(ScriptFieldAnimation, PathsResolveToTheBridgesFieldsAndOffsets)
{
    const Ref<AnimatedBehaviour> behaviour = brenic::New<AnimatedBehaviour>();
    AnimatedBehaviour* object = behaviour.Get();
    // Offsets are measured from the start of the object, so the expected values follow the
    // compiler's layout, base class included.
    const char* base = reinterpret_cast<const char*>(object);
    struct PathCase
    {
        const char* path;
        bool binds;
        int32_t kind;
        int32_t offset;
    };
    // Float, double and bool fields bind, while integer and string fields do not. The empty
    // segment in "range..high" is skipped, giving the same field as "range.high".
    const PathCase cases[] = {
        {"speed", true, kScriptFieldFloat, Offset(reinterpret_cast<const char*>(&object->speed) - base)},
        {"precise", true, kScriptFieldDouble, Offset(reinterpret_cast<const char*>(&object->precise) - base)},
        {"visible", true, kScriptFieldBoolean, Offset(reinterpret_cast<const char*>(&object->visible) - base)},
        {"range.high", true, kScriptFieldFloat, Offset(reinterpret_cast<const char*>(&object->range.high) - base)},
        {"range..high", true, kScriptFieldFloat, Offset(reinterpret_cast<const char*>(&object->range.high) - base)},
        {"range.low", false, 0, 0},
        {"count", false, 0, 0},
        {"label", false, 0, 0},
        // Statics are no instance's fields.
        {"s_Gain", false, 0, 0},
        {"nothing", false, 0, 0},
    };
    for (const PathCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        ScriptFieldBinding binding;
        EXPECT_EQ(BindScriptFieldPath(c.path, object, binding), c.binds);
        // A path that does not bind promises nothing about the binding's contents, so kind and
        // offset are compared only on success.
        if (c.binds)
        {
            EXPECT_EQ(binding.typeKind, c.kind);
            EXPECT_EQ(binding.offset, c.offset);
        }
    }
}

TEST(ScriptFieldAnimation, ABehavioursFieldsAreWrittenBeforeItsPrepareFrame)
{
    g_Seen.clear();
    const Ref<AnimatedBehaviour> behaviour = brenic::New<AnimatedBehaviour>();
    dynamic_array<FloatCurve> curves(kMemAnimation);
    curves.push_back(Curve("speed", 0.0f, 8.0f));
    curves.push_back(Curve("visible", 0.0f, 0.004f));
    curves.push_back(Curve("range.high", 1.0f, 3.0f));
    curves.push_back(Curve("precise", -2.0f, 2.0f));
    curves.push_back(Curve("count", 0.0f, 5.0f));

    ::PlayableGraph* graph = ::PlayableGraph::Create();
    ::ScriptPlayableOutput* output = graph->CreateOutput<::ScriptPlayableOutput>("script");
    ::Playable* script = graph->CreatePlayable<::Playable>(kPlayableKindGeneric);
    script->SetScriptObject(behaviour.GetObject());
    AnimatedPropertyEvaluator* evaluator = AnimatedPropertyEvaluator::Create(&curves, behaviour.GetObject());
    ASSERT_NE(evaluator, nullptr);
    // Five curves go in and four bind: the one on the integer count is left out without making the
    // whole evaluator fail.
    EXPECT_EQ(evaluator->GetBoundCurveCount(), 4u);
    script->SetAnimatedPropertyEvaluator(evaluator);
    output->SetSourcePlayable(script);

    // 0.125: the bool curve is at 0.0005, inside the dead band; 0.5: at 0.002, outside it.
    graph->EvaluateNow(0.125);
    // The argument is a step and not a time: 0.125 + 0.375 puts the graph at 0.5, where speed is 8
    // * 0.5 = 4, range.high is 1 + 2 * 0.5 = 2 and precise is -2 + 4 * 0.5 = 0.
    graph->EvaluateNow(0.375);
    ASSERT_EQ(g_Seen.size(), 2u);
    EXPECT_FLOAT_EQ(g_Seen[0].speed, 1.0f);
    EXPECT_FALSE(g_Seen[0].visible);
    EXPECT_FLOAT_EQ(g_Seen[1].speed, 4.0f);
    EXPECT_TRUE(g_Seen[1].visible);
    EXPECT_FLOAT_EQ(behaviour->range.high, 2.0f);
    EXPECT_DOUBLE_EQ(behaviour->precise, 0.0);
    // No curve names low, so zero here also shows that writing its neighbour high left it
    // untouched.
    EXPECT_EQ(behaviour->range.low, 0);
    EXPECT_EQ(behaviour->count, 0);
    ::PlayableGraph::Destroy(graph);
    g_Seen.clear();
}

PLIMO_DESCRIBE_VALUE_TYPE(ScriptFieldAnimationTests::Range, kBindingTestImage, "BindingTests", "AnimatedRange")
{
    d.Field("low", &ScriptFieldAnimationTests::Range::low, brenic::kFieldPublic);
    d.Field("high", &ScriptFieldAnimationTests::Range::high, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(ScriptFieldAnimationTests::AnimatedBehaviour, kBindingTestImage, "BindingTests", "AnimatedBehaviour")
{
    using ScriptFieldAnimationTests::AnimatedBehaviour;
    // The static is described too, so the path test shows it being refused as a static and not
    // merely as an unknown name.
    d.StaticField("s_Gain", &AnimatedBehaviour::s_Gain);
    d.Field("label", &AnimatedBehaviour::label, brenic::kFieldPublic);
    d.Field("range", &AnimatedBehaviour::range, brenic::kFieldPublic);
    d.Field("speed", &AnimatedBehaviour::speed, brenic::kFieldPublic);
    d.Field("precise", &AnimatedBehaviour::precise, brenic::kFieldPublic);
    d.Field("visible", &AnimatedBehaviour::visible, brenic::kFieldPublic);
    d.Field("count", &AnimatedBehaviour::count, brenic::kFieldPublic);
    d.Method("PrepareFrame", &AnimatedBehaviour::PrepareFrame);
}
