#pragma once

#include "Game/Core/GameBehaviour.h"

// Sits on a combatant that stays hidden under the fog: shows it only while the fog reveals its place,
// tested one frame in ten and at once when its controller changes. It registers nothing. With labelsOnly
// only a character's labels (its plate and bubble) follow the fog: a person who takes no part in battles
// keeps his visible flag, which the battles read, and his texts do not stand over fogged ground.

namespace Marrowtide
{
class Combatant;
class FogOfWar;

class FogConcealed : public GameBehaviour
{
    PLIMO_CLASS(FogConcealed, GameBehaviour)
public:
    void Start();
    void Update();
    void OnControllerChanged(brenic::Ref<Combatant> sender);

    brenic::Ref<Combatant> combatant;
    bool labelsOnly;
    bool revealed;
    brenic::Ref<FogOfWar> fog;

private:
    void Show(bool shown);
};
} // namespace Marrowtide
