#pragma once

#include "Runtime/Animation/Animator/AnimatorInfo.h"
#include "Runtime/Animation/Animator/StateMachineBehaviourDispatch.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Playables/AnimationPlayable.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"

#include <cstdint>

class RuntimeAnimatorController;

// Status words of parameter operations: 1 success, otherwise the OR of what went wrong.
enum AnimatorParameterStatus : int32_t
{
    kParameterSucceeded = 1,
    kParameterTypeMismatch = 2,
    kParameterDoesNotExist = 4,
    kParameterControllerNotInitialized = 8,
    kParameterControlledByCurve = 16,
};

class AnimationLayerMixerPlayable;
class AnimationStateMachineMixerPlayable;
class ControllerStateMixers;
namespace kinevra
{
struct ClipMuscleConstant;
struct ControllerConstant;
struct ControllerEvaluationInput;
struct ControllerEvaluationWorkspace;
struct ControllerRuntimeMemory;
struct StateMachineConstant;
struct StateMachineMemory;
struct StateMachineOutput;
struct ValueArray;
struct ValueConstant;
} // namespace kinevra

// Runs a controller inside a playable graph: the controller's run-time memory (its layers' state machines,
// layer weights and parameter values) and an internal graph the state machines drive: a layer mixer, a
// state-machine mixer per layer and under each a current and a next state mixer of clip playables. A
// playable whose controller is missing or cannot run is not initialised: it answers status 8 and has no
// layers.
class AnimatorControllerPlayable : public AnimationPlayable, public IStateMachineBehaviourSender
{
public:
    AnimatorControllerPlayable();
    ~AnimatorControllerPlayable() override;
    PlayableTypeName GetPlayableType() const override
    {
        return {"PlimoEngine.Animations", "AnimatorControllerPlayable"};
    }

    RuntimeAnimatorController* GetController() const { return m_Controller; }
    Object* GetAsset() const override;
    void SetController(RuntimeAnimatorController* controller);
    bool IsInitialized() const { return m_Memory != nullptr; }
    bool CanRunMultithreaded() override { return m_SupportsMultithread && Playable::CanRunMultithreaded(); }
    // One frame of every state machine, unless the memory plays back a recording.
    void PrepareFrame(const PlayableFrameInfo& frame) override;
    void EvaluateStateMachines(float deltaTime);
    void Release() override;
    // Binding maps each parameter that a generic curve of the Animator's class drives to that binding.
    void Bind(const AnimationBindingContext& context) override;
    void Unbind() override;
    // Curve-driven parameters: the root-motion pass lets the clips write them and reads them back; the
    // pose pass keeps them out of the values it hands on.
    void EvaluateRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                            AnimationPassOutputHolder& output) override;
    void EvaluatePose(const AnimationBindingContext& context, const AnimationPassInput& input,
                      AnimationPassOutputHolder& output) override;
    // Each layer's poses capture what that layer wrote, not the blend of all layers.
    void CapturePoses(const AnimationBindingContext& context, const AnimationPassOutput* output) override;
    // The generic binding that drives the parameter at that index; -1 for none or while unbound.
    int32_t GetParameterCurveBinding(size_t parameter) const
    {
        return parameter < m_CurveMap.size() ? m_CurveMap[parameter] : -1;
    }
    void CollectClips(dynamic_array<AnimationClip*>& clips) override;
    void CollectControllerPlayables(dynamic_array<Playable*>& playables) override;
    void LinkDependents(ObjectLinkList& dependents) override;
    void GatherAnimationEvents(dynamic_array<AnimationEventRange>& ranges, float weight) override;
    // Bit 0 makes the machine's current state hand on its clips' events at weight 0, bit 1 the next state.
    void SetStateMachineEventMode(uint32_t machine, uint32_t mode);

    // The controller's state-machine behaviours: shared ones as they are, the others cloned for this
    // playable (hidden, destroyed with it). True when there are any.
    bool InstantiateBehaviours();
    void DestroyBehaviours();
    bool CanSend() const override { return IsInitialized(); }
    bool HasBehaviours() const override { return !m_Behaviours.empty(); }
    const dynamic_array<int32_t>& GetBehaviourInstances() const override { return m_Behaviours; }
    const StateMachineBehaviourVectorDescription* GetBehaviourRanges() const override;
    // The object the behaviours' messages name, set by the Animator that binds this playable.
    void SetBehaviourOwner(Object* owner) { m_BehaviourDispatcher.owner = owner; }
    const StateMachineBehaviourDispatcher& GetBehaviourDispatcher() const { return m_BehaviourDispatcher; }
    // What state machine machine's last evaluation reported; null past the machines.
    const kinevra::StateMachineOutput* GetStateMachineOutput(uint32_t machine) const;
    // The state machine the layer plays; -1 for none.
    int32_t GetLayerStateMachine(int32_t layer) const;
    // The memory the evaluation works on; a callback that replaces the controller replaces it.
    const kinevra::ControllerRuntimeMemory* GetControllerMemory() const { return m_Memory; }
    // Turns the memory into one block from allocator, which must outlive it; a block already stays.
    void SaveMemoryToBlob(kinevra::memory::Allocator& allocator);
    // Copies a recorded memory over the current one (in its block when it fits, else in a new block
    // from allocator) and plays it back: the state machines stop stepping until the memory is replaced.
    void RestoreMemory(kinevra::ControllerRuntimeMemory& source, kinevra::memory::Allocator& allocator);
    // Gives the current and next states' leaves their clips again, after a restored memory.
    void SyncStateClips();
    // Bytes of the memory's block; 0 while the memory is not one block.
    size_t GetMemoryBlobSize() const { return m_MemoryBlobSize; }

    // The Animator's writes and reads of the controller memory.
    void SetSpeed(float speed);
    void MarkFirstEvalDone();
    bool IsLayerInTransition(int32_t layer) const;
    // Whether the layer asks for an IK pass; false when not initialised or past the layers.
    bool IsLayerIKPassEnabled(int32_t layer) const;
    const kinevra::StateMachineMemory* GetStateMachineMemory(int32_t layer) const;
    // The layer mixer the internal graph hangs from; null without a controller.
    AnimationLayerMixerPlayable* GetLayerMixer() const { return m_LayerMixer; }
    AnimationStateMachineMixerPlayable* GetStateMachineMixer(int32_t layer) const;

    int32_t SetFloat(int32_t id, float value);
    int32_t GetFloat(int32_t id, float* value) const;
    int32_t SetInteger(int32_t id, int32_t value);
    int32_t GetInteger(int32_t id, int32_t* value) const;
    int32_t SetBool(int32_t id, bool value);
    int32_t GetBool(int32_t id, bool* value) const;
    int32_t SetTrigger(int32_t id);
    int32_t ResetTrigger(int32_t id);
    int32_t IsParameterControlledByCurve(int32_t id) const;
    // Marks a parameter as driven by a curve of the playing clips.
    void SetParameterControlledByCurve(int32_t id, bool controlled);
    // Logs each failure bit of the status as a warning, naming the parameter by text.
    void ReportParameterError(int32_t status, const char* parameter) const;

    int32_t GetLayerCount() const;
    // Silent false when not initialised; a warning for an index out of range.
    bool ValidateLayerIndex(int32_t layer) const;
    const core::string& GetLayerName(int32_t layer) const;
    // -1 when no layer has the name.
    int32_t GetLayerIndex(const core::string& name) const;
    float GetLayerWeight(int32_t layer) const;
    void SetLayerWeight(int32_t layer, float weight);

    // Null when not initialised.
    const dynamic_array<AnimatorControllerParameterDescription>* GetParameters() const;

    // which: 0 current, 1 next (only in a transition), 2 the state the last transition left, 3 the state
    // an interruption left. False, with the record zeroed, when there is no such state.
    bool GetAnimatorStateInfo(int32_t layer, int32_t which, AnimatorStateInfo& info) const;
    bool GetAnimatorStateInfo(int32_t layer, bool current, AnimatorStateInfo& info) const
    {
        return GetAnimatorStateInfo(layer, current ? 0 : 1, info);
    }
    bool GetAnimatorTransitionInfo(int32_t layer, AnimatorTransitionInfo& info) const;
    bool GetAnimatorClipInfo(int32_t layer, bool current, dynamic_array<AnimatorClipInfoRecord>& clips) const;
    int32_t GetAnimatorClipInfoCount(int32_t layer, bool current) const;
    bool IsInTransition(int32_t layer) const;
    bool HasState(int32_t layer, int32_t stateID) const;
    // Layer -1 searches the layers for the state; time -infinity keeps a current state playing.
    void CrossFade(int32_t layer, int32_t stateNameHash, bool fixedTime, float time, float transitionDuration,
                   float normalizedTransitionTime);
    // The layer or parameter name with that hash; empty when none has it.
    core::string ResolveHash(int32_t hash) const;

private:
    struct Records
    {
        kinevra::ControllerEvaluationInput* input;
        kinevra::ControllerRuntimeMemory* memory;
        kinevra::ControllerEvaluationWorkspace* workspace;
        // Set when memory is one block from that allocator.
        kinevra::memory::Allocator* memoryBlock;
    };

    void CreateControllerMemory();
    void BuildInternalGraph();
    void DestroyInternalGraph();
    void ApplyLayerWeights();
    // Records of a replaced controller wait while an evaluation may still read them.
    void RetireRecords();
    // block: the allocator memory is one block from, null for a structured memory.
    void ReplaceMemory(kinevra::ControllerRuntimeMemory* memory, kinevra::memory::Allocator* block,
                       size_t size);
    void ReleaseRetiredRecords();
    // The parameter's value constant index and type; null when the status is not success.
    const kinevra::ValueConstant* FindParameter(int32_t id, bool setting, int32_t* status) const;
    kinevra::ValueArray* Values() const;
    bool ValidateGotoState(int32_t& layer, uint32_t stateHash) const;
    void DestroyCurveBuffers();
    // The input's mask with every curve-driven value writable or not; false without a curve map.
    bool PrepareCurveMask(const AnimationBindingContext& context, const AnimationPassInput& input,
                          bool writable, AnimationPassInput& pass);
    const kinevra::StateMachineMemory* LayerMemory(int32_t layer,
                                                   const kinevra::StateMachineConstant** machine) const;

    PPtr<RuntimeAnimatorController> m_Controller;
    const kinevra::ControllerConstant* m_Constant = nullptr;
    kinevra::ControllerEvaluationInput* m_Input = nullptr;
    kinevra::ControllerRuntimeMemory* m_Memory = nullptr;
    kinevra::ControllerEvaluationWorkspace* m_Workspace = nullptr;
    kinevra::memory::Allocator* m_MemoryBlockAllocator = nullptr;
    size_t m_MemoryBlobSize = 0;
    dynamic_array<Records> m_Retired;
    dynamic_array<AnimatorControllerParameterDescription> m_Parameters;
    dynamic_array<core::string> m_LayerNames;
    dynamic_array<uint8_t> m_CurveDriven;
    dynamic_array<int32_t> m_CurveMap;
    // The context's defaults with the parameters' values in the curve-driven slots, and the pass mask.
    kinevra::ValueArray* m_CurveBuffer = nullptr;
    kinevra::ValueArrayMask* m_CurveMask = nullptr;
    // Indexed by a leaf's clip ID.
    dynamic_array<AnimationClip*> m_Clips;
    dynamic_array<const kinevra::ClipMuscleConstant*> m_ClipConstants;
    dynamic_array<float> m_MotionSetWeights;
    AnimationLayerMixerPlayable* m_LayerMixer = nullptr;
    // Per state machine, the mixers of its motion sets.
    dynamic_array<ControllerStateMixers*> m_StateMixers;
    dynamic_array<int32_t> m_Behaviours;
    StateMachineBehaviourDispatcher m_BehaviourDispatcher;
    bool m_SupportsMultithread = true;
    bool m_Evaluating = false;
};
