#pragma once

#include "Platform/Brenic/ManagedClass.h"
#include "Platform/Brenic/Ref.h"

// A character in the blast of a thrown explosive: its distance from the impact as a share of the blast
// radius, and how likely it is hit (1 once thrown, less in a preview). It holds a reference, so it never
// crosses to native code.

namespace Marrowtide
{
class Combatant;

struct Hit
{
    PLIMO_VALUE_TYPE(Hit)
public:
    brenic::Ref<Combatant> target;
    float distance;
    float chance;
};
} // namespace Marrowtide
