#pragma once

#include "Game/Characters/Character.h"
#include "Game/Items/Item.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

// What a talking character answers with: its speech panel, once the listener carries the item asked
// for or at once; and a holder of one reference for the talk to read.

namespace Marrowtide
{
class SpeechPanel;

class ItemResponder : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ItemResponder, PlimoEngine::MonoBehaviour)
public:
    // The listener carries an item of the required item's kind.
    bool IsSatisfied(brenic::Ref<Character> listener);
    brenic::Ref<Item> RequiredItem() { return requiredItem; }
    void Respond(brenic::Ref<Character> listener);

    brenic::Ref<Item> requiredItem;
    brenic::Ref<SpeechPanel> panel;
};

class PanelResponder : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(PanelResponder, PlimoEngine::MonoBehaviour)
public:
    void Respond(brenic::Ref<Character> listener);

    brenic::Ref<SpeechPanel> panel;
};

class ValueHolder : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ValueHolder, PlimoEngine::MonoBehaviour)
public:
    brenic::Ref<PlimoEngine::Object> get_Value() { return value; }

    brenic::Ref<PlimoEngine::Object> value;
};
} // namespace Marrowtide
