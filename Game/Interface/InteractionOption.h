#pragma once

#include "Game/AI/Unit.h"
#include "Game/Items/Item.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

// One choice of an interaction menu: its label's place in a text table and whether the acting unit may
// take it. Some options hand the choice on to sub-actions or switch a part of the target.

namespace Marrowtide
{
class InteractionMenu;
class TextTable;

class InteractionOption : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(InteractionOption, PlimoEngine::MonoBehaviour)
public:
    // NullReferenceException without a table.
    brenic::Ref<System::String> get_Label();

    // The slots an option may fill; all answer false or null here.
    virtual brenic::Ref<PlimoEngine::Object> get_Icon() { return nullptr; }
    virtual bool get_ClosesMenu() { return false; }
    // What taking the option does; the sub-action it handed the choice to, if any.
    virtual brenic::Ref<InteractionOption> Perform(brenic::Ref<Unit>, brenic::Ref<System::Object>)
    {
        return nullptr;
    }
    virtual bool get_NeedsConfirmation() { return false; }
    virtual brenic::Ref<InteractionMenu> get_SubMenu();
    virtual bool IsAvailable(brenic::Ref<Unit>) { return true; }

    brenic::Ref<TextTable> textTable;
    brenic::Ref<System::String> sectionKey;
    brenic::Ref<System::String> entryKey;
};

// Offered when the target allows item options and the acting character carries the required kind.
class ItemGatedOption : public InteractionOption
{
    PLIMO_CLASS(ItemGatedOption, InteractionOption)
public:
    bool IsAvailable(brenic::Ref<Unit> actor) override;
    brenic::Ref<Item> get_RequiredItem() { return requiredItem; }
    brenic::Ref<InteractionOption> PerformA(brenic::Ref<Unit> actor, brenic::Ref<System::Object> target);
    brenic::Ref<InteractionOption> PerformB(brenic::Ref<Unit> actor, brenic::Ref<System::Object> target);

    brenic::Ref<InteractionMenu> owner;
    brenic::Ref<Item> requiredItem;
    brenic::Ref<InteractionOption> actionA;
    brenic::Ref<InteractionOption> actionB;
};

// Offered while the target has its part; switches that part on or off.
class TargetPartOption : public InteractionOption
{
    PLIMO_CLASS(TargetPartOption, InteractionOption)
public:
    bool IsAvailable(brenic::Ref<Unit> actor) override;
    void SetPartActive(bool value);

    brenic::Ref<InteractionMenu> owner;
};
} // namespace Marrowtide
