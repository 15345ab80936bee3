#pragma once

#include "Managed/PlimoEngine/Animation/AnimationComponents.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/ClassRecord.h"
#include "Platform/Brenic/Exceptions.h"

#include <cstdint>
#include <string>
#include <vector>

// The engine started in this process on the sample bundle, whose script manager names the game and the
// cases' own assembly "MarrowtideUnitTests.dll".

extern const brenic::ImageRecord kGameUnitTestImage;

namespace Marrowtide
{
class FloatingTextQueue;
}

// Frames of 0.02 s.
void RunFrames(int count);
void RunFrameOf(uint64_t nanoseconds);
brenic::Ref<PlimoEngine::GameObject> NewObject(const char* name);
// The value last set on the animator's float of that name; NaN when none was.
float LastAnimatorFloat(brenic::Ref<PlimoEngine::Animator> animator, const char* name);
// The bool last set on the animator by that name: 0 or 1; -1 when none was.
int LastAnimatorBool(brenic::Ref<PlimoEngine::Animator> animator, const char* name);
// How often the animator's trigger of that name was set.
int AnimatorTriggerCount(brenic::Ref<PlimoEngine::Animator> animator, const char* name);
// The playback speed last set on the animator; NaN when none was.
float LastAnimatorSpeed(brenic::Ref<PlimoEngine::Animator> animator);
// Forgets what was recorded of every animator, so that a new one at a freed address starts clean.
void ClearAnimatorRecords();
// SetActive calls the engine was asked for since the start.
int EngineSetActiveCalls();
// A floating-text queue added to the object, switched off so that no frame shows what it holds: for cases
// that read what was queued and give it no popup.
brenic::Ref<Marrowtide::FloatingTextQueue> AddHeldTextQueue(brenic::Ref<PlimoEngine::GameObject> owner);
// The texts a floating-text queue holds, oldest first, left in place; those waiting for their delay apart.
std::vector<std::string> QueuedTexts(brenic::Ref<Marrowtide::FloatingTextQueue> queue);
std::vector<std::string> DelayedTexts(brenic::Ref<Marrowtide::FloatingTextQueue> queue);

// The class name (with namespace, "." when there is none) of what the call raised; empty when it returned.
template <typename F>
std::string RaisedName(F call)
{
    try
    {
        call();
    }
    catch (const brenic::ManagedException& raised)
    {
        const brenic::ClassRecord* klass = raised.exception->GetClass();
        return std::string(klass->namespaze) + "." + klass->name;
    }
    return {};
}
