/*
 * Runs the scripting side of animation against hand-made class tables instead of a managed
 * runtime. FakeHooks answers questions about classes, parents and fields from the static
 * ScriptClass records, and the fixture installs it before each test and puts the earlier hooks
 * back afterwards. The tests climb in layers: class lookups, then a path resolved to a kind and
 * offset, then one value written at that offset, then whole curves, then a playable graph that
 * runs them before a script callback. Expected values follow from the offsets in the tables, so
 * moving a field means changing the checks that read it.
 */
#include "Runtime/Animation/Clips/AnimatedPropertyEvaluator.h"
#include "Runtime/Animation/Clips/CurveRecords.h"
#include "Runtime/Animation/Playables/Playable.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Playables/PlayableOutput.h"
#include "Runtime/Animation/Playables/ScriptCallbacks.h"
#include "Runtime/Animation/Playables/ScriptFieldBinding.h"
#include "Runtime/Animation/Scripting/AnimationScriptingClasses.h"
#include "Runtime/Animation/Scripting/AnimationScriptingHooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// What animation asks of scripting, against stand-in classes whose fields sit at chosen offsets: the
// class cache's lookups, field paths, the curves that write fields, and the playable that runs them.

namespace
{
// Holds only the fields a class declares itself; inherited ones are reached through parent.
// Offsets count from the start of the object, so the first field after the two header words sits
// at 16.
struct ScriptClass
{
    const ScriptClass* parent;
    std::vector<AnimationScriptField> fields;
};

// Laid out as managed objects are: two header words, the class in the second.
struct ScriptObject
{
    void* dispatch;
    const ScriptClass* klass;
    // With 8-byte pointers this starts at offset 16 and ends at 64, which leaves room for the last
    // field of g_Script, a float at 56. A field placed further out needs a larger payload.
    unsigned char payload[48];
};

// The null parent is what ends a walk up the classes.
ScriptClass g_Root{nullptr, {}};
// The core classes whose fields scripts never animate.
ScriptClass g_ScriptableObject{&g_Root, {{"m_CachedPtr", 16, 0x18, nullptr}}};
// This field has the same offset and type as "speed" in g_BaseScript, so only the class that
// declares it can tell the two apart.
ScriptClass g_PlayableBehaviour{&g_Root, {{"m_Weight", 16, 0x0c, nullptr}}};
// A value type: a float reported at 20, as if boxed.
ScriptClass g_Limits{&g_Root, {{"count", 16, 0x08, nullptr}, {"high", 20, 0x0c, nullptr}}};
ScriptClass g_BaseScript{&g_PlayableBehaviour, {{"speed", 16, 0x0c, nullptr}, {"shared", 20, 0x0c, nullptr}}};
// "limits" fills 32 to 39 with its two four-byte members, which puts "visible" at 40 right behind
// it. "shared" is declared here at 56 and in the base at 20, so a lookup that searched the base
// first would give itself away by the offset.
ScriptClass g_Script{&g_BaseScript,
                     {{"label", 24, 0x0e, nullptr},
                      {"limits", 32, 0x11, &g_Limits},
                      {"visible", 40, 0x02, nullptr},
                      {"total", 44, 0x08, nullptr},
                      {"precise", 48, 0x0d, nullptr},
                      {"shared", 56, 0x0c, nullptr}}};

struct Lookup
{
    std::string name;
    bool required;
};
// The hook lambdas capture nothing, so whatever they record or are told lives in globals.
std::vector<Lookup> g_Lookups;
// Bare class names, without namespace, that findClass reports as not found.
std::vector<std::string> g_Missing;
// SetUp leaves the registered pair and the count alone: the registration may have come from an
// earlier test in the process, and clearing them would lose the only record of it.
void (*g_RegisteredFill)() = nullptr;
void (*g_RegisteredClear)() = nullptr;
int g_Registrations = 0;

// Classes travel through the hooks as void* to a ScriptClass and objects as void* to a
// ScriptObject. The const_casts only fit the hooks' signatures; nothing here writes through the
// pointers.
AnimationScriptingHooks FakeHooks()
{
    AnimationScriptingHooks hooks;
    hooks.findClass = [](const char* assembly, const char* namespaze, const char* name, bool required) -> void*
    {
        EXPECT_STREQ(assembly, "PlimoEngine.dll");
        g_Lookups.push_back({std::string(namespaze) + "." + name, required});
        for (const std::string& missing : g_Missing)
            if (missing == name)
                return nullptr;
        return &g_Lookups; // any non-null class
    };
    hooks.registerInitAndCleanup = [](void (*fill)(), void (*clear)())
    {
        g_RegisteredFill = fill;
        g_RegisteredClear = clear;
        ++g_Registrations;
    };
    hooks.coreClass = [](AnimationCoreClass which) -> void*
    {
        if (which == kAnimationCorePlayableBehaviour)
            return &g_PlayableBehaviour;
        return which == kAnimationCoreScriptableObject ? &g_ScriptableObject : nullptr;
    };
    hooks.classOf = [](void* object) -> void*
    { return const_cast<ScriptClass*>(static_cast<ScriptObject*>(object)->klass); };
    hooks.parentOf = [](void* klass) -> void*
    { return const_cast<ScriptClass*>(static_cast<ScriptClass*>(klass)->parent); };
    // Callers list a class's fields by counting the index up from 0; false marks the end of the
    // list and leaves out untouched.
    hooks.declaredField = [](void* klass, int32_t index, AnimationScriptField& out)
    {
        const std::vector<AnimationScriptField>& fields = static_cast<ScriptClass*>(klass)->fields;
        // The sign is tested before the cast, since a negative index would turn into a huge
        // size_t.
        if (index < 0 || static_cast<size_t>(index) >= fields.size())
            return false;
        out = fields[static_cast<size_t>(index)];
        return true;
    };
    return hooks;
}

class AnimationScripting : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = GetAnimationScriptingHooks();
        SetAnimationScriptingHooks(FakeHooks());
        // Cleared once the fakes are in, so that no class found through the previous hooks is
        // still cached when the test starts.
        ClearAnimationScriptingClasses();
        g_Lookups.clear();
        g_Missing.clear();
        // A field that nothing writes therefore reads as zero. The class pointer lies inside the
        // cleared bytes and has to be set afterwards.
        std::memset(&m_Object, 0, sizeof m_Object);
        m_Object.klass = &g_Script;
    }
    void TearDown() override
    {
        // Empties the cache before the real hooks return, or pointers handed out by the fakes
        // would stay in it.
        ClearAnimationScriptingClasses();
        SetAnimationScriptingHooks(m_Saved);
    }
    // The offset counts from the start of the object, header included, like the offsets in the
    // class tables. Copying the bytes avoids reading the payload through a pointer of another
    // type.
    template <typename T>
    T Read(int32_t offset) const
    {
        T value;
        std::memcpy(&value, reinterpret_cast<const char*>(&m_Object) + offset, sizeof value);
        return value;
    }

    AnimationScriptingHooks m_Saved;
    ScriptObject m_Object;
};

// Keys are (time, value) pairs. Linear tangents make the values between them easy to work out:
// keys (0, 0) and (1, 10) give 5 at 0.5.
FloatCurve MakeCurve(const char* attribute, std::vector<std::pair<float, float>> keys)
{
    FloatCurve curve;
    curve.attribute = attribute;
    for (const auto& [time, value] : keys)
        curve.curve.AddKey(Keyframe<float>(time, value));
    curve.curve.MakeLinear();
    return curve;
}

TEST_F(AnimationScripting, TheClassCacheLooksUpOnceUntilScriptingIsTornDown)
{
    // One required and one optional class, to show that either may be missing without the whole
    // request failing.
    g_Missing = {"StateMachineBehaviour", "Animator"};
    const int registrationsBefore = g_Registrations;
    AnimationScriptingClasses* classes = GetAnimationScriptingClasses();
    ASSERT_NE(classes, nullptr);

    // Compared entry by entry, so the order of the lookups counts as well as the names and the
    // required flags.
    const std::vector<Lookup> expected = {
        {"PlimoEngine.AnimationEvent", true},
        {"PlimoEngine.Animations.AnimationClipPlayable", true},
        {"PlimoEngine.Animations.AnimationLayerMixerPlayable", true},
        {"PlimoEngine.Animations.AnimationMixerPlayable", true},
        {"PlimoEngine.Animations.AnimationOffsetPlayable", true},
        {"PlimoEngine.Animations.AnimationPlayableOutput", true},
        {"PlimoEngine.Animations.AnimatorControllerPlayable", true},
        {"PlimoEngine.AnimationState", false},
        {"PlimoEngine.Animator", false},
        {"PlimoEngine.AnimatorClipInfo", false},
        {"PlimoEngine.AnimatorControllerParameter", false},
        {"PlimoEngine.AnimatorStateInfo", true},
        {"PlimoEngine.AnimatorTransitionInfo", true},
        {"PlimoEngine.HumanBone", true},
        {"PlimoEngine.SharedBetweenAnimatorsAttribute", true},
        {"PlimoEngine.SkeletonBone", true},
        {"PlimoEngine.StateMachineBehaviour", true},
    };
    ASSERT_EQ(g_Lookups.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(g_Lookups[i].name, expected[i].name) << i;
        EXPECT_EQ(g_Lookups[i].required, expected[i].required) << expected[i].name;
    }
    // What was missing is null; the rest is filled.
    EXPECT_EQ(classes->stateMachineBehaviour, nullptr);
    EXPECT_EQ(classes->animator, nullptr);
    EXPECT_NE(classes->animationEvent, nullptr);
    EXPECT_NE(classes->skeletonBone, nullptr);

    // The second call looks nothing up.
    g_Lookups.clear();
    EXPECT_EQ(GetAnimationScriptingClasses(), classes);
    EXPECT_TRUE(g_Lookups.empty());

    // The pair joined the scripting lists once, whatever the process did before this test; a clean-up
    // and the next start refill it.
    EXPECT_LE(g_Registrations - registrationsBefore, 1);
    // These two are asserted because the pointers are called just below.
    ASSERT_EQ(g_RegisteredFill, &FillAnimationScriptingClasses);
    ASSERT_EQ(g_RegisteredClear, &ClearAnimationScriptingClasses);
    g_RegisteredClear();
    g_Missing.clear();
    g_RegisteredFill();
    // The list was emptied before the clean-up, so this count comes from the refill alone.
    EXPECT_EQ(g_Lookups.size(), expected.size());
    EXPECT_NE(GetAnimationScriptingClasses()->stateMachineBehaviour, nullptr);
    // After a clean-up alone, the next request fills it again.
    g_RegisteredClear();
    g_Lookups.clear();
    ASSERT_NE(GetAnimationScriptingClasses(), nullptr);
    EXPECT_EQ(g_Lookups.size(), expected.size());
    EXPECT_LE(g_Registrations - registrationsBefore, 1);
}

TEST_F(AnimationScripting, FieldPathsResolveBelowTheCoreBases)
{
    struct PathCase
    {
        const char* path;
        bool binds;
        int32_t kind;
        int32_t offset;
    };
    // Empty parts between dots are skipped, but a path made only of them names nothing. The
    // refused rows cover a member or field of a kind no curve can write, a path that stops at a
    // value type, one that goes on below a float, a field of a core base, and a mere prefix of a
    // name.
    const PathCase cases[] = {
        {"visible", true, kScriptFieldBoolean, 40},
        {"precise", true, kScriptFieldDouble, 48},
        // A base's field; the class's own wins over a base's of the same name.
        {"speed", true, kScriptFieldFloat, 16},
        {"shared", true, kScriptFieldFloat, 56},
        // The value type's float at 20 inside the field at 32: 32 + 20 - 16.
        {"limits.high", true, kScriptFieldFloat, 36},
        {"limits..high", true, kScriptFieldFloat, 36},
        {".limits.high.", true, kScriptFieldFloat, 36},
        {"limits.count", false, 0, 0},
        {"total", false, 0, 0},
        {"label", false, 0, 0},
        {"limits", false, 0, 0},
        {"m_Weight", false, 0, 0},
        {"speed.x", false, 0, 0},
        {"missing", false, 0, 0},
        {"", false, 0, 0},
        {"..", false, 0, 0},
        {"visib", false, 0, 0},
    };
    for (const PathCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        ScriptFieldBinding binding;
        // Values no case expects: if they are still there after a refused path, the binding was
        // not touched.
        binding.typeKind = 77;
        binding.offset = 99;
        EXPECT_EQ(BindScriptFieldPath(c.path, &m_Object, binding), c.binds);
        if (c.binds)
        {
            EXPECT_EQ(binding.typeKind, c.kind);
            EXPECT_EQ(binding.offset, c.offset);
        }
        else
        {
            EXPECT_EQ(binding.typeKind, 77);
            EXPECT_EQ(binding.offset, 99);
        }
    }
    ScriptFieldBinding none;
    EXPECT_FALSE(BindScriptFieldPath("visible", nullptr, none));

    // A nested value-type field at 24 whose float is reported at 20 lands at 28.
    ScriptClass holder{&g_PlayableBehaviour, {{"range", 24, 0x11, &g_Limits}}};
    // The object points at a local class from here on; SetUp sets the pointer anew for the next
    // test.
    m_Object.klass = &holder;
    ScriptFieldBinding nested;
    ASSERT_TRUE(BindScriptFieldPath("range.high", &m_Object, nested));
    EXPECT_EQ(nested.offset, 28);
    // Fields of a ScriptableObject base are never candidates either.
    ScriptClass asset{&g_ScriptableObject, {}};
    m_Object.klass = &asset;
    EXPECT_FALSE(BindScriptFieldPath("m_CachedPtr", &m_Object, nested));
}

TEST_F(AnimationScripting, WritesFollowTheFieldKind)
{
    struct WriteCase
    {
        int32_t kind;
        float value;
        unsigned char expected[8];
    };
    const double widened = 0.25;
    const float single = -1.5f;
    unsigned char doubleBytes[8];
    // The four bytes after the float stay zero, so comparing all eight also shows that a float
    // write does not spill past its own width.
    unsigned char floatBytes[8] = {};
    std::memcpy(doubleBytes, &widened, 8);
    std::memcpy(floatBytes, &single, 4);
    // A boolean becomes true only when the value's magnitude exceeds 0.001: -0.002 gives 1, while
    // 0.001 and -0.001 give 0. The last row has a kind that is not written at all, so the memory
    // stays zero.
    std::vector<WriteCase> cases = {
        {kScriptFieldBoolean, 0.5f, {1}},      {kScriptFieldBoolean, 0.0005f, {0}},
        {kScriptFieldBoolean, -0.002f, {1}},   {kScriptFieldBoolean, -0.001f, {0}},
        {kScriptFieldBoolean, 0.001f, {0}},    {0x08, 3.0f, {0}},
    };
    WriteCase asDouble{kScriptFieldDouble, 0.25f, {}};
    std::memcpy(asDouble.expected, doubleBytes, 8);
    cases.push_back(asDouble);
    WriteCase asFloat{kScriptFieldFloat, -1.5f, {}};
    std::memcpy(asFloat.expected, floatBytes, 8);
    cases.push_back(asFloat);
    for (const WriteCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value " << c.value);
        unsigned char memory[24];
        std::memset(memory, 0, sizeof memory);
        memory[8] = 0xee; // a boolean is one byte: the next stays
        // Starts as neither 0 nor 1, so a false value has to be written too and cannot pass by
        // leaving the byte alone.
        if (c.kind == kScriptFieldBoolean)
            memory[0] = 0x55;
        WriteScriptFieldValue(ScriptFieldBinding{c.kind, 0}, memory, c.value);
        const size_t width = c.kind == kScriptFieldBoolean ? 1 : 8;
        EXPECT_EQ(std::memcmp(memory, c.expected, width), 0);
        EXPECT_EQ(memory[8], 0xee);
    }
    ScriptFieldBinding cleared{kScriptFieldFloat, 12};
    cleared.Clear();
    EXPECT_EQ(cleared.offset, 0);
    ScriptFieldBinding copy;
    copy.Copy(ScriptFieldBinding{kScriptFieldDouble, 48});
    EXPECT_EQ(copy.offset, 48);
    EXPECT_EQ(copy.typeKind, kScriptFieldDouble);
}

TEST_F(AnimationScripting, TheEvaluatorWritesItsOwnCopiesOfTheCurves)
{
    // Without a curve list there is no evaluator, unlike a null object below, which still yields
    // one with no bound curves.
    EXPECT_EQ(AnimatedPropertyEvaluator::Create(nullptr, &m_Object), nullptr);

    dynamic_array<FloatCurve> curves(kMemAnimation);
    curves.push_back(MakeCurve("speed", {{0.0f, 0.0f}, {1.0f, 10.0f}}));
    curves.push_back(MakeCurve("label", {{0.0f, 1.0f}}));    // a reference: left out
    curves.push_back(MakeCurve("nothing", {{0.0f, 1.0f}}));  // no such field
    curves.push_back(MakeCurve("limits.high", {{5.0f, 7.0f}})); // one key: its value at any time
    // Flat at 0.0005 up to 1 and at 0.002 from 2 on, either side of the boolean threshold: the
    // sample at 0.5 reads false, the one at 2.5 true.
    curves.push_back(MakeCurve("visible", {{0.0f, 0.0005f}, {1.0f, 0.0005f}, {2.0f, 0.002f}, {3.0f, 0.002f}}));
    curves.push_back(MakeCurve("precise", {{0.0f, -1.0f}, {2.0f, 1.0f}}));

    // For a null object nothing binds, and nothing is written.
    AnimatedPropertyEvaluator* unbound = AnimatedPropertyEvaluator::Create(&curves, nullptr);
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(unbound->GetBoundCurveCount(), 0u);
    // A copy of the whole object, header included, so a stray write at any offset shows up.
    const ScriptObject before = m_Object;
    unbound->Evaluate(&m_Object, 0.5f);
    EXPECT_EQ(std::memcmp(&before, &m_Object, sizeof m_Object), 0);
    AnimatedPropertyEvaluator::Destroy(unbound);

    AnimatedPropertyEvaluator* evaluator = AnimatedPropertyEvaluator::Create(&curves, &m_Object);
    ASSERT_NE(evaluator, nullptr);
    // "speed", "limits.high", "visible" and "precise"; the other two curves are dropped without
    // failing the creation.
    EXPECT_EQ(evaluator->GetBoundCurveCount(), 4u);
    // The source may change or go: the evaluator holds copies.
    curves.clear();

    // A null target is accepted and has no effect.
    evaluator->Evaluate(nullptr, 0.5f);
    evaluator->Evaluate(&m_Object, 0.5f);
    EXPECT_NEAR(Read<float>(16), 5.0f, 1e-4f);
    EXPECT_EQ(Read<float>(36), 7.0f);
    EXPECT_EQ(Read<unsigned char>(40), 0);
    // The curve rises from -1 to 1 over two seconds, so 0.5 gives -1 + 0.5 = -0.5.
    EXPECT_NEAR(Read<double>(48), -0.5, 1e-6);
    // The eight bytes of "label", whose curve was left out.
    EXPECT_EQ(Read<uint64_t>(24), 0u);

    // Past the last key of "speed" at 1, where the curve holds its final value of 10.
    evaluator->Evaluate(&m_Object, 2.5f);
    EXPECT_EQ(Read<float>(36), 7.0f);
    EXPECT_EQ(Read<unsigned char>(40), 1);
    EXPECT_NEAR(Read<float>(16), 10.0f, 1e-4f);
    AnimatedPropertyEvaluator::Destroy(evaluator);
    AnimatedPropertyEvaluator::Destroy(nullptr);
}

// A script playable writes its animated fields at its local time before its PrepareFrame runs, and only
// once its class was looked up.
TEST_F(AnimationScripting, APlayableWritesItsFieldsBeforePrepareFrame)
{
    // Static so that the captureless invoke hook can reach them. They are assigned again below
    // because a static's initializer runs only once, even if the test is repeated in one process.
    static float s_SpeedSeen = -1.0f;
    static int s_Prepared = 0;
    s_SpeedSeen = -1.0f;
    s_Prepared = 0;
    const PlayableScriptingHooks savedPlayable = GetPlayableScriptingHooks();
    PlayableScriptingHooks hooks;
    hooks.classOf = [](void* object) -> void*
    { return const_cast<ScriptClass*>(static_cast<ScriptObject*>(object)->klass); };
    hooks.parentOf = [](void* klass) -> void*
    { return const_cast<ScriptClass*>(static_cast<ScriptClass*>(klass)->parent); };
    hooks.isGeneric = [](void*) { return false; };
    hooks.behaviourClass = []() -> void* { return &g_PlayableBehaviour; };
    static int s_Method;
    // No other callback is found, so the count in invoke is of PrepareFrame calls alone.
    hooks.findMethodBelow = [](void*, const char* name, void*) -> void*
    { return std::strcmp(name, "PrepareFrame") == 0 ? &s_Method : nullptr; };
    hooks.invoke = [](void*, void* object, PlayableHandle*, ScriptFrameData*, void*)
    {
        std::memcpy(&s_SpeedSeen, static_cast<char*>(object) + 16, sizeof s_SpeedSeen);
        ++s_Prepared;
    };
    SetPlayableScriptingHooks(hooks);
    // Drops callbacks looked up through earlier hooks, which would otherwise answer in place of
    // the ones just installed.
    GetScriptCallbackCache().Reset();

    dynamic_array<FloatCurve> curves(kMemAnimation);
    curves.push_back(MakeCurve("speed", {{0.0f, 0.0f}, {1.0f, 10.0f}}));
    PlayableGraph* graph = PlayableGraph::Create();
    ScriptPlayableOutput* output = graph->CreateOutput<ScriptPlayableOutput>("out");
    Playable* playable = graph->CreatePlayable<Playable>(kPlayableKindGeneric);
    playable->SetScriptObject(&m_Object);
    // The playable takes over the evaluator, so the test never destroys it itself.
    playable->SetAnimatedPropertyEvaluator(AnimatedPropertyEvaluator::Create(&curves, &m_Object));
    output->SetSourcePlayable(playable);

    // The script sees the field at the time the frame advanced the playable to.
    graph->EvaluateNow(0.25);
    EXPECT_EQ(s_Prepared, 1);
    EXPECT_NEAR(s_SpeedSeen, 2.5f, 1e-4f);
    // Local time adds up over the evaluations: 0.25 + 0.25 = 0.5, where the curve gives 5.
    graph->EvaluateNow(0.25);
    EXPECT_EQ(s_Prepared, 2);
    EXPECT_NEAR(s_SpeedSeen, 5.0f, 1e-4f);
    EXPECT_NEAR(Read<float>(16), 5.0f, 1e-4f);

    // A replaced evaluator is destroyed (the sanitizer would see it leak otherwise).
    playable->SetAnimatedPropertyEvaluator(AnimatedPropertyEvaluator::Create(&curves, &m_Object));
    // The graph goes while this test's hooks and object are still in place. Then the cache is
    // emptied, so nothing found through the fakes outlives them, and the saved hooks return; the
    // fixture only restores the other set.
    PlayableGraph::Destroy(graph);
    GetScriptCallbackCache().Reset();
    SetPlayableScriptingHooks(savedPlayable);
}
} // namespace
