#pragma once

#include "Runtime/Animation/Kinevra/Transfer/StateMachineBehaviourVectorDescription.h"

// The behaviour ranges are searched by halving: they are put in key order (state identifier unsigned,
// then layer signed) once a controller has them, whatever order they were stored in.
void SortBehaviourRanges(StateMachineBehaviourVectorDescription& description);
// The range of the key; null when no range has exactly that key.
const StateRange* FindBehaviourRange(const StateMachineBehaviourVectorDescription& description, uint32_t key,
                                     int32_t layer);
