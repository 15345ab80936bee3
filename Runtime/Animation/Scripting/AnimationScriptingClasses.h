#pragma once

// The managed classes of "PlimoEngine.dll" that stand for what animation hands to scripts. Looked up
// once and kept until scripting is torn down; rebuilt when it comes up again. Main thread only.
struct AnimationScriptingClasses
{
    void* animationEvent;
    void* animationClipPlayable;
    void* animationLayerMixerPlayable;
    void* animationMixerPlayable;
    void* animationOffsetPlayable;
    void* animationPlayableOutput;
    void* animatorControllerPlayable;
    void* animationState;
    void* animator;
    void* animatorClipInfo;
    void* animatorControllerParameter;
    void* animatorStateInfo;
    void* animatorTransitionInfo;
    void* humanBone;
    void* sharedBetweenAnimatorsAttribute;
    void* skeletonBone;
    void* stateMachineBehaviour;
};

// The record, filled on first use (its fill and clear then join the scripting lists). Null while the
// scripting hooks are not installed.
AnimationScriptingClasses* GetAnimationScriptingClasses();
// Lists the fill and clear with the scripting lists (once), so that scripting's start fills the record.
void RegisterAnimationScriptingClasses();
// The scripting lists' two operations.
void FillAnimationScriptingClasses();
void ClearAnimationScriptingClasses();
