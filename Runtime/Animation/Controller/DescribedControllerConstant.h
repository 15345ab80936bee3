#pragma once

#include "Runtime/Animation/Controller/AnimatorController.h"

// A controller described in code (layers, parameters, first-layer states and trigger transitions) as a
// constant the state machines run: each state plays no clip and lasts its length, a trigger transition
// enters its state at once, and every state but the default one returns to it at its end.
// names receives the layer, parameter and state names by hash. Null when out of memory.
kinevra::ControllerConstant*
BuildDescribedControllerConstant(const dynamic_array<core::string>& layers,
                                 const dynamic_array<AnimatorControllerParameterDescription>& parameters,
                                 const dynamic_array<AnimatorControllerStateDescription>& states,
                                 const dynamic_array<AnimatorControllerTransitionDescription>& transitions,
                                 int32_t defaultState, kinevra::memory::Allocator& allocator,
                                 StringTable& names);
