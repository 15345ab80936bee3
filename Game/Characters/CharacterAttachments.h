#pragma once

#include "Game/Core/GameBehaviour.h"

// The pieces a character wears or carries in view. So far the character it belongs to, given when the
// character gets its controller.

namespace Marrowtide
{
class Character;

class CharacterAttachments : public GameBehaviour
{
    PLIMO_CLASS(CharacterAttachments, GameBehaviour)
public:
    void Init(brenic::Ref<Character> owner_);
    brenic::Ref<Character> get_Owner();

private:
    brenic::Ref<Character> owner;

    friend struct brenic::Describe<CharacterAttachments>;
};
} // namespace Marrowtide
