#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Game/World/FogOfWar.h"

// Sits on a combatant of the player's side: clears the fog around it within its radius, reports its
// moves while its mover walks and keeps its combatant shown. Listed with the fog while enabled, until
// its combatant is destroyed.

namespace Marrowtide
{
class Combatant;
class NavMover;

class FogRevealer : public GameBehaviour, public IFogRevealer
{
    PLIMO_CLASS(FogRevealer, GameBehaviour)
public:
    void Ctor();

    void Start();
    void OnEnable();
    void OnDisable();
    void LateUpdate();
    void OnCombatantDestroyed(brenic::Ref<Combatant> sender);

    bool ClearsFog() override { return true; }
    bool IsRevealing() override { return true; }
    PlimoEngine::Vector3 GetPosition() override { return get_Position(); }
    float GetRadius() override { return radius; }

    brenic::Ref<Combatant> combatant;
    brenic::Ref<NavMover> mover;
    float radius;
    brenic::Ref<FogOfWar> fog;
    PlimoEngine::Vector3 lastPosition;

private:
    brenic::Ref<IFogRevealer> AsRevealer();
};
} // namespace Marrowtide
