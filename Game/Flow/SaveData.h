#pragma once

#include "Game/Core/GameBehaviour.h"

// The scene's record of play. So far what the units ask of it: the player's character and where it
// stands.

namespace Marrowtide
{
class Character;

class SaveData : public GameBehaviour
{
    PLIMO_CLASS(SaveData, GameBehaviour)
public:
    static void Cctor() {}
    // The scene's record, found again once the cached one was destroyed; null when there is none.
    static brenic::Ref<SaveData> get_Instance();
    brenic::Ref<Character> get_PlayerCharacter();
    // The live player character's position, or the record's own while there is none.
    PlimoEngine::Vector3 get_CharacterPosition();

    brenic::Ref<Character> playerCharacter;

private:
    static brenic::Ref<SaveData> instance;

    friend struct brenic::Describe<SaveData>;
};
} // namespace Marrowtide
