#pragma once

#include "Game/AI/Unit.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// The choices offered when a unit interacts with something: a title and option labels from a text
// table, the acting unit and the target, and the menu it was opened from.

namespace Marrowtide
{
class InteractionOption;
class TextTable;

class InteractionMenu : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(InteractionMenu, PlimoEngine::MonoBehaviour)
public:
    using OptionList = System::Collections::Generic::List<brenic::Ref<InteractionOption>>;

    // The override when one was set, else the table's text.
    brenic::Ref<System::String> get_Title();
    void SetTitle(brenic::Ref<System::String> text) { titleOverride = text; }

    // A copy of the prefab under the parent menu, initialised from it.
    static brenic::Ref<InteractionMenu> Create(brenic::Ref<InteractionMenu> prefab,
                                               brenic::Ref<InteractionMenu> parent);
    static brenic::Ref<InteractionMenu> Create(brenic::Ref<InteractionMenu> prefab, brenic::Ref<Unit> actor_,
                                               brenic::Ref<System::Object> target_);

    // Subclasses act when opened from another menu and when shown again after a child closed.
    virtual void InitFrom(brenic::Ref<InteractionMenu> menu);
    virtual void Reopen() {}
    // Back to a live parent; a menu opened on its own goes away.
    void Close();

    brenic::Ref<OptionList> GetAvailableOptions();
    brenic::Ref<brenic::Array<brenic::Ref<System::String>>> GetOptionLabels();
    // ArgumentOutOfRangeException outside the available options.
    brenic::Ref<InteractionOption> GetAvailableOption(int32_t index);

    brenic::Ref<Unit> get_Actor() { return actor; }
    void set_Actor(brenic::Ref<Unit> value) { actor = value; }
    brenic::Ref<System::Object> get_Target() { return target; }
    void set_Target(brenic::Ref<System::Object> value) { target = value; }
    brenic::Ref<InteractionMenu> get_ParentMenu() { return parentMenu; }

    brenic::Ref<TextTable> textTable;
    brenic::Ref<System::String> sectionKey;
    brenic::Ref<System::String> entryKey;
    brenic::Ref<OptionList> options;
    brenic::Ref<System::String> titleOverride;

private:
    brenic::Ref<Unit> actor;
    brenic::Ref<System::Object> target;
    brenic::Ref<InteractionMenu> parentMenu;

    friend struct brenic::Describe<InteractionMenu>;
};

// A menu opened from another one.
class ChildMenu : public InteractionMenu
{
    PLIMO_CLASS(ChildMenu, InteractionMenu)
public:
    void OpenFrom(brenic::Ref<InteractionMenu> menu) { InitFrom(menu); }
};
} // namespace Marrowtide
