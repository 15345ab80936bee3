#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/RootMotionData.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/ClipSetBindings.h"
#include "Runtime/Animation/Kinevra/Avatar/AnimationClipSet.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/Playables/AnimationMixerPlayable.h"
#include "Runtime/Animation/Playables/AnimationPlayables.h"
#include "Runtime/Animation/Playables/DirectorScheduler.h"
#include "Runtime/Animation/Playables/GraphEvaluation.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Animation/Tests/ClipTestSupport.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/SceneGraph/Animation/GenericPropertyBinding.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Messages/MessageDispatchTable.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace kinevra;

// Takes the animator's built-in root motion as a body or an agent would, noting what it was given.
class RootMotionTaker : public Component
{
    PLIMO_DECLARE_OBJECT_CLASS(RootMotionTaker, Component)
public:
    RootMotionTaker(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        GetMessageHandler().RegisterClassCallback(GetClassTypeRecord(), kOnAnimatorMoveBuiltin,
                                                  [](Object* receiver, int, MessageData& data)
                                                  {
                                                      RootMotionTaker& taker = *static_cast<RootMotionTaker*>(receiver);
                                                      RootMotionData& motion = *reinterpret_cast<RootMotionData*>(
                                                          static_cast<uintptr_t>(data.value));
                                                      taker.given.push_back(motion.deltaPosition.x);
                                                      motion.handled = taker.handles ? 1 : 0;
                                                  });
    }
    bool handles = false;
    std::vector<float> given;
};

PLIMO_REGISTER_CLASS(RootMotionTaker, 900731, .initializer = &RootMotionTaker::InitializeClass);

namespace
{
// A character whose own transform and one bone a clip moves, fed by a clip playable of a graph of its own.
struct BatchedCharacter
{
    Transform* root = nullptr;
    Transform* leg = nullptr;
    Animator* animator = nullptr;
    PlayableGraph* graph = nullptr;
    AnimationPlayableOutput* output = nullptr;
};

class AnimatorBatchTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (BatchedCharacter& c : characters)
            PlayableGraph::Destroy(c.graph);
        for (Transform* root : roots)
            DestroyObjectImmediateChecked(&root->GetGameObject(), true);
        for (Object* object : assets)
            Object::DestroyAndFree(object);
    }

    static Transform* MakeTransform(const char* name, Transform* parent)
    {
        GameObject* go = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        go->SetName(name);
        Transform* t = static_cast<Transform*>(AddComponent(*go, Transform::GetClassTypeRecord()));
        if (parent != nullptr)
            t->SetParent(parent, false);
        return t;
    }

    // Positions: the own transform (0, 1, 0) moving by (rootTravel, 0, 0) over the one second, "Leg"
    // (legX, 0.5, 0).
    AnimationClip* MakeClip(float legX = -0.2f, float rootTravel = 0)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::CreateObjectOfType(AnimationClip::GetClassTypeRecord(), 0, kMemBaseObject));
        assets.push_back(clip);
        memory::Allocator& allocator = clip->GetAllocator();
        ClipMuscleConstant* muscle = CreateClipMuscleConstant(allocator);
        muscle->m_Clip.Set(clip_test::MakeClip(allocator, 0, {}, 6, 2, 1, 0,
                                               {0, 1, 0, legX, 0.5f, 0, rootTravel, 1, 0, legX, 0.5f, 0}));
        muscle->m_StopTime = 1;
        if (rootTravel != 0)
        {
            // The own transform's position curves are the clip's motion, from their first to last value.
            ValueDelta* deltas = NewRecords<ValueDelta>(allocator, 3);
            for (int32_t i = 0; i < 3; ++i)
            {
                muscle->m_IndexArray[i] = i;
                deltas[i].m_Start = i == 1 ? 1.0f : 0.0f;
                deltas[i].m_Stop = i == 0 ? rootTravel : deltas[i].m_Start;
            }
            muscle->m_ValueArrayDelta.Set(deltas);
            muscle->m_ValueArrayCount = 3;
        }
        clip->SetMuscleClip(muscle, 4096);
        for (const char* path : {"", "Leg"})
        {
            GenericBinding binding;
            binding.path = ComputeCRC32(path, std::strlen(path));
            binding.attribute = 1;
            binding.typeID = Transform::GetClassTypeRecord()->persistentTypeID;
            binding.customType = 8;
            clip->m_ClipBindingConstant.genericBindings.push_back(binding);
        }
        return clip;
    }

    // under: the new character's root hangs below that transform (one hierarchy), else it is a root. The
    // culling mode is the animator's before its output registers, as a loaded one's is.
    BatchedCharacter& AddCharacter(Transform* under = nullptr, float rootTravel = 0,
                                   int32_t cullingMode = Animator::kCullingNone)
    {
        BatchedCharacter c;
        c.root = MakeTransform("Character", under);
        c.leg = MakeTransform("Leg", c.root);
        if (under == nullptr)
            roots.push_back(c.root);
        c.root->GetGameObject().Activate();
        c.animator = static_cast<Animator*>(AddComponent(c.root->GetGameObject(), Animator::GetClassTypeRecord()));
        // Awake tracked the renderers without culling; a loaded animator has its mode when it tracks them.
        c.animator->SetCullingMode(cullingMode);
        c.animator->TrackRenderers();
        AnimationClip* clip = MakeClip(-0.2f, rootTravel);
        c.animator->SetBoundClips(&clip, 1);
        c.graph = PlayableGraph::Create();
        c.output = c.graph->CreateOutput<AnimationPlayableOutput>("Script");
        AnimationClipPlayable* playable = c.graph->CreatePlayable<AnimationClipPlayable>();
        playable->SetClip(clip);
        c.output->SetSourcePlayable(playable);
        c.output->SetTarget(c.animator);
        characters.push_back(c);
        return characters.back();
    }

    // One evaluation of the graph with its batch steps, as the director runs them.
    static void Evaluate(BatchedCharacter& c, double delta = 0.1) { c.graph->EvaluateNow(delta); }

    std::vector<BatchedCharacter> characters;
    std::vector<Transform*> roots;
    std::vector<Object*> assets;
};

void ExpectLocalPosition(const Transform& t, float x, float y, float z)
{
    const Vector3f p = t.GetLocalPosition();
    EXPECT_NEAR(p.x, x, 1e-5f);
    EXPECT_NEAR(p.y, y, 1e-5f);
    EXPECT_NEAR(p.z, z, 1e-5f);
}

TEST_F(AnimatorBatchTest, TheStepsWriteTheBonesAndTheOwnTransformUnlessRootMotionTakesIt)
{
    for (bool rootMotion : {false, true})
    {
        SCOPED_TRACE(rootMotion);
        BatchedCharacter& c = AddCharacter();
        c.animator->SetApplyRootMotion(rootMotion);
        Evaluate(c);
        ExpectLocalPosition(*c.leg, -0.2f, 0.5f, 0);
        // Applied root motion owns the own transform; this clip has no motion, so it stays.
        if (rootMotion)
            ExpectLocalPosition(*c.root, 0, 0, 0);
        else
            ExpectLocalPosition(*c.root, 0, 1, 0);
    }
}

TEST_F(AnimatorBatchTest, AppliedRootMotionIsOfferedToTheComponentsOnceAStateStep)
{
    // A still root: whether a component takes the motion or not, nothing moves the object.
    for (bool handles : {false, true})
    {
        SCOPED_TRACE(handles);
        BatchedCharacter& c = AddCharacter();
        c.animator->SetApplyRootMotion(true);
        RootMotionTaker* taker = static_cast<RootMotionTaker*>(
            AddComponent(c.root->GetGameObject(), RootMotionTaker::GetClassTypeRecord()));
        taker->handles = handles;
        Evaluate(c);
        Evaluate(c);
        ExpectLocalPosition(*c.root, 0, 0, 0);
        ASSERT_EQ(taker->given.size(), 2u);
        EXPECT_EQ(taker->given[1], 0.0f);
        // Without applied root motion the root is the clip's and nothing is offered.
        c.animator->SetApplyRootMotion(false);
        Evaluate(c);
        ExpectLocalPosition(*c.root, 0, 1, 0);
        EXPECT_EQ(taker->given.size(), 2u);
    }
}

TEST_F(AnimatorBatchTest, ADisabledAnimatorIsUpdatedOnlyByTheCatchUp)
{
    BatchedCharacter& c = AddCharacter();
    c.animator->SetEnabled(false);
    Evaluate(c);
    ExpectLocalPosition(*c.leg, 0, 0, 0);
    PlayableOutput* output = c.output;
    Animator::UpdateBatch(&output, 1, true, true, true);
    ExpectLocalPosition(*c.leg, -0.2f, 0.5f, 0);
}

TEST_F(AnimatorBatchTest, CulledAnimatorsSkipThePoseOrEverythingButTheFirstUpdate)
{
    struct Case
    {
        int32_t mode;
        bool stateRuns;
    } cases[] = {{Animator::kCullingPose, true}, {Animator::kCullingAll, false}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.mode);
        BatchedCharacter& c = AddCharacter();
        c.animator->SetCullingMode(k.mode);
        c.animator->TrackRenderers();
        ASSERT_FALSE(c.animator->IsVisible());
        // The first update after binding runs its state step whatever the culling.
        Evaluate(c);
        ExpectLocalPosition(*c.root, 0, 1, 0);
        ExpectLocalPosition(*c.leg, 0, 0, 0);
        ASSERT_FALSE(c.animator->GetAvatarRuntime().memory->m_FirstEval) << "advanced by the state step";
        c.root->SetLocalPosition(Vector3f(5, 0, 0));
        Evaluate(c);
        if (k.stateRuns)
            ExpectLocalPosition(*c.root, 0, 1, 0);
        else
            ExpectLocalPosition(*c.root, 5, 0, 0);
        ExpectLocalPosition(*c.leg, 0, 0, 0);
    }
}

// A script graph's clip feeding an animator that no camera has seen yet: under CullAll it holds still from
// its first frame, because the output's registration already pauses it, and resumes when it comes into view.
TEST_F(AnimatorBatchTest, ACullAllAnimatorNeverSeenHoldsItsTreesStillUntilItComesIntoView)
{
    const bool ownDirector = DirectorScheduler::Get() == nullptr;
    if (ownDirector)
        DirectorScheduler::Initialize();
    const DirectorTimeRecord saved = DirectorScheduler::Get()->GetFrameTime();
    DirectorScheduler::Get()->SampleFrameTime(DirectorFrameTime{1.0f, 0.1f, 0.1f}, DSPClockSample{});
    const bool wasPlaying = IsPlayModeActive();
    SetPlayModeActive(true);
    struct Case
    {
        int32_t mode;
        bool holds;
    } cases[] = {{Animator::kCullingNone, false}, {Animator::kCullingPose, false}, {Animator::kCullingAll, true}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.mode);
        BatchedCharacter& c = AddCharacter(nullptr, 0, k.mode);
        const Playable* clip = c.output->GetSourcePlayable();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->GetPlayState(), k.holds ? kPlayStatePaused : kPlayStatePlaying);
        Evaluate(c);
        Evaluate(c);
        EXPECT_NEAR(clip->GetTime(), k.holds ? 0.0 : 0.2, 1e-6);
        if (!k.holds)
            continue;
        c.animator->SetVisible(true);
        EXPECT_EQ(clip->GetPlayState(), kPlayStatePlaying);
        Evaluate(c);
        EXPECT_NEAR(clip->GetTime(), 0.1, 1e-6) << "resumes where it stood";
        c.animator->SetVisible(false);
        EXPECT_EQ(clip->GetPlayState(), kPlayStatePaused);
    }
    SetPlayModeActive(wasPlaying);
    DirectorScheduler::Get()->SampleFrameTime(
        DirectorFrameTime{saved.timeScale, saved.scaledDelta, saved.unscaledDelta}, DSPClockSample{});
    if (ownDirector)
        DirectorScheduler::Cleanup();
}

TEST_F(AnimatorBatchTest, TwoOutputsOfOneAnimatorBlendInOneJob)
{
    BatchedCharacter& c = AddCharacter();
    AnimationPlayableOutput* second = c.graph->CreateOutput<AnimationPlayableOutput>("Second");
    AnimationClipPlayable* other = c.graph->CreatePlayable<AnimationClipPlayable>();
    other->SetClip(MakeClip(0.6f));
    second->SetSourcePlayable(other);
    second->SetWeight(0.5f);
    second->SetTarget(c.animator);
    ASSERT_EQ(c.animator->GetOutputs().size(), 2u);
    // The second output blends half over the first; a job of its own would have written 0.3 or 0.6.
    Evaluate(c);
    ExpectLocalPosition(*c.leg, 0.2f, 0.5f, 0);
}

TEST_F(AnimatorBatchTest, AnUnscaledAnimatorStepsByTheUnscaledDeltaOnlyWhileTheWorldPlays)
{
    const bool ownDirector = DirectorScheduler::Get() == nullptr;
    if (ownDirector)
        DirectorScheduler::Initialize();
    // Half time scale: the script graph advances by 0.1 s of game time while 0.2 s pass unscaled.
    DirectorScheduler::Get()->SampleFrameTime(DirectorFrameTime{0.5f, 0.1f, 0.2f}, DSPClockSample{});
    struct Case
    {
        int32_t mode;
        bool playing;
        float velocity;
    } cases[] = {{Animator::kUpdateGameTime, true, 1.0f},
                 {Animator::kUpdateUnscaledGameTime, true, 0.5f},
                 {Animator::kUpdateUnscaledGameTime, false, 1.0f}};
    const bool wasPlaying = IsPlayModeActive();
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.mode << " " << k.playing);
        SetPlayModeActive(k.playing);
        // The root travels one unit a second of the clip; the velocity divides the frame's travel by the
        // animator's step.
        BatchedCharacter& c = AddCharacter(nullptr, 1.0f);
        c.animator->SetUpdateMode(k.mode);
        c.animator->SetApplyRootMotion(true);
        c.animator->Rebind();
        Evaluate(c);
        Evaluate(c);
        EXPECT_NEAR(c.animator->GetDeltaPosition().x, 0.1f, 1e-4f);
        EXPECT_NEAR(c.animator->GetVelocity().x, k.velocity, 1e-4f);
    }
    SetPlayModeActive(wasPlaying);
    if (ownDirector)
        DirectorScheduler::Cleanup();
}

TEST_F(AnimatorBatchTest, EightAnimatorsInThreeHierarchiesUpdateOnJobThreads)
{
    const bool ownQueue = GetJobQueue() == nullptr;
    if (ownQueue)
        CreateJobSystemQueue();
    // Hierarchies of 1, 3 and 4 animators: the later ones hang below the first of their tree.
    const int sizes[] = {1, 3, 4};
    std::vector<PlayableOutput*> outputs;
    for (int size : sizes)
    {
        Transform* top = AddCharacter().root;
        outputs.push_back(characters.back().output);
        for (int i = 1; i < size; ++i)
            outputs.push_back(AddCharacter(top).output);
    }
    ASSERT_EQ(outputs.size(), 8u);
    for (int frame = 0; frame < 3; ++frame)
    {
        Animator::StateStep(outputs.data(), outputs.size());
        Animator::PoseStep(outputs.data(), outputs.size());
    }
    for (const BatchedCharacter& c : characters)
        ExpectLocalPosition(*c.leg, -0.2f, 0.5f, 0);
    if (ownQueue)
        DestroyJobSystemQueue();
}

TEST_F(AnimatorBatchTest, AChangedTreeFoundOffTheMainThreadIsRebuiltByTheStateStep)
{
    BatchedCharacter& c = AddCharacter();
    AnimationMixerPlayable* mixer = c.graph->CreatePlayable<AnimationMixerPlayable>();
    c.output->SetSourcePlayable(mixer);
    ASSERT_TRUE(c.animator->IsBound());
    // Whether the animator's bindings cover the clip. (A rebuilt binding record may reuse the freed one's
    // address, so the record's pointer tells nothing.)
    const auto bindsClip = [&](const AnimationClip* clip) {
        const ClipSetBindings* set = c.animator->GetAvatarRuntime().generic.clipSetBindings;
        for (uint32_t i = 0; set != nullptr && set->clipSet != nullptr && i < set->clipSet->clipCount; ++i)
            if (set->clipSet->clips[i].clip == clip)
                return true;
        return false;
    };
    AnimationClipPlayable* leaf = c.graph->CreatePlayable<AnimationClipPlayable>();
    AnimationClip* added = MakeClip(0.6f);
    leaf->SetClip(added);
    mixer->SetInputCount(1);
    ASSERT_EQ(Playable::Connect(leaf, mixer, 0, 0), ConnectResult::kConnected);
    mixer->SetInputWeight(0, 1.0f);
    ASSERT_TRUE(mixer->HasTopologyChanged());

    // The graph's per-frame check off the main thread leaves the rebinding to the main thread.
    std::thread evaluation([&] { c.output->OnPrepareFrame({}); });
    evaluation.join();
    EXPECT_FALSE(bindsClip(added));
    EXPECT_TRUE(mixer->HasTopologyChanged());
    PlayableOutput* output = c.output;
    Animator::StateStep(&output, 1);
    EXPECT_TRUE(bindsClip(added)) << "rebound for the new clip";
    EXPECT_FALSE(mixer->HasTopologyChanged());
    Animator::PoseStep(&output, 1);
    ExpectLocalPosition(*c.leg, 0.6f, 0.5f, 0);
}

TEST(AnimationPlayableOutputStages, StateThenPoseStepAtTheStagesOfTheUpdateMode)
{
    struct Case
    {
        int32_t mode;
        bool playing;
        int32_t state, pose;
    } cases[] = {
        {Animator::kUpdateGameTime, true, 3, 4},       {Animator::kUpdateUnscaledGameTime, true, 3, 4},
        {Animator::kUpdateAnimatePhysics, true, 0, 1}, {Animator::kUpdateGameTime, false, 2, 5},
        {Animator::kUpdateAnimatePhysics, false, 2, 5},
    };
    for (const Case& c : cases)
    {
        int32_t state = -1, pose = -1;
        AnimationPlayableOutput::GetBatchStages(c.mode, c.playing, state, pose);
        EXPECT_EQ(state, c.state) << c.mode << " " << c.playing;
        EXPECT_EQ(pose, c.pose) << c.mode << " " << c.playing;
    }
    AnimationPlayableOutput output(0);
    dynamic_array<OutputBatchCallback> callbacks(kMemTempAlloc);
    output.CollectBatchCallbacks(callbacks);
    ASSERT_EQ(callbacks.size(), 2u);
    EXPECT_EQ(callbacks[0].function, &Animator::StateStep);
    EXPECT_EQ(callbacks[1].function, &Animator::PoseStep);
}
} // namespace
