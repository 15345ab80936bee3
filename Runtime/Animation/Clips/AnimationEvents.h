#pragma once

#include "Runtime/Animation/Clips/AnimationEvent.h"

class AnimationClip;
class Component;
struct AnimatorClipInfoValue;
struct AnimatorStateInfo;

// Delivering a clip's events to the scripts of the animated game object. Main thread only.

// Calls the event's method on every script component of the component's game object that has one, with
// the argument its one parameter asks for. A method whose parameters cannot be served is reported once
// per script, and a method that throws is logged; neither stops the others. The state is the legacy
// state firing it, the two records the animator's; each may be null. False when the game object is not
// active in the hierarchy, and nothing is called.
bool FireEvent(const AnimationEvent& event, Component& component, void* state,
               const AnimatorStateInfo* stateInfo, const AnimatorClipInfoValue* clipInfo);

// The stretch of clip time an animator's state advanced over in one update.
struct AnimationEventWindow
{
    float currentTime;
    float previousTime;
    const AnimatorStateInfo* stateInfo;
    const AnimatorClipInfoValue* clipInfo;
    float speed;
    // Whether an event at time 0 fires when the last loop of a looping clip is reached.
    bool fireTimeZeroOnLastLoop;
};

// Fires, through FireEvent, the clip's events crossed from the previous to the current time: every loop
// of a looping clip in between, forwards in (previous, current], backwards in [current, previous).
void FireEventsInWindow(const AnimationClip& clip, const AnimationEventWindow& window, Component& animator);
