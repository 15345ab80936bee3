#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Game/World/FogOfWar.h"

// Keeps a non-player character hidden outside what the player's side can see: registered with the fog
// from the character's appearance to its removal, its visibility re-tested one frame in ten. Forced
// visible (the character's battle turn) it shows at once and reports its moves instead. A seen character
// has the fog cleared around it; it never reveals others.

namespace Marrowtide
{
class Combatant;
class NavMover;

class SightWatcher : public GameBehaviour, public IFogRevealer
{
    PLIMO_CLASS(SightWatcher, GameBehaviour)
public:
    void Ctor();

    void Start();
    void Update();
    void OnAppeared(brenic::Ref<Combatant> sender);
    void OnRemoved(brenic::Ref<Combatant> sender);
    // True shows the character whatever is seen; false hands it back to sight.
    void SetForcedVisible(bool value);
    // Shows or hides the character on a change.
    void SetVisible(bool value);
    bool get_ForcedVisible() { return forcedVisible; }
    bool get_Visible() { return visible; }

    bool ClearsFog() override { return visible; }
    bool IsRevealing() override { return false; }
    PlimoEngine::Vector3 GetPosition() override;
    float GetRadius() override { return radius; }

    brenic::Ref<Combatant> character;
    brenic::Ref<NavMover> agent;
    float radius;

private:
    bool Seen();
    brenic::Ref<IFogRevealer> AsParticipant();

    bool forcedVisible;
    bool visible;
    brenic::Ref<FogOfWar> registry;
    PlimoEngine::Vector3 lastPosition;

    friend struct brenic::Describe<SightWatcher>;
};
} // namespace Marrowtide
