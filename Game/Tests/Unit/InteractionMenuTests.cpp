/*
 * Exercises interaction menus and their options on live engine objects, with small recording
 * classes taking the place of the parts whose calls matter. The Menus fixture builds a text table,
 * a unit with a character and inventory, and a door, and destroys what it holds when the test
 * ends. Tests then wire menus and options by hand: an option reads its label from the table, and a
 * gated option reaches the door through its owner menu's target. The descriptions at the end
 * register the test classes with the managed runtime under the names used here.
 */
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Interface/IInteractionTarget.h"
#include "Game/Interface/InteractionMenu.h"
#include "Game/Interface/InteractionOption.h"
#include "Game/Interface/LocalizedTable.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/Item.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

#include <gtest/gtest.h>

#include <string>

// Interaction menus: the title, opening one menu from another and closing it again, the available options
// and their labels, and the options that test the target and the acting character's items.

using brenic::Ref;
using Marrowtide::Exists;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameInteractionMenuTests
{
// Counts what the menu's two virtual operations were asked.
class RecordingMenu : public M::InteractionMenu
{
    PLIMO_CLASS(RecordingMenu, M::InteractionMenu)
public:
    // Counts the call and then runs the base version, so a counted child still receives its
    // parent, actor and target the way a plain menu does.
    void InitFrom(Ref<M::InteractionMenu> menu) override
    {
        ++initialised;
        M::InteractionMenu::InitFrom(menu);
    }
    // Does not call the base version, so a test sees that the parent was asked to reopen without
    // any real reopening taking place.
    void Reopen() override { ++reopened; }
    // Neither counter has an initialiser: the tests rely on a new component starting at zero, and
    // on a prefab's count of 0 being copied.
    int32_t initialised;
    int32_t reopened;
};

// An option that is never available, and one that remembers what it was asked to do.
class ClosedOption : public M::InteractionOption
{
    PLIMO_CLASS(ClosedOption, M::InteractionOption)
public:
    // Refuses whoever asks, which lets a test put a gap between two available options.
    bool IsAvailable(Ref<M::Unit>) override { return false; }
};

class RecordingAction : public M::InteractionOption
{
    PLIMO_CLASS(RecordingAction, M::InteractionOption)
public:
    // Returns null on purpose: when a forwarder answers with its sub-action, that answer cannot
    // have come from this call.
    Ref<M::InteractionOption> Perform(Ref<M::Unit> actor, Ref<System::Object> target_) override
    {
        ++performed;
        lastActor = actor;
        lastTarget = target_;
        return nullptr;
    }
    int32_t performed;
    Ref<M::Unit> lastActor;
    Ref<System::Object> lastTarget;
};

// A target whose two answers are plain fields, so a test can change the door's consent or its part
// between two checks without building another door.
class Door : public PE::MonoBehaviour, public M::IInteractionTarget
{
    PLIMO_CLASS(Door, PE::MonoBehaviour)
public:
    Ref<PE::Component> get_AttachedObject() override { return lock; }
    bool get_ItemOptionsAllowed() override { return allowItems; }
    // Null until a test assigns it, and it may also refer to a component that has been destroyed
    // since; the part option has to cope with both.
    Ref<PE::Component> lock;
    bool allowItems;
};

std::string Text(Ref<System::String> text)
{
    // The converted text is a temporary that lives until the return expression ends, by which time
    // the std::string has copied its bytes. Null becomes a visible word, so it cannot be mistaken
    // for an empty text.
    return text ? brenic::Strings::ToUtf8(text).c_str() : "(null)";
}

Ref<System::String> Str(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

// A table of option labels and titles, the player's unit with its character and a door.
struct Menus
{
    // Holds PE::Object rather than GameObject because the text table, a scriptable object, is kept
    // here beside the scene objects.
    brenic::HeldRefs<PE::Object> made;
    Ref<M::TextTable> table = nullptr;
    Ref<M::PlayerUnit> leader = nullptr;
    Ref<Door> door = nullptr;

    Menus()
    {
        table = brenic::CastClass<M::TextTable>(
            PE::ScriptableObject::CreateInstance(brenic::TypeObjectOf<M::TextTable>()));
        made.push_back(table);
        table->sections = brenic::NewArrayOf<Ref<M::TextSection>>(1);
        Ref<M::TextSection> section = brenic::New<M::TextSection>();
        section->key = Str("Menu");
        // The keys here are the ones Option and Menu may name. The array length and the loop bound
        // below are both 4 and must change together with this list.
        const char* pairs[][2] = {
            {"title", "The door"}, {"open", "Open"}, {"knock", "Knock"}, {"unlock", "Unlock"}};
        section->entries = brenic::NewArrayOf<Ref<M::TextEntry>>(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            (*section->entries)[i] = brenic::New<M::TextEntry>();
            (*section->entries)[i]->key = Str(pairs[i][0]);
            (*section->entries)[i]->value = Str(pairs[i][1]);
        }
        (*table->sections)[0] = section;
        leader = Object("Leader")->AddComponent<M::PlayerUnit>();
        Ref<PE::GameObject> hero = Object("Hero");
        leader->character = hero->AddComponent<M::PlayerCharacter>();
        // The inventory sits on the hero's own object and is linked by hand, since the character
        // is switched off before it could start.
        leader->character->inventory = hero->AddComponent<M::Inventory>();
        // Only its items count here: held inactive, it never starts.
        hero->SetActive(false);
        door = Object("Door")->AddComponent<Door>();
    }
    ~Menus()
    {
        // Walks backwards, newest object first. The test compares before it decrements, so 3
        // entries give 2, 1, 0 and an empty list ends at once without the unsigned index wrapping.
        // Objects a test has already destroyed, directly or along with a parent, are skipped.
        for (size_t i = made.size(); i-- > 0;)
            if (PE::Object::op_Implicit(made[i]))
                PE::Object::DestroyImmediate(made[i]);
    }
    Ref<PE::GameObject> Object(const char* name)
    {
        Ref<PE::GameObject> object = NewObject(name);
        // Held before it is handed out, so an ASSERT that leaves the test early still gets it
        // destroyed.
        made.push_back(object);
        return object;
    }
    // Adds the option to the owner's object but not to any menu's list; a test that wants it
    // listed adds it itself. Several options can share one object.
    template <typename T>
    Ref<T> Option(Ref<PE::GameObject> owner, const char* entry)
    {
        Ref<T> option = owner->AddComponent<T>();
        option->textTable = table;
        option->sectionKey = Str("Menu");
        option->entryKey = Str(entry);
        return option;
    }
    template <typename T>
    Ref<T> Menu(const char* name)
    {
        Ref<T> menu = Object(name)->AddComponent<T>();
        menu->textTable = table;
        menu->sectionKey = Str("Menu");
        menu->entryKey = Str("title");
        // Starts with an empty list of its own. Actor and target stay unset, so tests that need
        // them must set them before asking an option.
        menu->options = brenic::New<M::InteractionMenu::OptionList>();
        return menu;
    }
};

TEST(InteractionMenu, TheTitleOverrideWinsWithoutTheTableAndOnlyAvailableOptionsAreListedInOrder)
{
    Menus scene;
    Ref<M::InteractionMenu> menu = scene.Menu<M::InteractionMenu>("Menu");
    EXPECT_EQ(Text(menu->get_Title()), "The door");
    menu->SetTitle(Str("A locked door"));
    // Dropping the table after the override is set shows the title comes from the override alone;
    // a lookup here would have nothing to read.
    menu->textTable = nullptr;
    EXPECT_EQ(Text(menu->get_Title()), "A locked door") << "the table is not read";

    Ref<PE::GameObject> owner = menu->get_gameObject();
    menu->options->Add(scene.Option<M::InteractionOption>(owner, "open"));
    menu->options->Add(scene.Option<ClosedOption>(owner, "unlock"));
    menu->options->Add(scene.Option<M::InteractionOption>(owner, "knock"));
    // The list is open, unlock, knock with unlock closed, so the available ones are open and
    // knock: index 1 here is index 2 in the full list.
    Ref<M::InteractionMenu::OptionList> available = menu->GetAvailableOptions();
    ASSERT_EQ(available->get_Count(), 2);
    EXPECT_EQ(available->get_Item(1), menu->options->get_Item(2));
    Ref<brenic::Array<Ref<System::String>>> labels = menu->GetOptionLabels();
    ASSERT_EQ(labels->GetLength(), 2);
    EXPECT_EQ(Text((*labels)[0]), "Open");
    EXPECT_EQ(Text((*labels)[1]), "Knock");
    EXPECT_EQ(menu->GetAvailableOption(1), menu->options->get_Item(2));
    // 2 is a valid index into the full list but one past the two available options, so the range
    // check has to use the filtered count.
    for (int32_t outside : {2, -1})
        EXPECT_EQ(RaisedName([&] { menu->GetAvailableOption(outside); }),
                  "System.ArgumentOutOfRangeException")
            << outside;
    menu->options->get_Item(0)->textTable = nullptr;
    EXPECT_EQ(RaisedName([&] { menu->GetOptionLabels(); }), "System.NullReferenceException")
        << "a label without a table";
}

TEST(InteractionMenu, AChildIsInitialisedThroughTheVirtualSlotAndClosingItReopensTheParent)
{
    Menus scene;
    Ref<RecordingMenu> parent = scene.Menu<RecordingMenu>("Parent");
    // Actor and target are given to the parent alone; whatever the child reports later must have
    // been passed on by InitFrom.
    parent->set_Actor(scene.leader);
    parent->set_Target(scene.door);
    Ref<RecordingMenu> prefab = scene.Menu<RecordingMenu>("Child prefab");
    Ref<M::InteractionMenu> child = M::InteractionMenu::Create(prefab, parent);
    // The copy was not made through Object, so it has to be added by hand to be destroyed with the
    // rest.
    scene.made.push_back(child->get_gameObject());
    ASSERT_TRUE(Exists(child));
    EXPECT_NE(child, Ref<M::InteractionMenu>(prefab));
    // Create hands back the base type, so a count of exactly 1 shows that the override was reached
    // through the virtual call, and once. The prefab's 0 below shows it ran on the copy.
    EXPECT_EQ(brenic::CastClass<RecordingMenu>(child)->initialised, 1);
    EXPECT_EQ(prefab->initialised, 0);
    EXPECT_EQ(child->get_transform()->get_parent(), parent->get_transform());
    EXPECT_EQ(child->get_ParentMenu(), Ref<M::InteractionMenu>(parent));
    EXPECT_EQ(child->get_Actor(), Ref<M::Unit>(scene.leader));
    EXPECT_EQ(child->get_Target(), Ref<System::Object>(scene.door));

    child->Close();
    // Running a frame gives a deferred destruction time to take effect; without it the child would
    // seem to survive either way.
    RunFrames(1);
    EXPECT_EQ(parent->reopened, 1);
    EXPECT_TRUE(Exists(child)) << "the child stays";

    // Opened on its own, a menu goes away when closed.
    Ref<M::InteractionMenu> alone = M::InteractionMenu::Create(prefab, scene.leader, scene.door);
    EXPECT_EQ(alone->get_Actor(), Ref<M::Unit>(scene.leader));
    // Opened with an actor and a target instead of a parent, the menu is set up without InitFrom.
    EXPECT_EQ(brenic::CastClass<RecordingMenu>(alone)->initialised, 0);
    alone->Close();
    RunFrames(1);
    EXPECT_FALSE(Exists(alone));
    // With its parent gone, the child goes too.
    PE::Object::DestroyImmediate(parent->get_gameObject());
    EXPECT_FALSE(Exists(child)) << "it was the parent's child";
}

TEST(InteractionOption, ItemGatedNeedsTheTargetsConsentAndTheItemAndTargetPartNeedsThePart)
{
    Menus scene;
    Ref<M::InteractionMenu> menu = scene.Menu<M::InteractionMenu>("Menu");
    menu->set_Actor(scene.leader);
    menu->set_Target(scene.door);
    Ref<M::Item> key = scene.Object("Key")->AddComponent<M::Item>();
    Ref<M::ItemGatedOption> unlock = scene.Option<M::ItemGatedOption>(menu->get_gameObject(), "unlock");
    unlock->owner = menu;
    unlock->requiredItem = key;
    // The carried item is a new object, not the required one itself, so the first case passes by
    // kind and not by identity. The second case carries the right item, leaving the door's refusal
    // as the sole reason to fail.
    struct Case
    {
        const char* name;
        bool allowItems;
        const char* carried;
        bool available;
    } cases[] = {
        {"the key carried", true, "Key", true},
        {"the door refuses items", false, "Key", false},
        {"another item carried", true, "Rope", false},
    };
    for (const Case& c : cases)
    {
        scene.door->allowItems = c.allowItems;
        // Each case starts from an empty inventory; otherwise the key from an earlier case would
        // still be there when the rope is tried.
        scene.leader->character->inventory->get_Items()->Clear();
        scene.leader->character->AddItem(scene.Object(c.carried)->AddComponent<M::Item>());
        EXPECT_EQ(unlock->IsAvailable(scene.leader), c.available) << c.name;
    }
    EXPECT_EQ(unlock->get_RequiredItem(), key);
    menu->set_Target(scene.leader);
    EXPECT_FALSE(unlock->IsAvailable(scene.leader)) << "a target that is none of the interaction targets";
    menu->set_Target(scene.door);

    // Each forwarder hands its arguments to its own sub-action and answers that sub-action.
    unlock->actionA = scene.Option<RecordingAction>(menu->get_gameObject(), "open");
    unlock->actionB = scene.Option<RecordingAction>(menu->get_gameObject(), "knock");
    // PerformB answers the sub-action itself, not what its Perform returned, which is null here.
    // The untouched count of actionA below would expose a mix-up of the two.
    EXPECT_EQ(unlock->PerformB(scene.leader, scene.door), unlock->actionB);
    Ref<RecordingAction> b = brenic::CastClass<RecordingAction>(unlock->actionB);
    EXPECT_EQ(b->performed, 1);
    EXPECT_EQ(b->lastActor, Ref<M::Unit>(scene.leader));
    EXPECT_EQ(b->lastTarget, Ref<System::Object>(scene.door));
    EXPECT_EQ(brenic::CastClass<RecordingAction>(unlock->actionA)->performed, 0);

    Ref<M::TargetPartOption> part = scene.Option<M::TargetPartOption>(menu->get_gameObject(), "open");
    part->owner = menu;
    EXPECT_FALSE(part->IsAvailable(scene.leader)) << "no lock";
    Ref<PE::GameObject> lock = scene.Object("Lock");
    // The door holds the lock's transform, yet SetPartActive switches the whole game object that
    // the transform belongs to.
    scene.door->lock = lock->get_transform();
    EXPECT_TRUE(part->IsAvailable(scene.leader));
    part->SetPartActive(false);
    EXPECT_FALSE(lock->get_activeSelf());
    part->SetPartActive(true);
    EXPECT_TRUE(lock->get_activeSelf());
    // The door's reference is still set after this, so a plain null test would not be enough: the
    // option must also ask whether the part is alive.
    PE::Object::DestroyImmediate(lock);
    EXPECT_FALSE(part->IsAvailable(scene.leader)) << "a destroyed part counts as none";
}
} // namespace GameInteractionMenuTests

using GameInteractionMenuTests::ClosedOption;
using GameInteractionMenuTests::Door;
using GameInteractionMenuTests::RecordingAction;
using GameInteractionMenuTests::RecordingMenu;
// Written at global scope, which is why the using declarations above bring the nested class names
// out first.
PLIMO_DESCRIBE(RecordingMenu, kGameUnitTestImage, "GameInteractionMenuTests", "RecordingMenu")
{
    d.Field("initialised", &RecordingMenu::initialised).Field("reopened", &RecordingMenu::reopened);
}
PLIMO_DESCRIBE(ClosedOption, kGameUnitTestImage, "GameInteractionMenuTests", "ClosedOption")
{
}
PLIMO_DESCRIBE(RecordingAction, kGameUnitTestImage, "GameInteractionMenuTests", "RecordingAction")
{
    d.Field("performed", &RecordingAction::performed)
        .Field("lastActor", &RecordingAction::lastActor)
        .Field("lastTarget", &RecordingAction::lastTarget);
}
PLIMO_DESCRIBE(Door, kGameUnitTestImage, "GameInteractionMenuTests", "Door")
{
    // The interface is declared here because the class macro in Door names its base class alone.
    d.Implements<Marrowtide::IInteractionTarget>();
    d.Field("lock", &Door::lock).Field("allowItems", &Door::allowItems);
}
