/*
 * Runs the two batch steps over the animation outputs: CollectJobs turns them into at most one job
 * per animator, and each step then alternates parallel loops with serial work on the calling
 * thread. The state step evaluates root motion and gathers events in jobs, then fires the events,
 * sends behaviour messages and applies the motion serially. The pose step evaluates poses, runs
 * the human retarget and IK rounds, writes transforms by hierarchy group and ends with bound
 * properties. The stages share state through AnimatorAvatarRuntime and the busy flags. Callbacks
 * can clear bindings, so the stages ask HasBindings again before they touch that state.
 */
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorJob.h"
#include "Runtime/Animation/Animator/AnimatorScopes.h"

#include "Runtime/Animation/Binding/AnimationBindingCache.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/AnimationEvents.h"
#include "Runtime/Animation/Kinevra/Avatar/AvatarHumanPass.h"
#include "Runtime/Animation/Kinevra/StateMachine/ControllerConstant.h"
#include "Runtime/Animation/Playables/AnimationPlayables.h"
#include "Runtime/Animation/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Playables/DirectorScheduler.h"
#include "Runtime/Animation/Playables/PlayableGraph.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Jobs/ParallelFor.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Managers/GameManager.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Transform/TransformChangeDispatch.h"

#include <algorithm>

using namespace kinevra;

namespace
{
// An animator's share of a step is a few microseconds: one queue job each would spend more on claiming
// jobs than on the work once several workers share the queue. A few animators still spread out.
constexpr uint64_t kMinAnimatorsPerJob = 2;

// What a range job needs to find its share: the per-item function, the item array and the ranges,
// indexed by job number.
struct AnimatorJobRanges
{
    JobForEachFunc function;
    void* items;
    JobRange ranges[kMaxParallelForRanges];
};

// One parallel-for over the items, waited for; inline where no job queue runs.
void RunAnimatorJobs(JobForEachFunc function, void* items, size_t count)
{
    if (count == 0)
        return;
    if (GetJobQueue() == nullptr)
    {
        // Without a queue the items run in ascending order on the calling thread, so a job
        // function must not count on being on a worker.
        for (size_t i = 0; i < count; ++i)
            function(items, static_cast<unsigned>(i));
        return;
    }
    AnimatorJobRanges work{function, items, {}};
    const unsigned jobCount = PrepareParallelForRanges(work.ranges, count, kMinAnimatorsPerJob);
    // The lambda captures nothing, as it is passed as a plain job function, so its state arrives
    // through data. A range with start 4 and count 2 calls the function for items 4 and 5.
    const JobForEachFunc runRange = [](void* data, unsigned index)
    {
        const AnimatorJobRanges& ranges = *static_cast<const AnimatorJobRanges*>(data);
        const JobRange& range = ranges.ranges[index];
        for (uint64_t i = 0; i < range.count; ++i)
            ranges.function(ranges.items, static_cast<unsigned>(range.start + i));
    };
    JobDoneFence fence;
    EnqueueJobForEach(&fence, runRange, &work, jobCount, nullptr, 1);
    // The jobs read work, which lives on this stack frame, so the function may not return before
    // the fence is done. Callers also rely on the wait: each stage starts with the results of the
    // one before it.
    WaitForJobFence(fence);
}

// The jobs whose transforms share one hierarchy: written by one worker, in order.
struct AnimatorJobGroup
{
    AnimatorJob* const* jobs;
    size_t count;
};

// Sorts jobs by hierarchy address so that equal ones become neighbours, then cuts the list into
// runs. Hierarchies A, B, A with A at the lower address become A, A, B and give groups of 2 and 1.
// The groups point into the jobs array, so it must not grow, shrink or be reordered while they are
// in use.
void GroupByHierarchy(dynamic_array<AnimatorJob*>& jobs, dynamic_array<AnimatorJobGroup>& groups)
{
    std::sort(jobs.begin(), jobs.end(),
              [](const AnimatorJob* a, const AnimatorJob* b) { return a->hierarchy < b->hierarchy; });
    for (size_t i = 0; i < jobs.size();)
    {
        size_t end = i + 1;
        while (end < jobs.size() && jobs[end]->hierarchy == jobs[i]->hierarchy)
            ++end;
        groups.push_back(AnimatorJobGroup{jobs.data() + i, end - i});
        i = end;
    }
}

// A linear search, which is why CollectJobs asks it for the main list just when the animator has
// more than one output.
AnimatorJob* FindJob(const dynamic_array<AnimatorJob*>& jobs, const Animator* animator)
{
    for (AnimatorJob* job : jobs)
        if (job->animator == animator)
            return job;
    return nullptr;
}

// Keeps the animator's own controller entry in front whatever the order of the outputs; the others
// keep theirs. Outputs arriving as B, own, C give own, B, C.
void AddToJob(AnimatorJob& job, const AnimatorOutputEntry& entry, bool own)
{
    if (own)
        job.playables.insert(job.playables.begin(), entry);
    else
        job.playables.push_back(entry);
}

// The pointer list goes first because its entries point into the storage.
void FreeJobs(dynamic_array<AnimatorJob*>& jobs, dynamic_array<AnimatorJob>& storage)
{
    jobs.clear();
    storage.clear();
}

// The cast is unchecked: the batch steps must be given animation outputs. A null output gives a
// null target.
Animator* TargetOf(PlayableOutput* output)
{
    return output != nullptr ? static_cast<AnimationPlayableOutput*>(output)->GetTarget() : nullptr;
}

} // namespace

// Tests one bit of the game object's message mask. The index is reduced to 0 to 31, so index 35
// tests bit 3. A component without a game object, or a message with a negative index, gives false.
bool GameObjectHandlesMessage(const Component& component, const MessageDef& message)
{
    const GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr && message.messageIndex >= 0 &&
           ((gameObject->GetSupportedMessages() >> (message.messageIndex % 32)) & 1u) != 0;
}

void Animator::StateStep(PlayableOutput* const* outputs, size_t count)
{
    UpdateBatch(outputs, count, true, false, false);
}

void Animator::PoseStep(PlayableOutput* const* outputs, size_t count)
{
    UpdateBatch(outputs, count, false, true, false);
}

// Unscaled time needs both the unscaled update mode and active play mode; in all other cases,
// animating with physics included, the step uses the graph's delta.
float Animator::StepTime(float dt, float unscaledDt) const
{
    return m_UpdateMode == kUpdateUnscaledGameTime && IsPlayModeActive() ? unscaledDt : dt;
}

// Filters the outputs and fills the job lists on the calling thread, so lazy binding and tree
// rebinding are finished before a worker sees the animator. With ikJobs given, human animators get
// a second job holding the same entries.
void Animator::CollectJobs(PlayableOutput* const* outputs, size_t count, AnimatorJobList jobs,
                           AnimatorJobList* ikJobs, bool isStatePass, bool catchUp)
{
    // One job at most per output: the storage never grows, so the listed pointers stay put. Without room
    // for them the step updates nothing.
    if (!jobs.storage.reserve(count) || (ikJobs != nullptr && !ikJobs->storage.reserve(count)))
        return;
    for (size_t i = 0; i < count; ++i)
    {
        PlayableOutput* output = outputs[i];
        Animator* animator = TargetOf(output);
        if (animator == nullptr || output->GetSourcePlayable() == nullptr)
            continue;
        if (!animator->GetEnabled() && !catchUp)
            continue;
        // This question also rebuilds cleared bindings, so it comes before anything that reads
        // m_AvatarRuntime or m_BindingContext.
        if (!animator->IsBound())
            continue;
        if (!animator->m_Visible)
        {
            const bool firstUpdate =
                animator->m_AvatarRuntime.memory != nullptr && animator->m_AvatarRuntime.memory->m_FirstEval;
            // While m_Visible is false, the pose pass skips the animator in every culling mode.
            // The state pass skips it just under kCullingAll, and even then not while its first
            // evaluation is outstanding.
            if (!isStatePass || (animator->m_CullingMode == kCullingAll && !firstUpdate))
                continue;
        }
        Playable* source = FindAnimationSource(output->GetSourcePlayable(),
                                               output->GetSourceInputPort());
        if (source == nullptr)
            continue;
        // A leaf given another clip since the last frame (a state's blend tree, a transition's next state)
        // binds it before it is evaluated.
        AnimationPlayable& tree = *static_cast<AnimationPlayable*>(source);
        if (tree.rootNeedsRebind || tree.needsRebind)
            BindAnimationTree(tree, animator->m_BindingContext, AnimationBindMode::kRefresh);
        // The entry keeps a handle instead of a pointer, so StateJob can test whether the playable
        // still exists.
        const AnimatorOutputEntry entry{output->GetWeight(), source->GetHandle()};
        const bool own = source == static_cast<Playable*>(animator->GetControllerPlayable());
        const bool several = animator->m_Outputs.size() > 1;
        if (AnimatorJob* existing = several ? FindJob(jobs.list, animator) : nullptr)
        {
            // A further output of an animator already listed adds its entry to that job, and to
            // the IK job if there is one. Two jobs for one animator would let two workers change
            // the same runtime at once.
            AddToJob(*existing, entry, own);
            if (ikJobs != nullptr)
                if (AnimatorJob* ik = FindJob(ikJobs->list, animator))
                    AddToJob(*ik, entry, own);
            continue;
        }
        Transform* transform = animator->GetGameObject().QueryComponent<Transform>();
        if (transform == nullptr)
            continue;
        const TransformRef ref = transform->GetTransformAccess();
        AnimatorJob* job = jobs.storage.emplace_back();
        job->UseInlineEntries();
        job->hierarchy = ref.hierarchy;
        job->node = ref.index;
        job->animator = animator;
        job->playables.push_back(entry);
        jobs.list.push_back(job);
        if (ikJobs != nullptr && animator->IsHuman())
        {
            AnimatorJob* ik = ikJobs->storage.emplace_back();
            ik->UseInlineEntries();
            ik->hierarchy = job->hierarchy;
            ik->node = job->node;
            ik->animator = animator;
            ik->playables.push_back(entry);
            ikJobs->list.push_back(ik);
            if (AvatarWorkspace* workspace = animator->m_AvatarRuntime.workspace)
            {
                // Arms the first IK round, which runs before any OnAnimatorIK callback and is the
                // one that computes goal hints. The layer rounds in UpdateBatch set both flags
                // again.
                workspace->computeGoalHints = true;
                workspace->ikPassEnabled = true;
            }
        }
    }
}

// Called serially before the state jobs start, so the step time is in place when they run. An
// animator without avatar input or memory skips the matching half.
void Animator::PrepareAvatarInput(float stepTime)
{
    AnimatorAvatarRuntime& runtime = m_AvatarRuntime;
    if (runtime.input != nullptr)
    {
        // A job of the last evaluation may still read the input.
        if (!runtime.evaluationFence.IsEmpty())
            WaitForJobFence(runtime.evaluationFence);
        runtime.input->deltaTime = stepTime;
        runtime.input->keepDeltas = m_LinearVelocityBlending;
    }
    if (runtime.memory != nullptr)
        runtime.memory->m_SkeletonPoseOutputReady = false;
}

void Animator::UpdateBatch(PlayableOutput* const* outputs, size_t count, bool statePass, bool posePass,
                           bool catchUp)
{
    // The first output's graph supplies the delta for the whole batch, so the outputs are expected
    // to share one graph. With no outputs, or a null first one, the delta is 0; without a director
    // the unscaled delta falls back to the same value.
    const PlayableGraph* graph = count != 0 && outputs[0] != nullptr ? outputs[0]->GetGraph() : nullptr;
    const float dt = graph != nullptr ? static_cast<float>(graph->GetLastDelta()) : 0.0f;
    const DirectorScheduler* director = DirectorScheduler::Get();
    const float unscaledDt = director != nullptr ? director->GetFrameTime().unscaledDelta : dt;
    dynamic_array<AnimatorJob*> jobs(kMemTempJobAlloc);
    dynamic_array<AnimatorJob> jobStorage(kMemTempJobAlloc);

    if (statePass)
    {
        // Pending checks run for the whole batch before CollectJobs, which reads the bindings and
        // source trees they may affect.
        for (size_t i = 0; i < count; ++i)
            if (outputs[i] != nullptr)
                static_cast<AnimationPlayableOutput*>(outputs[i])->RunPendingCheck();
        // An output whose source went keeps its animator bound. The source is asked first: finding the
        // target goes through the instance map, and most outputs have a source.
        for (size_t i = 0; i < count; ++i)
            if (outputs[i] != nullptr && outputs[i]->GetSourcePlayable() == nullptr)
                if (Animator* animator = TargetOf(outputs[i]))
                    animator->IsBound();
        CollectJobs(outputs, count, {jobs, jobStorage}, nullptr, true, catchUp);
        for (AnimatorJob* job : jobs)
            job->animator->PrepareAvatarInput(job->animator->StepTime(dt, unscaledDt));
        RunAnimatorJobs(&Animator::StateJob, jobs.data(), jobs.size());
        {
            // Events and behaviour messages can run scripts while the list still holds raw
            // animator pointers, so the scope spans the whole loop and not one animator.
            ImmediateDestructionForbidden forbidden;
            for (AnimatorJob* job : jobs)
            {
                Animator& animator = *job->animator;
                if (!animator.HasBindings())
                    continue;
                animator.FireGatheredEvents(*job);
                // Asked a second time because an event fired just above may have cleared the
                // bindings. Mask 7 is bits 0 to 2; bit 4 is sent from OnAnimatorIK.
                if (animator.HasBindings())
                    animator.SendStateMachineBehaviourMessages(7);
            }
        }
        for (AnimatorJob* job : jobs)
        {
            Animator& animator = *job->animator;
            // Done before the bindings test, so the playables are marked even when a callback has
            // unbound the animator.
            for (AnimatorControllerPlayable* playable : animator.m_ControllerPlayables)
                playable->MarkFirstEvalDone();
            if (!animator.HasBindings())
                continue;
            animator.RootMotionStep();
            // The pose step will not run for a culled animator.
            if (!animator.m_Visible && animator.m_AvatarRuntime.memory != nullptr)
                UpdateAvatarFirstEval(*animator.m_AvatarRuntime.memory, dt);
        }
        FreeJobs(jobs, jobStorage);
    }

    if (!posePass)
        return;
    dynamic_array<AnimatorJob*> ikJobs(kMemTempJobAlloc);
    dynamic_array<AnimatorJob> ikStorage(kMemTempJobAlloc);
    AnimatorJobList ikList{ikJobs, ikStorage};
    // Jobs are collected afresh for this pass: visibility counts differently here, and scripts run
    // by a state pass may have disabled or unbound animators.
    CollectJobs(outputs, count, {jobs, jobStorage}, &ikList, false, catchUp);
    int32_t layers = 0;
    for (AnimatorJob* job : jobs)
    {
        // The number of IK rounds is the largest layer count in the batch. Animators with 1 and 3
        // layers give 3 rounds, and the first one just has no wanted pass in rounds it has no
        // layer for.
        layers = std::max(layers, job->animator->m_MaxLayerCount);
        if (AvatarWorkspace* workspace = job->animator->m_AvatarRuntime.workspace)
            workspace->writePending = true;
    }
    dynamic_array<AnimatorJobGroup> groups(kMemTempJobAlloc);
    dynamic_array<AnimatorJobGroup> ikGroups(kMemTempJobAlloc);
    GroupByHierarchy(jobs, groups);
    GroupByHierarchy(ikJobs, ikGroups);

    // The group, not the animator, is the unit of parallel work, so two workers never write into
    // the same hierarchy at the same time.
    const JobForEachFunc writeGroup = [](void* items, unsigned index)
    {
        const AnimatorJobGroup& group = static_cast<AnimatorJobGroup*>(items)[index];
        for (size_t i = 0; i < group.count; ++i)
            if (group.jobs[i]->animator->HasBindings())
                group.jobs[i]->animator->WritePose();
    };

    RunAnimatorJobs(&Animator::PoseJob, jobs.data(), jobs.size());
    if (!ikJobs.empty())
    {
        RunAnimatorJobs(&Animator::RetargetJob, ikJobs.data(), ikJobs.size());
        RunAnimatorJobs(&Animator::IKJob, ikJobs.data(), ikJobs.size());
        RunAnimatorJobs(writeGroup, ikGroups.data(), ikGroups.size());
        // Each round calls back serially for one layer, then solves and writes in parallel. A
        // callback therefore sees the transforms written by the round before, and goals it sets
        // are used by the solve that follows it.
        for (int32_t layer = 0; layer < layers; ++layer)
        {
            for (AnimatorJob* job : ikJobs)
            {
                Animator& animator = *job->animator;
                const bool wanted = animator.WantsIK(layer);
                if (wanted)
                    animator.OnAnimatorIK(layer);
                // The callback may have cleared the bindings, so the workspace is fetched after it
                // and not kept from before. An unwanted layer switches the pass off, and IKJob
                // then stops after the world pose.
                if (animator.HasBindings())
                    if (AvatarWorkspace* workspace = animator.m_AvatarRuntime.workspace)
                    {
                        workspace->computeGoalHints = false;
                        workspace->ikPassEnabled = wanted;
                        workspace->writePending = wanted;
                    }
            }
            RunAnimatorJobs(&Animator::IKJob, ikJobs.data(), ikJobs.size());
            RunAnimatorJobs(writeGroup, ikGroups.data(), ikGroups.size());
        }
    }
    // What the IK passes wrote is consumed; the rest are written now.
    RunAnimatorJobs(writeGroup, groups.data(), groups.size());
    {
        ImmediateDestructionForbidden forbidden;
        // Property writes and change dispatch stay on the calling thread, after the last transform
        // write has been waited for.
        for (AnimatorJob* job : jobs)
            job->animator->FinishPose(dt);
    }
    FreeJobs(ikJobs, ikStorage);
    FreeJobs(jobs, jobStorage);
}

// Workers only gather events into the job; FireGatheredEvents fires them later on the calling
// thread.
void Animator::StateJob(void* jobs, unsigned index)
{
    AnimatorJob& job = *static_cast<AnimatorJob**>(jobs)[index];
    Animator& animator = *job.animator;
    if (!animator.HasBindings())
        return;
    animator.ComputeWorldPose(*job.hierarchy, job.node);
    animator.EvaluateRootMotion(job);
    // Set when this step was entered from one of the animator's own events. FireGatheredEvents
    // returns under the same flag, so gathering here would be wasted.
    if ((animator.m_BusyFlags & kBusyFiringEvents) != 0)
        return;
    for (const AnimatorOutputEntry& entry : job.playables)
        if (entry.playable.IsValid())
            if (Playable* playable = static_cast<Playable*>(entry.playable.node->target))
                if (playable->GetKind() == kPlayableKindAnimation && !playable->IsDestroyed())
                    static_cast<AnimationPlayable*>(playable)->GatherAnimationEvents(job.events, 1.0f);
}

void Animator::PoseJob(void* jobs, unsigned index)
{
    AnimatorJob& job = *static_cast<AnimatorJob**>(jobs)[index];
    Animator& animator = *job.animator;
    if (!animator.HasBindings())
        return;
    // The state step's pose may be stale (root motion and scripts move the transform in between), so
    // it is computed again, but only for an animator whose pose step reads it.
    if (animator.PoseStepReadsWorldPose())
        animator.ComputeWorldPose(*job.hierarchy, job.node);
    animator.EvaluatePose(job);
}

void Animator::RetargetJob(void* jobs, unsigned index)
{
    AnimatorJob& job = *static_cast<AnimatorJob**>(jobs)[index];
    Animator& animator = *job.animator;
    AnimatorAvatarRuntime& runtime = animator.m_AvatarRuntime;
    if (!animator.HasBindings() || runtime.input == nullptr || runtime.output == nullptr)
        return;
    bool single = runtime.input->skipHumanPose;
    // Equal counts are taken as one controller per output. Two outputs with two one-layer
    // controllers stay single; layer counts of 1 and 3 do not, nor does one output that mixes two
    // controllers, as 2 differs from 1.
    if (!single && animator.m_ControllerPlayables.size() == animator.m_Outputs.size())
    {
        single = true;
        for (const AnimatorControllerPlayable* playable : animator.m_ControllerPlayables)
            single &= playable->GetLayerCount() <= 1;
    }
    RetargetHumanPose(*runtime.avatarConstant, *runtime.input, *runtime.output, *runtime.memory,
                      *runtime.workspace, single);
}

void Animator::IKJob(void* jobs, unsigned index)
{
    AnimatorJob& job = *static_cast<AnimatorJob**>(jobs)[index];
    Animator& animator = *job.animator;
    AnimatorAvatarRuntime& runtime = animator.m_AvatarRuntime;
    if (!animator.HasBindings() || runtime.workspace == nullptr || runtime.output == nullptr)
        return;
    // Refreshed even when the pass is off, because earlier writes and callbacks may have moved the
    // transforms.
    animator.ComputeWorldPose(*job.hierarchy, job.node);
    if (!runtime.workspace->ikPassEnabled)
        return;
    SolveHumanIK(*runtime.avatarConstant, *runtime.input, *runtime.output, *runtime.memory, *runtime.workspace,
                 runtime.workspace->computeGoalHints);
    ApplyHumanIK(*runtime.avatarConstant, *runtime.input, *runtime.output, *runtime.memory, *runtime.workspace);
}

void Animator::FireGatheredEvents(AnimatorJob& job)
{
    if ((m_BusyFlags & kBusyFiringEvents) != 0)
        return;
    AnimatorBusyScope busy(*this, kBusyFiringEvents);
    if (m_FireAnimationEvents)
    {
        for (const AnimationEventRange& range : job.events)
        {
            if (!HasBindings())
                break;
            if (range.clip == nullptr)
                continue;
            const AnimatorClipInfoValue clipInfo{range.clipInstanceID, range.weight};
            // The end of the range is passed before its start. The window points at the range's
            // state info and the local clipInfo, so it is valid for this iteration only.
            const AnimationEventWindow window{static_cast<float>(range.toTime), static_cast<float>(range.fromTime),
                                              &range.stateInfo, &clipInfo, range.speed, range.fire};
            FireEventsInWindow(*range.clip, window, *this);
        }
    }
    // Cleared even when firing is switched off, so those events are dropped and not saved for
    // later.
    job.events.clear();
}

bool Animator::WantsIK(int32_t layer)
{
    if (!m_Initialized)
        return false;
    // Walks a copy, so a change to m_ControllerPlayables during the loop cannot disturb the
    // iteration. One playable with the pass enabled on this layer is enough.
    dynamic_array<AnimatorControllerPlayable*> playables(m_ControllerPlayables, kMemTempAlloc);
    for (AnimatorControllerPlayable* playable : playables)
    {
        if (!HasBindings())
            return false;
        if (playable->IsLayerIKPassEnabled(layer))
            return true;
    }
    return false;
}

// Components hear the message first, then state-machine behaviours, which are notified even when
// no component handles it. The busy flag covers both.
void Animator::OnAnimatorIK(int32_t layer)
{
    AnimatorBusyScope busy(*this, kBusyInverseKinematics);
    if (GameObjectHandlesMessage(*this, kOnAnimatorIK))
    {
        MessageData data;
        data.SetInt(layer);
        SendMessageToGameObject(kOnAnimatorIK, data);
    }
    ImmediateDestructionForbidden forbidden;
    SendStateMachineBehaviourMessages(16);
}

void Animator::FinishPose(float dt)
{
    // An IK callback may have deactivated the game object or unbound the animator since the pose
    // was evaluated.
    if (!IsGameObjectActiveInHierarchy() || !HasBindings())
        return;
    {
        // The flag keeps the bindings from being cleared or rebuilt while the loops below hold a
        // raw pointer to them.
        AnimatorBusyScope busy(*this, kBusyWritingTransforms);
        const AnimatorGenericBindings* bindings = m_AvatarRuntime.generic.bindings;
        const ValueArray* values = m_AvatarRuntime.output != nullptr ? m_AvatarRuntime.output->values : nullptr;
        if (values != nullptr)
        {
            // Bounded by both counts, since either side may be shorter: 5 bound floats with 3
            // values write the first 3.
            for (size_t i = 0; i < bindings->properties.floats.size() && i < values->m_FloatCount; ++i)
                SetBoundFloatValue(bindings->properties.floats[i], values->m_FloatValues[i]);
            // Object references keep their instance IDs in the integer slots.
            for (size_t i = 0; i < bindings->properties.references.size() && i < values->m_IntCount; ++i)
                if (bindings->properties.references[i].boundType != 0)
                    SetBoundObjectReference(bindings->properties.references[i], values->m_IntValues[i]);
        }
        DispatchOwnTransformChanges();
    }
    if (m_AvatarRuntime.memory != nullptr)
        UpdateAvatarFirstEval(*m_AvatarRuntime.memory, dt);
}

void Animator::DispatchOwnTransformChanges()
{
    // Physics-mode animators tag the change as caused by animation; the others dispatch with no
    // flag.
    if (Transform* transform = GetGameObject().QueryComponent<Transform>())
        transform->DispatchPendingChanges(m_UpdateMode == kUpdateAnimatePhysics ? kTransformChangedByAnimation : 0u);
}
