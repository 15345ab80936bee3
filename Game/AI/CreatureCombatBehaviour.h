#pragma once

#include "Game/AI/ActivityZone.h"
#include "Game/AI/CreatureBehaviour.h"
#include "Game/Combat/AttackListeners.h"
#include "Game/World/CameraRig.h"
#include "Game/World/NavMover.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// A creature's part in a fight: in its turn it closes in on the player along a path within its action
// points and strikes once in reach; it joins a fight that a creature of its zone nearby is engaged in.
// The turn goes on from the mover's arrival or the end of a strike, paced by delayed calls.

namespace Marrowtide
{
class CreatureCombatBehaviour : public CreatureBehaviour, public IAttackListener
{
    PLIMO_CLASS(CreatureCombatBehaviour, CreatureBehaviour)
public:
    using PointList = System::Collections::Generic::List<PlimoEngine::Vector3>;
    using CreatureList = System::Collections::Generic::List<brenic::Ref<Creature>>;

    void Attach(brenic::Ref<StateUnit> unit_) override;
    void Detach(brenic::Ref<StateUnit> unit_) override;
    void OnTurn(brenic::Ref<StateUnit> unit_) override;
    // The player within engageRange, measured in 3-D.
    bool ShouldEngage() override;

    // Engaged itself, or an ally of its zone within engageRange (on the ground plane) is.
    bool EngagedWithAllies();
    void Act();
    // False while the points are below the strike's cost; otherwise pays it and starts the strike.
    bool TryAttack(brenic::Ref<Combatant> attacked);
    // False for an empty path or no points left; a longer path is cut to the points left.
    bool MoveAlong(brenic::Ref<PointList> path);
    // The other creatures of the zone, in the zone's order; empty without a zone.
    brenic::Ref<CreatureList> GetAllies();
    void EndTurnActions();

    void OnAttackResolved(int32_t outcome, brenic::Ref<Combatant> attacked,
                          const DamageRecord& record) override;
    // The turn goes on only while the target lives.
    void OnAttackFinished(brenic::Ref<Combatant> attacked) override;

    brenic::Ref<ActivityZone> get_Zone() { return zone; }
    void set_Zone(brenic::Ref<ActivityZone> value) { zone = value; }
    int32_t get_ActionPoints() { return actionPoints; }
    void set_ActionPoints(int32_t value) { actionPoints = value; }

    float engageRange;

protected:
    brenic::Ref<CameraRig> cameraRig;
    brenic::Ref<ActivityZone> zone;
    int32_t actionPoints;

private:
    void Start();
    void OnPointReached(brenic::Ref<NavMover> mover);
    void OnArrived(brenic::Ref<NavMover> mover);

    friend struct brenic::Describe<CreatureCombatBehaviour>;
};
} // namespace Marrowtide
