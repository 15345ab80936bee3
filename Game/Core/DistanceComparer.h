#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Math/Vectors.h"

#include <cstdint>

// Orders scene objects by their distance from a centre: nearest first, or farthest first when the flag
// is set. Equal distances compare equal.

namespace Marrowtide
{
class DistanceComparer : public System::Object
{
    PLIMO_CLASS(DistanceComparer, System::Object)
public:
    static brenic::Ref<DistanceComparer> New(PlimoEngine::Vector3 centre);
    static brenic::Ref<DistanceComparer> New();
    // Raises NullReferenceException for a null argument.
    int32_t Compare(brenic::Ref<GameBehaviour> a, brenic::Ref<GameBehaviour> b);

    int32_t farthestFirst;
    PlimoEngine::Vector3 centre;
};

// Largest priority first; equal priorities compare equal.
class PriorityComparer : public System::Object
{
    PLIMO_CLASS(PriorityComparer, System::Object)
public:
    static int32_t Compare(int32_t a, int32_t b) { return b < a ? -1 : (a < b ? 1 : 0); }
};
} // namespace Marrowtide
