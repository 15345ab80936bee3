#pragma once

#include "Game/Core/GameBehaviour.h"

// Two sets of fixed points around the object, from which fighters pick the one whose direction from
// them turns furthest away from where they look.

namespace Marrowtide
{
class CoverPointSet : public GameBehaviour
{
    PLIMO_CLASS(CoverPointSet, GameBehaviour)
public:
    using Offsets = brenic::Array<PlimoEngine::Vector3>;

    static void Cctor() {}
    static brenic::Ref<CoverPointSet> get_Instance();

    // The point at least the distance from `from` on the ground plane making the widest angle with the
    // direction towards `towards`; `from` itself when none is that far.
    PlimoEngine::Vector3 PickCoverPoint(PlimoEngine::Vector3 from, PlimoEngine::Vector3 towards,
                                        float minDistance);
    PlimoEngine::Vector3 PickFlankPoint(PlimoEngine::Vector3 from, PlimoEngine::Vector3 towards,
                                        float minDistance);

    brenic::Ref<Offsets> coverOffsets;
    brenic::Ref<Offsets> flankOffsets;

private:
    PlimoEngine::Vector3 PickPoint(brenic::Ref<Offsets> offsets, PlimoEngine::Vector3 from,
                                   PlimoEngine::Vector3 towards, float minDistance);

    static brenic::Ref<CoverPointSet> instance;
    friend struct brenic::Describe<CoverPointSet>;
};
} // namespace Marrowtide
