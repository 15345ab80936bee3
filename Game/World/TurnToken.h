#pragma once

#include "Game/AI/Unit.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

// The battle turn handed from unit to unit: the unit given it acts, then ends its turn through it.

namespace Marrowtide
{
class TurnToken : public System::Object
{
    PLIMO_CLASS(TurnToken, System::Object)
public:
    using TokenHandler = System::Action<brenic::Ref<TurnToken>>;

    void add_TurnEnded(brenic::Ref<TokenHandler> handler);
    void remove_TurnEnded(brenic::Ref<TokenHandler> handler);
    // The unit holds the token from here; its TakeTurn runs inside this call.
    void Give(brenic::Ref<Unit> unit);
    void EndTurn();
    brenic::Ref<Unit> get_Holder() { return holder; }

private:
    brenic::Ref<TokenHandler> TurnEnded;
    brenic::Ref<Unit> holder;

    friend struct brenic::Describe<TurnToken>;
};
} // namespace Marrowtide
