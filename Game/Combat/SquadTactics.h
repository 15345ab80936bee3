#pragma once

#include "Game/AI/PathPlanner.h"
#include "Game/World/CoverZone.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// What a group of computer-controlled fighters shares: the threat they fight, the cover zones near it and
// which member holds which, and the plans that fill a member's path into cover, straight at the threat
// until a good shot opens, or away from crowding mates towards the threat.

namespace Marrowtide
{
class Character;
class Combatant;

class SquadTactics : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(SquadTactics, PlimoEngine::MonoBehaviour)
public:
    using PointList = PathPlanner::PointList;
    using CoverMap = System::Collections::Generic::Dictionary<brenic::Ref<Character>, brenic::Ref<CoverZone>>;
    using MemberList = System::Collections::Generic::List<brenic::Ref<Character>>;
    using CoverList = System::Collections::Generic::List<brenic::Ref<CoverZone>>;
    using Offsets = brenic::Array<PlimoEngine::Vector3>;

    void Ctor();
    static void Cctor() {}
    static brenic::Ref<SquadTactics> get_Instance();
    brenic::Ref<PathPlanner> get_PathPlanner();

    void Reset();
    // Rebuilds the free zones near the threat; zones held stay held.
    void SetThreat(brenic::Ref<Character> value);
    void Register(brenic::Ref<Character> member);
    // A removed member's zone is not freed: it may still be where the member fell.
    void OnMemberRemoved(brenic::Ref<Combatant> removed);
    bool PlanCoverMove(brenic::Ref<Character> member, brenic::Ref<PointList> out, float minValue);
    bool PlanApproach(brenic::Ref<Character> member, brenic::Ref<PointList> out, float minValue);
    bool PlanAdvance(brenic::Ref<Character> member, int32_t steps, brenic::Ref<PointList> out);
    bool IsCrowded(brenic::Ref<Character> member, PlimoEngine::Vector3 point, float radius);
    // From the nearest mate within the radius to the member; zero when none is.
    PlimoEngine::Vector3 GetNearestMateOffset(brenic::Ref<Character> member, float radius);
    // The point turned about the centre by each multiple of the step; empty for a step of 0.
    static brenic::Ref<Offsets> RingOffsets(PlimoEngine::Vector3 point, PlimoEngine::Vector3 centre,
                                            float step);

    float gatherRadius;
    float spacing;
    float reserveRange;
    float approachRange;
    brenic::Ref<Character> threat;

private:
    void Enrol(brenic::Ref<Character> member);
    float HitValue(brenic::Ref<Character> member, PlimoEngine::Vector3 from);
    void RemoveFrom(brenic::Ref<CoverList> list, brenic::Ref<CoverZone> zone);

    brenic::Ref<PathPlanner> planner;
    brenic::Ref<CoverMap> assignedCover;
    brenic::Ref<MemberList> members;
    brenic::Ref<CoverList> freeCover;
    static brenic::Ref<SquadTactics> instance;

    friend struct brenic::Describe<SquadTactics>;
};
} // namespace Marrowtide
