#pragma once

#include "Runtime/Animation/Animator/AnimatorBinding.h"
#include "Runtime/Animation/Animator/AnimatorInfo.h"
#include "Runtime/Animation/Playables/AnimationBindingContext.h"
#include "Runtime/Animation/Playables/AnimatorOutputList.h"
#include "Runtime/SceneGraph/Messages/ObjectLinkList.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/SceneGraph/Objects/TransferVisitorsForward.h"

#include <cstdint>

class AnimatorController;
class AnimatorControllerPlayable;
class AnimationClip;
class AnimationPlayableOutput;
class PlayableGraph;
class Avatar;
class RuntimeAnimatorController;
struct ClipSetBindings;
struct AnimatorJob;
struct TransformHierarchy;
struct AnimatorJobList;
class PlayableOutput;

// The component that animates its game object: its own graph plays its controller through a controller
// playable, and its speed and parameters reach the controller playables that play through it. An
// animator that no output feeds answers status 64; setters with no controller playable answer 0.
class Animator : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(Animator, Behaviour)
public:
    enum : int32_t
    {
        kAnimatorWithoutOutputs = 64,
    };

    enum CullingMode : int32_t
    {
        kCullingNone = 0,
        kCullingPose = 1,
        kCullingAll = 2,
    };
    enum UpdateMode : int32_t
    {
        kUpdateGameTime = 0,
        kUpdateAnimatePhysics = 1,
        kUpdateUnscaledGameTime = 2,
    };

    // Re-entrancy bits: while transforms are written, bindings are neither cleared nor rebuilt.
    enum : uint32_t
    {
        kBusyRootMotion = 0x2,
        kBusyInverseKinematics = 0x4,
        kBusyFiringEvents = 0x8,
        kBusyWritingTransforms = 0x10,
    };
    // The event kind the Animator's own object callbacks hear before its bindings go.
    static constexpr int32_t kAnimatorEventBindingsCleared = 3;

    Animator(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Animator() override;

    static void InitializeClass();
    void PostLoad(PostLoadMode mode) override;
    void OnWillDestroy() override;
    void Deactivate(int mode) override;

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // The settings a user resets; the asset references and the two optimisation choices stay.
    void ResetDefaults() override;

    Avatar* GetAvatar() const;
    void SetAvatar(Avatar* avatar);
    int32_t GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int32_t mode) { m_CullingMode = mode; }
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int32_t mode) { m_UpdateMode = mode; }
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    void SetLinearVelocityBlending(bool blend) { m_LinearVelocityBlending = blend; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    void SetHasTransformHierarchy(bool has) { m_HasTransformHierarchy = has; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetAllowConstantClipSamplingOptimization(bool allow) { m_AllowConstantClipSamplingOptimization = allow; }

    // An enabled animator plays its graph, with its controller's playable as the own output's source.
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    float GetSpeed() const { return m_Speed; }
    // Below 0 (and NaN) is 0; the own controller playable plays at it.
    void SetSpeed(float speed);
    // The playable of the animator's own controller in its graph; null without controller or graph.
    AnimatorControllerPlayable* GetControllerPlayable() const;
    void CreateControllerPlayable();
    void DestroyControllerPlayable();

    // Binding is lazy: whatever invalidates it clears it, and the next question rebuilds it.
    bool IsBound();
    void Rebind();
    void ClearBindings();
    void ClearGenericBindings();
    // Puts the bound defaults back on the targets; the own transform stays under root motion.
    void WriteDefaultValues();
    // Binds the avatar when needed.
    const kinevra::AvatarConstant* GetAvatarConstant();
    bool IsHuman() const;
    // Whether the pose step reads the world pose: the human passes, and an avatar skeleton's root node.
    bool PoseStepReadsWorldPose() const;
    const AnimatorAvatarRuntime& GetAvatarRuntime() const { return m_AvatarRuntime; }
    const AnimationBindingContext& GetBindingContext() const { return m_BindingContext; }
    const dynamic_array<int32_t>& GetAnimatedRenderers() const { return m_AnimatedRenderers; }
    // Clips of further outputs that play through this Animator; with any, it binds a clip set of its own
    // instead of borrowing its controller's.
    void SetBoundClips(AnimationClip* const* clips, size_t count);
    // Culling: the renderers below the animator tell it when they become visible or invisible, or go.
    void TrackRenderers();
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    const dynamic_array<int32_t>& GetCullingRenderers() const { return m_CullingRenderers; }
    static void OnRendererEvent(void* userData, Object* renderer, int32_t eventKind);

    // The animation outputs that feed this Animator, in the order they registered; each is kept once.
    void AddOutput(AnimationPlayableOutput& output);
    void RemoveOutput(AnimationPlayableOutput& output);
    // An output's per-frame check: a tree whose topology changed since it was bound is rebound in place.
    void CheckOutput(Playable* source, int32_t port);
    // The controller playables of every output's source, in output order.
    void CollectControllerPlayables();
    const dynamic_array<AnimatorControllerPlayable*>& GetControllerPlayables() const { return m_ControllerPlayables; }
    const dynamic_array<AnimatorOutputBinding>& GetOutputs() const { return m_Outputs; }
    // The animator's own graph with its "AnimatorOuput" output; made when it is first added to its
    // manager or bound, destroyed with it.
    PlayableGraph* GetGraph() const;
    AnimationPlayableOutput* GetOwnOutput() const;
    // Stage 0 (fixed update) when animating with physics, else 3; ignored while the graph plays.
    void ApplyUpdateModeToGraph();

    // The two batch steps every animation output registers with the director: the state step advances
    // the controllers, root motion and events of every Animator of the stage, the pose step evaluates and
    // writes their poses. The heavy work runs on job threads; whatever reaches scripts, on the main thread.
    static void StateStep(PlayableOutput* const* outputs, size_t count);
    static void PoseStep(PlayableOutput* const* outputs, size_t count);
    // catchUp also updates disabled animators (the update on becoming visible).
    static void UpdateBatch(PlayableOutput* const* outputs, size_t count, bool statePass, bool posePass,
                            bool catchUp);

    // Root motion of the last state step, in world space.
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const Vector3f& GetAngularVelocity() const { return m_AngularVelocity; }
    // Moves the game object by the last state step's root motion, unless another component takes it.
    void ApplyBuiltinRootMotion();
    bool GetFireAnimationEvents() const { return m_FireAnimationEvents; }
    void SetFireAnimationEvents(bool fire) { m_FireAnimationEvents = fire; }

    uint32_t GetBusyFlags() const { return m_BusyFlags; }
    void SetBusyFlags(uint32_t flags) { m_BusyFlags = flags; }
    ObjectLinkList& GetForwardDependents() { return m_ForwardDependents; }
    ObjectLinkList& GetMotionDependents() { return m_MotionDependents; }

    bool IsInitialized() const { return m_Initialized; }
    // The graph that plays through this animator binds it, with the controller playables it drives.
    void BindControllerPlayables(AnimatorControllerPlayable* const* playables, size_t count);
    // The most layers any controller playable it was bound with had; never lowered, so that per-layer
    // state sized by it stays valid when a controller with fewer layers replaces one with more.
    int32_t GetMaxLayerCount() const { return m_MaxLayerCount; }
    void Unbind();
    // Delivers the messages of mask that the controller playables' last state-machine evaluations
    // reported to their behaviours; true when some behaviour method ran to its end.
    bool SendStateMachineBehaviourMessages(uint32_t mask);

    int32_t SetFloat(int32_t id, float value);
    int32_t GetFloat(int32_t id, float* value) const;
    int32_t SetBool(int32_t id, bool value);
    int32_t SetTrigger(int32_t id);
    int32_t GetBool(int32_t id, bool* value) const;
    // Zero unless initialised with a controller.
    void GetAnimatorStateInfo(int32_t layer, bool current, AnimatorStateInfo& info) const;
    // Warnings for type mismatch, missing and curve-driven parameters; other statuses are not reported.
    void ReportParameterError(int32_t status, const char* parameter) const;

private:

    // Asked several times per animator and step: inline.
    bool HasBindings() const { return m_AvatarRuntime.isAvatarBound && m_AvatarRuntime.generic.bindings != nullptr; }
    bool AnyTrackedRendererVisible() const;
    int FindOutput(AnimationPlayableOutput& output);
    void CreateGraph();
    void DestroyGraph();
    void UntrackRenderers();
    void PushVisibility();
    bool IsGameObjectActiveInHierarchy() const;
    void BindAvatar();
    void BindSkeleton(Transform& root);
    bool BindController();
    AnimatorGenericBindings* BuildGenericBindings(const ClipSetBindings& clipSet);
    void BuildBindingContext();
    void BindPlayables();
    // Whether some controller playable it plays holds state-machine behaviours.
    void NoteStateMachineBehaviours();
    void ComputeWorldPose();
    void ComputeWorldPose(const TransformHierarchy& hierarchy, uint32_t node);

    // The batch steps' per-Animator work (AnimatorBatchUpdate.cpp, AnimatorRootMotion.cpp).
    static void CollectJobs(PlayableOutput* const* outputs, size_t count, AnimatorJobList jobs,
                            AnimatorJobList* ikJobs, bool isStatePass, bool catchUp);
    static void StateJob(void* jobs, unsigned index);
    static void PoseJob(void* jobs, unsigned index);
    static void RetargetJob(void* jobs, unsigned index);
    static void IKJob(void* jobs, unsigned index);
    float StepTime(float dt, float unscaledDt) const;
    void PrepareAvatarInput(float stepTime);
    void FireGatheredEvents(AnimatorJob& job);
    void EvaluateRootMotion(AnimatorJob& job);
    void EvaluatePose(AnimatorJob& job);
    void RootMotionStep();
    void WriteRootTransform(bool skipPositionAndRotation);
    bool SetWorldPose(const Vector3f& position, const Quaternionf& rotation);
    void WritePose();
    void WriteSkeletonPoseWithoutHierarchy();
    void WriteExposedTransforms(const kinevra::Skeleton& skeleton, const kinevra::SkeletonPose& local);
    bool WantsIK(int32_t layer);
    void OnAnimatorIK(int32_t layer);
    void FinishPose(float dt);
    void DispatchOwnTransformChanges();
    AnimatorEvaluationConstant MakeEvaluationConstant() const;
    // The value masks of the two passes, made at first use after each binding.
    const kinevra::ValueArrayMask* GetPassMask(bool rootMotion);
    void ReleasePassMasks();


    dynamic_array<AnimatorControllerPlayable*> m_ControllerPlayables;
    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int32_t m_CullingMode = kCullingNone;
    int32_t m_UpdateMode = kUpdateGameTime;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;
    PlayableHandle m_ControllerPlayable = kNullPlayableHandle;
    float m_Speed = 1.0f;
    bool m_Initialized = false;

    uint32_t m_BusyFlags = 0;
    bool m_FireAnimationEvents = true;
    bool m_HasStateMachineBehaviours = false;
    kinevra::ValueArrayMask* m_RootMotionMask = nullptr;
    kinevra::ValueArrayMask* m_PoseMask = nullptr;
    Vector3f m_DeltaPosition{0, 0, 0};
    Vector3f m_Velocity{0, 0, 0};
    Vector3f m_AngularVelocity{0, 0, 0};
    int32_t m_MaxLayerCount = 0;
    bool m_Visible = false;
    dynamic_array<int32_t> m_CullingRenderers;
    dynamic_array<AnimatorOutputBinding> m_Outputs;
    PlayableGraphHandle m_Graph{nullptr, 0};
    PlayableOutputHandle m_OwnOutput{nullptr, 0};
    AnimatorAvatarRuntime m_AvatarRuntime;
    AnimationBindingContext m_BindingContext;
    dynamic_array<AnimationClip*> m_ClipList;
    dynamic_array<AnimationClip*> m_BoundClips;
    dynamic_array<int32_t> m_AnimatedRenderers;
    SingleObjectLink m_AvatarLink;
    ObjectLinkList m_MotionDependents;
    ObjectLinkList m_ControllerDependents;
    ObjectLinkList m_ForwardDependents;
};
