#pragma once

// The animators that play their own controller's states, stepped once a frame in the director update.
class Animator;

void RegisterAnimatorStates(Animator& animator);
void UnregisterAnimatorStates(Animator& animator);
void UpdateAnimatorStates(float deltaTime);
