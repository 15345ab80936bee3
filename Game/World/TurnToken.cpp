/*
 * Passes a battle turn along: Give records the holder and runs its turn, and EndTurn hands the
 * token to the TurnEnded listeners. EndTurn leaves the holder as it is until the next Give.
 */
#include "Game/World/TurnToken.h"

#include "Game/AI/Unit.h"
#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;

namespace Marrowtide
{
void TurnToken::add_TurnEnded(Ref<TokenHandler> handler)
{
    AddHandler(TurnEnded, handler);
}

void TurnToken::remove_TurnEnded(Ref<TokenHandler> handler)
{
    RemoveHandler(TurnEnded, handler);
}

void TurnToken::Give(Ref<Unit> unit)
{
    // Set before TakeTurn, so a unit that ends its turn inside that call is already the holder.
    holder = unit;
    unit->TakeTurn(this);
}

void TurnToken::EndTurn()
{
    RaiseEvent(TurnEnded, Ref<TurnToken>(this));
}
} // namespace Marrowtide

using Marrowtide::TurnToken;
PLIMO_DESCRIBE(TurnToken, kMarrowtideImage, "", "TurnToken")
{
    d.Field("TurnEnded", &TurnToken::TurnEnded).Field("holder", &TurnToken::holder);
    d.Method("add_TurnEnded", &TurnToken::add_TurnEnded);
    d.Method("remove_TurnEnded", &TurnToken::remove_TurnEnded);
    d.Method("Give", &TurnToken::Give);
    d.Method("EndTurn", &TurnToken::EndTurn);
    d.Method("get_Holder", &TurnToken::get_Holder);
}
