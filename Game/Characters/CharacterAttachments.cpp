/*
 * Keeps a single reference to the character these attachments belong to: Init stores it, and
 * get_Owner returns whatever the latest Init passed in.
 */
#include "Game/Characters/CharacterAttachments.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

namespace Marrowtide
{
void CharacterAttachments::Init(brenic::Ref<Character> owner_)
{
    // A second call simply replaces the earlier owner.
    owner = owner_;
}

brenic::Ref<Character> CharacterAttachments::get_Owner()
{
    return owner;
}
} // namespace Marrowtide

using Marrowtide::CharacterAttachments;
PLIMO_DESCRIBE(CharacterAttachments, kMarrowtideImage, "", "CharacterAttachments")
{
    d.Field("owner", &CharacterAttachments::owner);
    d.Method("Init", &CharacterAttachments::Init);
    d.Method("get_Owner", &CharacterAttachments::get_Owner);
}
