/*
 * Builds clips in memory, writes them through the serialization back ends and reads them back, and
 * checks ranges, motion queries, user messages and compression on the way. Small layout structs
 * write data as versions 4 and 5 of a clip and versions 1 and 2 of a muscle constant, so the
 * upgrade steps of the reader can be tested without stored files. Clips are compared by the bytes
 * they write. The message log and the hook's call list are static and shared, so the test that
 * uses them clears them first.
 */
#include "Runtime/Animation/Clips/AnimationClipTransfer.h"
#include "Runtime/Animation/Tests/ClipTestSupport.h"
#include "Runtime/Animation/Tests/KinevraTestRecords.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace kinevra;
using namespace clip_test;

// Stands in for an animator on the other side of a clip's user list and notes what the clip tells it.
class ClipUserRecorder : public Object
{
    PLIMO_DECLARE_OBJECT_CLASS(ClipUserRecorder, Object)
public:
    // The link list is given its owner, and once a clip is linked to it the clip's messages reach
    // this object.
    ClipUserRecorder(MemLabelIdentifier label, ObjectCreationMode mode) : Object(label, mode), users(this) {}
    static void InitializeClass();
    ObjectLinkList users;
    // Shared by all recorders, because the message callbacks capture nothing. It isn't cleared on
    // its own, so a test empties it before it starts to listen.
    static inline std::vector<std::string> heard;
};

PLIMO_REGISTER_CLASS(ClipUserRecorder, 900701, .initializer = &ClipUserRecorder::InitializeClass);

// Callbacks are registered for the class and not for one object. They ignore the receiver and
// append a word, so the list shows the order of the messages but not who got them.
void ClipUserRecorder::InitializeClass()
{
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnDidModifyMotion,
                                              [](Object*, int, MessageData&) { heard.push_back("modify"); });
    GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnDidDeleteMotion,
                                              [](Object*, int, MessageData&) { heard.push_back("delete"); });
}

namespace
{
// The caller owns the clip and must pass it to Object::DestroyAndFree.
AnimationClip* NewClip(const char* name = "Walk")
{
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
    clip->SetName(name);
    return clip;
}

void AddPositionCurve(AnimationClip& clip, const char* path, float first, float last)
{
    Vector3Curve curve;
    curve.path = path;
    // Only the key times matter to the range tests; the values just have to differ, so that a lost
    // or swapped key shows up in a comparison.
    curve.curve.AddKey(Keyframe<Vector3f>(first, Vector3f(0, 0, 0)));
    curve.curve.AddKey(Keyframe<Vector3f>(last, Vector3f(1, 2, 3)));
    clip.m_PositionCurves.push_back(curve);
}

void AddRotationCurve(AnimationClip& clip, const char* path, std::initializer_list<float> times)
{
    QuaternionCurve curve;
    curve.path = path;
    for (float time : times)
        curve.curve.AddKey(Keyframe<Quaternionf>(time, Quaternionf(0, 0, 0, 1)));
    clip.m_RotationCurves.push_back(curve);
}

AnimationEvent MakeClipEvent(float time, const char* function)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = function;
    event.floatParameter = 0.5f;
    event.intParameter = 3;
    return event;
}

// A muscle clip with one streamed curve, one dense curve and one constant.
ClipMuscleConstant* AttachMuscleClip(AnimationClip& clip, float start, float stop)
{
    // One streamed, one dense and one constant curve make three values, numbered 0, 1 and 2, so an
    // index of 3 is the first one out of range. The stream is closed by a frame at infinite time.
    ClipMuscleConstant* constant = CreateClipMuscleConstant(clip.GetAllocator());
    constant->m_Clip.Set(MakeClip(clip.GetAllocator(), 1,
                                  {{0.0f, {{0, {0, 0, 1, 0}}}}, {__builtin_inff(), {{0, {0, 0, 0, 0}}}}}, 1,
                                  2, 30, 0, {1, 2}, {4}));
    constant->m_StartTime = start;
    constant->m_StopTime = stop;
    constant->m_LoopTime = true;
    // A vector of length 5, which keeps the expected speed a round number.
    constant->m_AverageSpeed = float3(3, 0, 4);
    constant->m_AverageAngularSpeed = 2;
    // Index 7 alone doesn't make the clip human; the motion query test sets index 14 for that.
    constant->m_IndexArray[7] = 0;
    clip.SetMuscleClip(constant, 4096);
    return constant;
}

// Every field of two clips, compared through the bytes the streamed writer makes of them.
void ExpectSameClip(AnimationClip& a, AnimationClip& b, const char* how)
{
    SCOPED_TRACE(how);
    const dynamic_array<uint8_t> first = WriteObject(a);
    const dynamic_array<uint8_t> second = WriteObject(b);
    // Leaves this helper when the sizes differ, so memcmp can't run past the shorter buffer. The
    // calling test goes on.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size()), 0);
}

// Puts at least one entry into the curve lists other than the object reference curves, and adds
// events, a binding and a muscle clip, so a field lost by a back end changes the bytes. The caller
// owns the result.
AnimationClip* MakeFullClip()
{
    AnimationClip* clip = NewClip("Walk");
    AddRotationCurve(*clip, "Hips/Spine", {0, 0.5f, 1});
    AddPositionCurve(*clip, "Hips", 0, 1);
    Vector3Curve euler;
    euler.path = "Hips/Head";
    euler.curve.AddKey(Keyframe<Vector3f>(0.25f, Vector3f(0, 90, 0)));
    clip->m_EulerCurves.push_back(euler);
    clip->m_ScaleCurves.push_back(euler);
    FloatCurve weight;
    weight.attribute = "m_Weight";
    weight.path = "Hips";
    // No class is registered under this ID, so the curve refers to a placeholder type that must
    // keep the number through a round trip.
    weight.classID = GetTypeRegistry().FindOrCreateUnregisteredType(12345);
    weight.curve.AddKey(Keyframe<float>(0, 1));
    clip->m_FloatCurves.push_back(weight);
    // The second float curve has no class at all, which is stored as -1 and has to come back as
    // null and not as a placeholder.
    weight.classID = nullptr;
    clip->m_FloatCurves.push_back(weight);
    clip->m_Events.push_back(MakeClipEvent(0.25f, "OnFootstep"));
    clip->m_Events.push_back(MakeClipEvent(0.75f, "OnFootstep"));
    GenericBinding binding;
    binding.path = 1234;
    binding.attribute = 1;
    binding.typeID = 4;
    clip->m_ClipBindingConstant.genericBindings.push_back(binding);
    clip->m_WrapMode = 2;
    clip->m_SampleRate = 30;
    AttachMuscleClip(*clip, 0, 1);
    return clip;
}

class RecordIDs final : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t id, uint32_t) override
    {
        ids.push_back(id);
        // Returning the ID unchanged lets the remap visit the references without altering the
        // clip.
        return id;
    }
    std::vector<int32_t> ids;
};

struct HookCalls
{
    // Static because the hook is a plain function pointer and has no object to store its calls in.
    static inline std::vector<AnimationClip*> clips;
    static void Record(AnimationClip* clip, ClipLegacyStateList&) { clips.push_back(clip); }
};

// A version-4 clip with float curves and generic bindings of version 1.
struct Version4BindingLayout
{
    static const char* GetTypeString() { return "GenericBinding"; }
    // The defaults are the values the test expects after the upgrade, such as path 7 and class ID
    // 12345.
    uint32_t path = 7;
    uint32_t attribute = 8;
    PPtr<Object> script;
    int32_t classID = 12345;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(path);
        TRANSFER(attribute);
        TRANSFER(script);
        // The field is an integer but is described under another type name, so the plain TRANSFER
        // macro, which derives the type from the member, won't do here.
        transfer.TransferWithTypeString(classID, "classID", "Type*");
        TRANSFER(customType);
        TRANSFER(isPPtrCurve);
        // Pads after the two single bytes, so the next binding in the list starts on an aligned
        // position.
        transfer.Align();
    }
};
struct Version4BindingsLayout
{
    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    std::vector<Version4BindingLayout> genericBindings = std::vector<Version4BindingLayout>(2);
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The entries are copied into a local list and never copied back, so this layout can write
        // data and describe itself but can't be used for reading.
        dynamic_array<Version4BindingLayout> list(kMemTempAlloc);
        for (const auto& b : genericBindings)
            list.push_back(b);
        transfer.Transfer(list, "genericBindings");
        transfer.Align();
    }
};
struct Version4ClipLayout
{
    static const char* GetTypeString() { return "AnimationClip"; }
    core::string m_Name{kMemTempAlloc};
    dynamic_array<FloatCurve> m_FloatCurves{kMemTempAlloc};
    Version4BindingsLayout m_ClipBindingConstant;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version goes into the type tree, and the reader picks its upgrade steps by it. The
        // order and the names of the fields below are part of the layout.
        transfer.SetVersion(4);
        TRANSFER(m_Name);
        transfer.Transfer(m_FloatCurves, "m_FloatCurves", kMetaHideInEditor);
        transfer.Align();
        TRANSFER(m_ClipBindingConstant);
    }
};

// A muscle constant of an older version: the loop flags and an index array of that version's length.
struct OldMuscleConstantLayout
{
    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    // A member and not a constant, so one struct can stand for version 1 and version 2.
    int version = 1;
    int32_t indices[kHumanBindingCount];
    uint32_t indexCount = kHumanBindingCount;
    bool m_LoopBlend = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        dynamic_array<int32_t> list(kMemTempAlloc);
        // The caller must fill the first indexCount entries beforehand, since the array has no
        // initial values, and indexCount must not exceed kHumanBindingCount.
        list.assign(indices, indices + indexCount);
        transfer.TransferWithTypeString(list, "m_IndexArray", "staticvector");
        TRANSFER(m_LoopBlend);
        transfer.Align();
    }
};

// A version-5 clip as older files store it: the animation type in place of the legacy flag.
struct Version5ClipLayout
{
    static const char* GetTypeString() { return "AnimationClip"; }
    core::string m_Name{kMemTempAlloc};
    bool hasType = false;
    int32_t m_AnimationType = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(5);
        TRANSFER(m_Name);
        // When hasType is false the field is missing from the data and from the type tree, which
        // is a different case from a stored 0.
        if (hasType)
            TRANSFER(m_AnimationType);
    }
};
} // namespace

TEST(AnimationClip, RangeCoversTheMuscleClipCurvesAndEvents)
{
    AnimationClip* clip = NewClip();
    // A clip without content falls back to the range 0 to 1.
    EXPECT_EQ(clip->GetRange(), std::make_pair(0.0f, 1.0f));

    AnimationClip* pptr = NewClip();
    PPtrCurve frames;
    // A single key would give a range of no length, so the end lies one sample later: at 60
    // samples per second that is 2 + 1/60.
    frames.curve.push_back(PPtrKeyframe{2.0f, PPtr<Object>()});
    pptr->m_PPtrCurves.push_back(frames);
    const std::pair<float, float> range = pptr->GetRange();
    EXPECT_FLOAT_EQ(range.first, 2.0f);
    EXPECT_FLOAT_EQ(range.second, 2.0f + 1.0f / 60);

    AnimationClip* muscle = NewClip();
    AttachMuscleClip(*muscle, 0.5f, 3);
    EXPECT_EQ(muscle->GetRange(), std::make_pair(0.5f, 3.0f));
    AddPositionCurve(*muscle, "Hips", 0.25f, 1);
    muscle->m_Events.push_back(MakeClipEvent(4, "OnWave"));
    // An event whose time is not a number must not disturb the range.
    muscle->m_Events.push_back(MakeClipEvent(__builtin_nanf(""), "Ignored"));
    EXPECT_EQ(muscle->GetRange(), std::make_pair(0.5f, 3.0f)) << "cached until the clip is loaded again";
    muscle->PostLoad(kPostLoadFromFile);
    // Loading drops the cached range. The new one joins the three sources: the start comes from
    // the curve at 0.25 and the end from the event at 4, both outside the muscle clip's 0.5 to 3.
    EXPECT_EQ(muscle->GetRange(), std::make_pair(0.25f, 4.0f));
    // A legacy clip is timed by its curves alone.
    muscle->m_Legacy = true;
    muscle->PostLoad(kPostLoadFromFile);
    // Events still count for a legacy clip, so the end stays at 4. With them gone it falls to the
    // last key at 1 and not to the muscle clip's 3.
    EXPECT_EQ(muscle->GetRange(), std::make_pair(0.25f, 4.0f));
    muscle->m_Events.clear();
    muscle->PostLoad(kPostLoadFromFile);
    EXPECT_EQ(muscle->GetRange(), std::make_pair(0.25f, 1.0f));

    for (AnimationClip* c : {clip, pptr, muscle})
        Object::DestroyAndFree(c);
}

TEST(AnimationClip, MotionQueriesReadTheMuscleClip)
{
    BuildHumanBindingNames();
    AnimationClip* clip = NewClip();
    EXPECT_EQ(clip->GetAverageDuration(), 0);
    EXPECT_EQ(clip->GetApparentSpeed(), 0);
    EXPECT_FALSE(clip->IsLooping());
    EXPECT_FALSE(clip->IsHumanMotion());
    // Without a muscle clip a body curve on the animator makes it human; a root curve does not.
    FloatCurve root;
    root.attribute = "RootT.x";
    root.classID = GetTypeRegistry().FindTypeByName("Animator");
    ASSERT_NE(root.classID, nullptr);
    clip->m_FloatCurves.push_back(root);
    EXPECT_FALSE(clip->IsHumanMotion());
    // A copy of the root curve with a body attribute, first on the wrong class. Changing only the
    // class afterwards shows that both the name and the animator class are required.
    FloatCurve spine = root;
    spine.attribute = "Spine Front-Back";
    spine.classID = GetTypeRegistry().FindTypeByName("Transform");
    clip->m_FloatCurves.push_back(spine);
    EXPECT_FALSE(clip->IsHumanMotion()) << "not on the animator";
    clip->m_FloatCurves.back().classID = root.classID;
    EXPECT_TRUE(clip->IsHumanMotion());

    // From here on the float curves no longer decide: the spine curve is still in the clip, yet
    // the answer turns false until the index array maps a body entry.
    ClipMuscleConstant* constant = AttachMuscleClip(*clip, 0.5f, 2);
    EXPECT_FALSE(clip->IsHumanMotion()) << "the index array decides";
    constant->m_IndexArray[14] = 0;
    EXPECT_TRUE(clip->IsHumanMotion());
    // The stop time less the start time: 2 - 0.5.
    EXPECT_FLOAT_EQ(clip->GetAverageDuration(), 1.5f);
    EXPECT_FLOAT_EQ(clip->GetAverageAngularSpeed(), 2);
    EXPECT_FLOAT_EQ(clip->GetAverageSpeed().z, 4);
    EXPECT_FLOAT_EQ(clip->GetApparentSpeed(), 10.0f); // 5 × (1 + 1²)
    EXPECT_TRUE(clip->IsLooping());
    // A clip lists itself as its only animation clip.
    dynamic_array<int32_t> clips(kMemTempAlloc);
    clip->GetAnimationClips(clips);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0], clip->GetInstanceID());
    // A size of 0 means no muscle clip.
    clip->SetMuscleClip(constant, 0);
    EXPECT_EQ(clip->GetMuscleClip(), nullptr);
    EXPECT_FALSE(clip->IsLooping());
    Object::DestroyAndFree(clip);
}

TEST(AnimationClip, UsersHearOfChangesAndDeletionWithOrWithoutTheLegacyHook)
{
    AnimationClip* clip = NewClip();
    ClipUserRecorder* user = static_cast<ClipUserRecorder*>(
        Object::CreateObjectOfType(ClipUserRecorder::GetClassTypeRecord(), 0, kMemBaseObject));
    // Links the recorder's list to the clip, which is what lets the clip find its users when it
    // changes.
    clip->LinkUsers(user->users);
    EXPECT_EQ(user->users.GetCount(), 1);
    ClipUserRecorder::heard.clear();
    // Without the legacy module.
    clip->PostLoad(kPostLoadFromFile);
    // Setting the name it already has sends nothing, so the two messages come from the load and
    // from the change to another name.
    clip->SetName("Walk");
    clip->SetName("Stroll");
    EXPECT_EQ(ClipUserRecorder::heard, (std::vector<std::string>{"modify", "modify"}));

    HookCalls::clips.clear();
    SetClipLegacyStateHook(&HookCalls::Record);
    // With a hook installed the load calls it with the clip, and the destruction calls it with
    // null. Users must get the same messages as without it.
    clip->PostLoad(kPostLoadFromFile);
    Object::DestroyAndFree(clip);
    // The hook is global, so it's removed here; otherwise clips of later tests would be recorded
    // too.
    SetClipLegacyStateHook(nullptr);
    ASSERT_EQ(HookCalls::clips.size(), 2u);
    EXPECT_NE(HookCalls::clips[0], nullptr);
    EXPECT_EQ(HookCalls::clips[1], nullptr);
    EXPECT_EQ(ClipUserRecorder::heard, (std::vector<std::string>{"modify", "modify", "modify", "delete"}));
    EXPECT_EQ(user->users.GetCount(), 0) << "the user list is cleared on destruction";
    Object::DestroyAndFree(user);
}

TEST(AnimationClip, NegativeKeyTimesAreReportedOncePerCompression)
{
    AnimationClip* clip = NewClip("Back");
    AddRotationCurve(*clip, "A", {-1, 1});
    AddRotationCurve(*clip, "B", {-2, 0});
    dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
    // Two curves have negative times, but one call logs one message. The second call must log
    // again, so the report is limited to each call and not to the clip's lifetime.
    for (int call = 0; call < 2; ++call)
    {
        LogCapture log;
        clip->CompressRotationCurves(compressed);
        const std::vector<LogCapture::Entry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message.find("Animation Clip Back contains negative time keys."), 0u);
        EXPECT_EQ(entries[0].instanceID, clip->GetInstanceID());
    }
    // Still two after the second call: the list is refilled and not appended to.
    ASSERT_EQ(compressed.size(), 2u);
    clip->DecompressRotationCurves(compressed);
    // The first key's negative time comes back as 0 while the distance between the keys is kept,
    // so -1 and 1 become 0 and 2.
    EXPECT_FLOAT_EQ(clip->m_RotationCurves[0].curve.GetKey(0).time, 0);
    EXPECT_FLOAT_EQ(clip->m_RotationCurves[0].curve.GetKey(1).time, 2);
    Object::DestroyAndFree(clip);
}

TEST(AnimationClip, EveryBackEndRoundTripsTheClip)
{
    AnimationClip* stored = MakeFullClip();
    dynamic_array<uint8_t> bytes = WriteObject(*stored);

    AnimationClip* native = NewClip("");
    ReadObject(*native, bytes);
    ExpectSameClip(*stored, *native, "native");
    ASSERT_NE(native->GetMuscleClip(), nullptr);
    // The set index survives, and its neighbour shows that unset entries come back as -1 and not
    // as 0, which would be a real curve.
    EXPECT_EQ(native->GetMuscleClip()->m_IndexArray[7], 0);
    EXPECT_EQ(native->GetMuscleClip()->m_IndexArray[8], -1);
    ASSERT_EQ(native->m_Events.size(), 2u);
    EXPECT_STREQ(native->m_Events[1].functionName.c_str(), "OnFootstep");
    // An ID no class has survives as its placeholder.
    ASSERT_NE(native->m_FloatCurves[0].classID, nullptr);
    EXPECT_EQ(native->m_FloatCurves[0].classID->persistentTypeID, 12345);
    EXPECT_EQ(native->m_FloatCurves[1].classID, nullptr) << "-1 stays no class";

    AnimationClip* byTree = NewClip("");
    dynamic_array<uint8_t> again = WriteObject(*stored);
    ReadObjectByTypeTree(*byTree, *stored, again);
    ExpectSameClip(*stored, *byTree, "type tree");

    // Built from the stored clip and used twice: to check the names, types and order of the
    // fields, and as the map for the byte swap further down.
    TypeTree tree(kMemTypeTree);
    BuildTypeTree(*stored, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "AnimationClip");
    const char* const kFields[][2] = {{"m_Name", "string"},
                                      {"m_Legacy", "bool"},
                                      {"m_Compressed", "bool"},
                                      {"m_UseHighQualityCurve", "bool"},
                                      {"m_RotationCurves", "vector"},
                                      {"m_CompressedRotationCurves", "vector"},
                                      {"m_EulerCurves", "vector"},
                                      {"m_PositionCurves", "vector"},
                                      {"m_ScaleCurves", "vector"},
                                      {"m_FloatCurves", "vector"},
                                      {"m_PPtrCurves", "vector"},
                                      {"m_SampleRate", "float"},
                                      {"m_WrapMode", "int"},
                                      {"m_Bounds", "AABB"},
                                      {"m_MuscleClipSize", "unsigned int"},
                                      {"m_MuscleClip", "ClipMuscleConstant"},
                                      {"m_ClipBindingConstant", "AnimationClipBindingConstant"},
                                      {"m_Events", "vector"}};
    TypeTreeIterator child = root.Children();
    for (const auto& field : kFields)
    {
        ASSERT_FALSE(child.IsNull());
        EXPECT_STREQ(child.Name(), field[0]);
        EXPECT_STREQ(child.Type(), field[1]);
        child = child.Next();
    }
    // No field may follow the listed ones, so an added field fails here until the table is
    // extended.
    EXPECT_TRUE(child.IsNull());

    dynamic_array<uint8_t> swapped = WriteObject(*stored);
    // Swaps the buffer in place, field by field as the tree describes it, which gives data as a
    // machine of the other byte order would store it.
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());
    AnimationClip* bigEndian = NewClip("");
    ReadObject<BlockReadTransferSwapped>(*bigEndian, swapped, kSwapEndianess);
    ExpectSameClip(*stored, *bigEndian, "swapped");

    // The remap visits float-curve scripts, PPtr keys then script, binding scripts, the mapping, events.
    stored->m_FloatCurves[0].script.SetInstanceID(11); // the second curve has none
    // The references are set only after the comparisons, because they change the bytes that the
    // stored clip writes. Every ID is different, so the recorded list shows the order of the
    // visits.
    PPtrCurve sprites;
    sprites.curve.push_back(PPtrKeyframe{0, PPtr<Object>(21)});
    sprites.curve.push_back(PPtrKeyframe{1, PPtr<Object>(22)});
    sprites.script.SetInstanceID(23);
    stored->m_PPtrCurves.push_back(sprites);
    stored->m_ClipBindingConstant.genericBindings[0].script.SetInstanceID(31);
    stored->m_ClipBindingConstant.pptrCurveMapping.push_back(PPtr<Object>(41));
    stored->m_Events[0].objectReferenceParameter.SetInstanceID(51);
    stored->m_Events[1].objectReferenceParameter.SetInstanceID(52);
    RecordIDs ids;
    ReferenceRemapTransfer remap(0, &ids, true);
    TransferObjectData(*stored, remap);
    // The 0 is the empty script of the second float curve: empty references are reported as well.
    EXPECT_EQ(ids.ids, (std::vector<int32_t>{11, 0, 21, 22, 23, 31, 41, 51, 52}));

    for (AnimationClip* clip : {stored, native, byTree, bigEndian})
        Object::DestroyAndFree(clip);
}

TEST(AnimationClip, CompressedRotationsTravelInTheirOwnList)
{
    AnimationClip* stored = NewClip("Packed");
    stored->m_Compressed = true;
    AddRotationCurve(*stored, "Hips", {0, 0.5f, 1.234f});
    AddRotationCurve(*stored, "Hips/Spine", {0, 1});

    dynamic_array<uint8_t> bytes = WriteObject(*stored);
    AnimationClip* read = NewClip("");
    ReadObject(*read, bytes);
    ASSERT_EQ(read->m_RotationCurves.size(), 2u);
    // Compression stores times in steps of a hundredth, so 1.234 comes back as 1.23.
    EXPECT_NEAR(read->m_RotationCurves[0].curve.GetKey(2).time, 1.23f, 1e-6f);
    EXPECT_STREQ(read->m_RotationCurves[1].path.c_str(), "Hips/Spine");

    // With the flag the compressed list is absent: reading leaves the rotations as they were.
    TypeTree tree(kMemTypeTree);
    {
        TypeTreeBuildTransfer build(tree, kDontTransferCompressedAnimationCurves);
        TransferObjectData(*stored, build);
    }
    bool found = false;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        found = found || std::strcmp(child.Name(), "m_CompressedRotationCurves") == 0;
    EXPECT_FALSE(found);
    // The same flag must be used for writing and for reading, because it removes a field from the
    // middle of the data.
    dynamic_array<uint8_t> flagged = WriteObject(*stored, kDontTransferCompressedAnimationCurves);
    EXPECT_LT(flagged.size(), bytes.size());
    ReadObject(*read, flagged, kDontTransferCompressedAnimationCurves);
    // The two curves are left over from the first read into this clip; the flagged data brings
    // none and must not clear them.
    EXPECT_EQ(read->m_RotationCurves.size(), 2u);

    // Uncompressed data drops whatever its compressed list holds.
    AnimationClip* plain = NewClip("Plain");
    AddRotationCurve(*plain, "Hips", {0, 1});
    dynamic_array<uint8_t> plainBytes = WriteObject(*plain);
    ReadObject(*read, plainBytes);
    EXPECT_FALSE(read->m_Compressed);
    // One curve and not two: an ordinary read replaces the rotations the clip held before.
    EXPECT_EQ(read->m_RotationCurves.size(), 1u);
    for (AnimationClip* clip : {stored, read, plain})
        Object::DestroyAndFree(clip);
}

TEST(AnimationClip, Version5DataTakesItsLegacyFlagFromTheAnimationType)
{
    // A missing type and type 1 both give a legacy clip; type 2 does not.
    const struct
    {
        bool hasType;
        int32_t type;
        bool legacy;
    } cases[] = {{false, 0, true}, {true, 1, true}, {true, 2, false}};
    for (const auto& c : cases)
    {
        Version5ClipLayout old;
        old.m_Name = "Old";
        old.hasType = c.hasType;
        old.m_AnimationType = c.type;
        TypeTree tree(kMemTypeTree);
        // Fills the tree along with the bytes. The reader needs that tree and not the current one,
        // since it matches the fields by the stored description.
        dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);
        AnimationClip* clip = NewClip("");
        ReadObjectByTypeTree(*clip, tree, bytes);
        EXPECT_EQ(clip->m_Legacy, c.legacy) << c.hasType << " " << c.type;
        EXPECT_STREQ(clip->GetName(), "Old");
        Object::DestroyAndFree(clip);
    }
}

TEST(AnimationClip, ADamagedMuscleClipIsDroppedWithOneError)
{
    struct Case
    {
        const char* what;
        void (*damage)(ClipMuscleConstant&);
    };
    // Each case breaks one rule of a clip with one streamed curve, three values and two dense
    // frames: a key for curve 9, an index equal to the value count, and five frames claimed over
    // samples for two.
    const Case cases[] = {
        {"curve past the count", [](ClipMuscleConstant& c) { c.m_Clip->m_StreamedClip.data[2] = 9; }},
        {"index past the values", [](ClipMuscleConstant& c) { c.m_IndexArray[20] = 3; }},
        {"dense frames missing", [](ClipMuscleConstant& c) { c.m_Clip->m_DenseClip.m_FrameCount = 5; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimationClip* stored = MakeFullClip();
        stored->SetName("Broken");
        // The getter gives a const view, so the cast allows the damage to be done in place before
        // the clip is written.
        c.damage(*const_cast<ClipMuscleConstant*>(stored->GetMuscleClip()));
        dynamic_array<uint8_t> bytes = WriteObject(*stored);
        AnimationClip* read = NewClip("");
        {
            // The capture has its own scope, so it covers the read and nothing after it.
            LogCapture log;
            ReadObject(*read, bytes);
            const std::vector<LogCapture::Entry> entries = log.Entries();
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].logType, kLogTypeError);
            EXPECT_NE(entries[0].message.find("Animation clip 'Broken'"), std::string::npos)
                << entries[0].message;
        }
        // Only the muscle clip is given up. The curves before it and the events after it must be
        // intact, which shows that the reader still found its place behind the damaged part.
        EXPECT_EQ(read->GetMuscleClip(), nullptr);
        EXPECT_EQ(read->m_PositionCurves.size(), 1u);
        EXPECT_EQ(read->m_Events.size(), 2u);
        Object::DestroyAndFree(stored);
        Object::DestroyAndFree(read);
    }

    // Cut anywhere, the data never reads past its end.
    AnimationClip* stored = MakeFullClip();
    dynamic_array<uint8_t> bytes = WriteObject(*stored);
    // Cuts the data every 37 bytes, beginning with an empty buffer, so the end falls inside many
    // different fields.
    for (size_t cut = 0; cut < bytes.size(); cut += 37)
    {
        dynamic_array<uint8_t> part(kMemTempAlloc);
        part.assign(bytes.begin(), bytes.begin() + cut);
        AnimationClip* read = NewClip("");
        LogCapture log;
        ReadObject(*read, part);
        // A cut behind the muscle clip may leave it in place, but then it has to pass the same
        // validation as an undamaged one.
        if (read->GetMuscleClip() != nullptr)
            EXPECT_TRUE(ValidateClipMuscleConstant(*read->GetMuscleClip()));
        Object::DestroyAndFree(read);
    }
    Object::DestroyAndFree(stored);
}

TEST(AnimationClip, Version4DataRenamesMotionCurvesAndBindingClassIDs)
{
    const TypeRecord* animator = GetTypeRegistry().FindTypeByName("Animator");
    ASSERT_NE(animator, nullptr);
    Version4ClipLayout old;
    old.m_Name = "Old";
    // The rename needs both a motion attribute and the animator class. The same attribute on a
    // transform, or another attribute on the animator, stays as it is.
    const struct
    {
        const char* attribute;
        const TypeRecord* type;
        const char* expected;
    } curves[] = {{"MotionQ.w", animator, "RootQ.w"},
                  {"MotionT.x", animator, "RootT.x"},
                  {"MotionQ.w", GetTypeRegistry().FindTypeByName("Transform"), "MotionQ.w"},
                  {"Other", animator, "Other"}};
    for (const auto& c : curves)
    {
        FloatCurve curve;
        curve.attribute = c.attribute;
        curve.classID = c.type;
        old.m_FloatCurves.push_back(curve);
    }
    // The first binding keeps the ID 12345 and the second has no class, so both kinds go through
    // the change from classID to typeID.
    old.m_ClipBindingConstant.genericBindings[1].classID = -1;
    TypeTree tree(kMemTypeTree);
    dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);
    AnimationClip* clip = NewClip("");
    ReadObjectByTypeTree(*clip, tree, bytes);
    ASSERT_EQ(clip->m_FloatCurves.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_STREQ(clip->m_FloatCurves[i].attribute.c_str(), curves[i].expected) << i;
    // Version 4 is older than 6 and 5: no animation type makes it legacy.
    EXPECT_TRUE(clip->m_Legacy);
    ASSERT_EQ(clip->m_ClipBindingConstant.genericBindings.size(), 2u);
    EXPECT_EQ(clip->m_ClipBindingConstant.genericBindings[0].typeID, 12345);
    EXPECT_EQ(clip->m_ClipBindingConstant.genericBindings[0].path, 7u);
    EXPECT_EQ(clip->m_ClipBindingConstant.genericBindings[1].typeID, -1);
    Object::DestroyAndFree(clip);
}

TEST(AnimationClip, OlderMuscleConstantsGainLoopTimeAndShiftTheirIndexArray)
{
    for (int version : {1, 2})
    {
        SCOPED_TRACE(version);
        OldMuscleConstantLayout old;
        old.version = version;
        old.indexCount = 158;
        // Each entry holds 1000 plus its old position, so a value read later tells which entry it
        // came from.
        for (uint32_t i = 0; i < 158; ++i)
            old.indices[i] = static_cast<int32_t>(1000 + i);
        TypeTree tree(kMemTypeTree);
        dynamic_array<uint8_t> bytes = WriteOldLayout(old, tree);
        memory::ChainedAllocator allocator(kMemAnimation);
        ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
        kinevra_test::ReadByStoredTree(tree, bytes.data(), bytes.size(), *constant, &allocator);
        // The stored data has only the blend flag. Version 1 data gains the loop time flag as
        // well, while version 2 data leaves it off.
        EXPECT_EQ(constant->m_LoopTime, version == 1);
        EXPECT_TRUE(constant->m_LoopBlend);
        for (uint32_t i = 0; i < 51; ++i)
            EXPECT_EQ(constant->m_IndexArray[i], static_cast<int32_t>(1000 + i)) << i;
        // The upgrade opens a gap of three entries at 51 and moves the rest up. Entry 54 therefore
        // holds 1051, while 51 to 53 hold 1048 to 1050, the same values as the three entries
        // before them.
        for (uint32_t i = 51; i < kHumanBindingCount; ++i)
            EXPECT_EQ(constant->m_IndexArray[i], static_cast<int32_t>(1000 + i - 3)) << i;
    }
}

TEST(AnimationClip, MuscleConstantLayoutsSurviveTheStreamedBackEnds)
{
    memory::ChainedAllocator allocator(kMemAnimation);
    ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
    // Frames at 0 and 1, a dense part of 3 frames by 2 curves, and no constants.
    constant->m_Clip.Set(MakeClip(allocator, 1, {{0.0f, {{0, {0, 0, 0, 1}}}}, {1.0f, {{0, {0, 0, 0, 2}}}}}, 2,
                                  3, 10, 0, {1, 2, 3, 4, 5, 6}));
    constant->m_IndexArray[3] = 1;
    constant->m_DeltaPose.m_DoFArray[54] = 0.25f;
    // Serves as the reference for both passes, so the swapped pass works on a copy.
    const dynamic_array<uint8_t> bytes = kinevra_test::WriteStreamed(*constant, &allocator);
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped);
        dynamic_array<uint8_t> data = bytes;
        if (swapped)
        {
            TypeTree tree(kMemTypeTree);
            GenerateTypeTree(*constant, tree, 0);
            SwapDataByTypeTree(tree.Root(), data.data(), 0, data.size());
        }
        memory::ChainedAllocator readAllocator(kMemAnimation);
        ClipMuscleConstant* read = CreateClipMuscleConstant(readAllocator);
        const bool ok =
            swapped ? kinevra_test::ReadStreamed<true>(data.data(), data.size(), *read, &readAllocator)
                    : kinevra_test::ReadStreamed<false>(data.data(), data.size(), *read, &readAllocator);
        ASSERT_TRUE(ok);
        // Writing what was read and comparing the bytes covers the whole record, including fields
        // that have no check of their own. The single checks below pin down a few meanings.
        const dynamic_array<uint8_t> again = kinevra_test::WriteStreamed(*read, &readAllocator);
        ASSERT_EQ(again.size(), bytes.size());
        EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);
        EXPECT_EQ(read->m_IndexArray[2], -1);
        const Clip& clip = *read->m_Clip;
        // Three frames of two curves, stored frame by frame: entry 1 is the second curve of frame
        // 0, which is 2. Stored curve by curve it would be 3.
        ASSERT_EQ(clip.m_DenseClip.m_SampleArraySize, 6u);
        EXPECT_EQ(clip.m_DenseClip.m_SampleArray[1], 2) << "frame 0's two values first";
        // An empty constant part reads back as a null array.
        EXPECT_EQ(clip.m_ConstantClip.curveCount, 0u);
        EXPECT_TRUE(clip.m_ConstantClip.data.IsNull());
        EXPECT_TRUE(ValidateClipMuscleConstant(*read));
    }
}

TEST(AnimationClip, StreamsHoldTheFieldsInTheirFixedOrder)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        // A clip named "A" at 30 samples a second, looping, with nothing in its lists.
        ByteFixture head(bigEndian);
        // The three bytes are the legacy, compressed and high quality curve flags. The padding
        // after them brings the next field back to an aligned position.
        head.String("A").U8(0).U8(0).U8(1).Align();
        // One zero count for each of the lists from the rotation curves to the object reference
        // curves.
        for (int list = 0; list < 7; ++list)
            head.U32(0);
        head.U32(clip_test::FloatWord(30)).U32(2);
        for (int bound = 0; bound < 6; ++bound)
            head.U32(0);
        head.U32(0); // no muscle clip size
        AnimationClip* layout = NewClip("A");
        layout->m_SampleRate = 30;
        layout->m_WrapMode = 2;
        dynamic_array<uint8_t> written = WriteObject(*layout);
        // Twelve bytes are the three empty counts at the end, two for the bindings and one for the
        // events; the muscle constant lies between them and the head.
        ASSERT_GT(written.size(), head.bytes.size() + 12);
        // The writer produces the machine's own byte order, so only the native head can be
        // compared with it.
        if (!bigEndian)
        {
            EXPECT_EQ(std::memcmp(written.data(), head.bytes.data(), head.bytes.size()), 0);
            // Two empty binding lists and no events close the record.
            for (size_t i = written.size() - 12; i < written.size(); ++i)
                EXPECT_EQ(written[i], 0) << i;
        }
        // Hand-made head, the written constant, then an event list with one event.
        dynamic_array<uint8_t> data = head.bytes;
        TypeTree tree(kMemTypeTree);
        BuildTypeTree(*layout, tree);
        // A copy of the whole record and not just of the constant, because the swap walks the tree
        // from the first field.
        dynamic_array<uint8_t> constant = written;
        if (bigEndian)
            SwapDataByTypeTree(tree.Root(), constant.data(), 0, constant.size());
        // Takes what follows the head but leaves out the last four bytes, the empty event count,
        // so that the hand-made event list can take its place. The head has the same length in
        // both byte orders.
        data.insert(data.end(), constant.begin() + head.bytes.size(), constant.end() - 4);
        ByteFixture events(bigEndian);
        // The count, the time, the function name and an empty string, in the order in which an
        // event is stored.
        events.U32(1).U32(clip_test::FloatWord(0.5f)).String("OnWave").String("");
        events.U32(0).U32(0).U32(0).U32(clip_test::FloatWord(2)).U32(7).U32(0); // no object, 2, 7, options
        data.insert(data.end(), events.bytes.begin(), events.bytes.end());

        AnimationClip* read = NewClip("");
        if (bigEndian)
            ReadObject<BlockReadTransferSwapped>(*read, data, kSwapEndianess);
        else
            ReadObject(*read, data);
        EXPECT_STREQ(read->GetName(), "A");
        EXPECT_TRUE(read->m_UseHighQualityCurve);
        EXPECT_FLOAT_EQ(read->m_SampleRate, 30);
        EXPECT_EQ(read->m_WrapMode, 2);
        ASSERT_EQ(read->m_Events.size(), 1u);
        EXPECT_STREQ(read->m_Events[0].functionName.c_str(), "OnWave");
        EXPECT_FLOAT_EQ(read->m_Events[0].floatParameter, 2);
        EXPECT_EQ(read->m_Events[0].intParameter, 7);
        // The constant's bytes are in the data and have to be read past to reach the events, but a
        // stored size of 0 means that the clip ends up without a muscle clip.
        EXPECT_EQ(read->GetMuscleClip(), nullptr) << "size 0";
        Object::DestroyAndFree(layout);
        Object::DestroyAndFree(read);
    }
}
