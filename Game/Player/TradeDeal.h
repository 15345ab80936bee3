#pragma once

#include "Platform/Brenic/ClassLibrary/Collections.h"

// What every deal between the player's character and a partner shares, whoever drives it: the goods
// changing hands and the name the partner is shown under.

namespace Marrowtide
{
class Character;
class Item;

// The given items go to the partner and the received ones to the own character: all leave, then all are
// added, so neither side's merge sees the other's goods half-moved.
void TradeItems(brenic::Ref<Character> own, brenic::Ref<Character> partner,
                brenic::Ref<System::Collections::Generic::List<brenic::Ref<Item>>> given,
                brenic::Ref<System::Collections::Generic::List<brenic::Ref<Item>>> received);
// The partner's display name when it has one, else its object's name.
brenic::Ref<System::String> DisplayNameOf(brenic::Ref<Character> partner);
} // namespace Marrowtide
