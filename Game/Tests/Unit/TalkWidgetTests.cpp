/*
 * Checks three small interface components: a responder that wants a certain item, a line made of
 * two labels, and a pair of default colours. The Talk fixture makes named game objects, remembers
 * them and destroys them when the test ends. Tests add the components they need to those objects
 * and read the state back directly, without running frames.
 */
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/ColorPair.h"
#include "Game/Interface/LabelPair.h"
#include "Game/Interface/Responders.h"
#include "Game/Interface/SpeechPanel.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Items/Inventory.h"
#include "Game/Items/Item.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Testing/HeldRefs.h"

#include <gtest/gtest.h>

// What a talking character answers with, the two-label line and the colour pair's defaults.

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

namespace GameTalkWidgetTests
{
struct Talk
{
    brenic::HeldRefs<PE::GameObject> made;
    Ref<PE::GameObject> Object(const char* name)
    {
        made.push_back(NewObject(name));
        return made.back();
    }
    // Destroys in reverse order of creation, so later objects go before the earlier ones they may
    // refer to. The check skips any that are already gone.
    ~Talk()
    {
        for (size_t i = made.size(); i-- > 0;)
            if (PE::Object::op_Implicit(made[i]))
                PE::Object::DestroyImmediate(made[i]);
    }
    Ref<M::TextLabel> Label(const char* name)
    {
        Ref<PE::GameObject> object = Object(name);
        // The bitmap text is added first, so it is already on the object when the label arrives.
        object->AddComponent<M::BitmapText>();
        return object->AddComponent<M::TextLabel>();
    }
};

TEST(ItemResponder, IsSatisfiedOnlyByAnItemOfTheRequiredKindAndRespondingShowsThePanelToTheListener)
{
    Talk talk;
    Ref<PE::GameObject> hero = talk.Object("Hero");
    // Added before the character, so the inventory is already on the object when the character is
    // created.
    hero->AddComponent<M::Inventory>();
    Ref<M::PlayerCharacter> listener = hero->AddComponent<M::PlayerCharacter>();
    Ref<M::ItemResponder> responder = talk.Object("Keeper")->AddComponent<M::ItemResponder>();
    // The required lantern and the one handed over below are separate items on separate objects
    // with the same name. The match is therefore by kind and not by reference.
    responder->requiredItem = talk.Object("Lantern")->AddComponent<M::Item>();
    responder->panel = talk.Object("Speech")->AddComponent<M::SpeechPanel>();
    // Hidden beforehand, so that finding it active later proves Respond showed it.
    responder->panel->get_gameObject()->SetActive(false);
    listener->AddItem(talk.Object("Rope")->AddComponent<M::Item>());
    EXPECT_FALSE(responder->IsSatisfied(listener)) << "another kind";
    listener->AddItem(talk.Object("Lantern")->AddComponent<M::Item>());
    EXPECT_TRUE(responder->IsSatisfied(listener)) << "a second item of the kind";
    // A null listener is answered with false and does not raise.
    EXPECT_FALSE(responder->IsSatisfied(nullptr));
    responder->Respond(listener);
    EXPECT_TRUE(responder->panel->get_gameObject()->get_activeSelf());
    // The panel keeps its listener as a Character, so the player is converted for the comparison.
    EXPECT_EQ(responder->panel->get_Listener(), Ref<M::Character>(listener));
}

TEST(LabelPair, TheColourGoesToBothLabelsAndTheValueColourToTheSecondOnly)
{
    Talk talk;
    Ref<M::LabelPair> pair = talk.Object("Line")->AddComponent<M::LabelPair>();
    pair->first = talk.Label("Caption");
    pair->second = talk.Label("Value");
    // Both labels turn red here, which gives the later calls a known colour to keep or replace.
    pair->SetColor(PE::Color::get_red());
    EXPECT_TRUE(PE::Color::op_Equality(pair->first->get_Color(), PE::Color::get_red()));
    EXPECT_TRUE(PE::Color::op_Equality(pair->second->get_Color(), PE::Color::get_red()));
    pair->SetFirstText(brenic::Strings::FromUtf8("Standing"));
    // Green must reach only the second label. The first staying red also shows that setting its
    // text left its colour alone.
    pair->SetSecondTextAndColor(brenic::Strings::FromUtf8("4"), PE::Color::get_green());
    EXPECT_TRUE(PE::Color::op_Equality(pair->first->get_Color(), PE::Color::get_red()));
    EXPECT_TRUE(PE::Color::op_Equality(pair->second->get_Color(), PE::Color::get_green()));
    EXPECT_EQ(brenic::Strings::ToUtf8(pair->first->get_Text()), "Standing");
    EXPECT_EQ(brenic::Strings::ToUtf8(pair->second->get_Text()), "4");
}

// Nothing is assigned to the component, so the colours read are those it has as soon as it is
// added.
TEST(ColorPair, IsWhiteThenYellow)
{
    Talk talk;
    Ref<M::ColorPair> pair = talk.Object("Colours")->AddComponent<M::ColorPair>();
    EXPECT_TRUE(PE::Color::op_Equality(pair->first, PE::Color::get_white()));
    EXPECT_TRUE(PE::Color::op_Equality(pair->second, PE::Color::get_yellow()));
}
} // namespace GameTalkWidgetTests
