/*
 * Checks the dialog screens by building them in code, driving them as a player would and comparing
 * what their widgets then hold. A case makes a DialogKit, which creates the widgets and wires a
 * screen's events to static handlers; these append lines to one shared log that TakeHeard reads
 * and empties. The usual order is to build and assign the widgets, run a frame so that start-up
 * work happens, open or show the screen, then tap or step frames and check labels, positions and
 * the log. The handlers are looked up by name, so the method table at the end of the file has to
 * list them.
 */
#include "Game/Core/GameBehaviour.h"
#include "Game/Flow/SaveData.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/FadeOverlay.h"
#include "Game/Interface/FillBarMesh.h"
#include "Game/Interface/HubScreen.h"
#include "Game/Interface/LabelPair.h"
#include "Game/Interface/NineSliceMesh.h"
#include "Game/Interface/PanelMesh.h"
#include "Game/Interface/Screens/AnimatedPanel.h"
#include "Game/Interface/Screens/CharacterPanels.h"
#include "Game/Interface/Screens/CharacterScreen.h"
#include "Game/Interface/Screens/ChoiceScreen.h"
#include "Game/Interface/Screens/MapScreen.h"
#include "Game/Interface/Screens/PagedTextScreen.h"
#include "Game/Interface/Screens/ScreenTexts.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiDragPad.h"
#include "Game/Interface/UiFrameSet.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Game/Interface/UiStepper.h"
#include "Game/Interface/UiTintVisuals.h"
#include "Game/Interface/UiTouch.h"
#include "Game/Menu/GameSettings.h"
#include "Game/Tests/Scripts/ButtonTap.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/ExploredMap.h"
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The character sheet, the choice, paged-text and animated screens, the map's drag and the hub taking
// the view back from its sub-screens.

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using MarrowtideTests::TapButtonCentre;

namespace GameDialogTests
{
// The log sits behind a function because the handlers are static and have no object of their own
// to write to. It outlives a single case, which is why the kit clears it when it is made.
std::vector<std::string>& DialogHeard()
{
    static std::vector<std::string> heard;
    return heard;
}

// The returned string is a copy, made before the temporary from ToUtf8 goes away, so callers may
// keep it.
std::string Text8(Ref<System::String> text)
{
    return brenic::Strings::ToUtf8(text).c_str();
}

Ref<System::String> Str(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

// The handlers write the name of the screen's object into the log, so a case can tell several
// screens apart and see the order in which their events came.
class DialogEvents : public System::Object
{
    PLIMO_CLASS(DialogEvents, System::Object)
public:
    static void OnOpened(Ref<M::UiScreen> screen)
    {
        DialogHeard().push_back("Opened " + Text8(screen->get_gameObject()->get_name()));
    }
    static void OnClosed(Ref<M::UiScreen> screen)
    {
        DialogHeard().push_back("Closed " + Text8(screen->get_gameObject()->get_name()));
    }
    // Leaves out which screen raised the event: the log line is the bare word, whichever event the
    // handler is attached to.
    static void OnTapped(Ref<M::UiScreen>)
    {
        DialogHeard().push_back("Tapped");
    }
    static void OnOption(Ref<M::ChoiceScreen>, int32_t index)
    {
        DialogHeard().push_back("Option " + std::to_string(index));
    }
};

// The null target marks a static handler. The name and the number of parameters together pick the
// method, so both must match an entry in the method table at the end of the file, and D must be a
// delegate type with that same parameter list.
template <typename D>
Ref<D> DialogListener(const char* method, int arguments)
{
    return brenic::NewDelegate<D>(nullptr, brenic::FindMethod(brenic::ClassOf<DialogEvents>(), method, arguments));
}

// Swapping with an empty vector hands over the lines and clears the log in one step, so the next
// call returns just what was raised since this one.
std::vector<std::string> TakeHeard()
{
    std::vector<std::string> heard;
    heard.swap(DialogHeard());
    return heard;
}

// Compares the channels exactly, with no tolerance. That suits colours which a screen copies from
// its own fields; a colour that was blended or computed would need a tolerance.
bool SameColor(PE::Color a, PE::Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Owns the objects of one case. They are destroyed in the reverse order of their making when the
// kit leaves scope, also when a failed ASSERT leaves the case early.
struct DialogKit
{
    std::vector<Ref<PE::GameObject>> made;

    // An earlier case may have ended without taking its last events; they would otherwise show up
    // in this case's first comparison.
    DialogKit() { DialogHeard().clear(); }
    ~DialogKit()
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            PE::Object::DestroyImmediate(*it);
    }
    // The object is recorded as soon as it exists, before a component is added, so that the
    // destructor reaches it whatever happens afterwards. The helpers below get their objects here
    // for that reason.
    Ref<PE::GameObject> Object(const char* name)
    {
        Ref<PE::GameObject> object = NewObject(name);
        made.push_back(object);
        return object;
    }
    // The BitmapText and the TextLabel share one object, which lets the choice case fetch the text
    // again with GetComponent on the label's object.
    Ref<M::TextLabel> Label(const char* name)
    {
        Ref<PE::GameObject> object = Object(name);
        object->AddComponent<M::BitmapText>();
        return object->AddComponent<M::TextLabel>();
    }
    // The size gives the button an area that a tap at its centre can hit.
    Ref<M::UiButton> Button(const char* name)
    {
        Ref<M::UiButton> button = Object(name)->AddComponent<M::UiButton>();
        button->width = 40.0f;
        button->height = 40.0f;
        return button;
    }
    Ref<M::LabelPair> Pair(const char* name)
    {
        Ref<M::LabelPair> pair = Object(name)->AddComponent<M::LabelPair>();
        pair->first = Label("First");
        pair->second = Label("Second");
        return pair;
    }
    Ref<M::FillBar> Bar(const char* name)
    {
        Ref<PE::GameObject> object = Object(name);
        object->AddComponent<PE::MeshFilter>();
        object->AddComponent<M::FillBarMesh>();
        return object->AddComponent<M::FillBar>();
    }
    // The border matters to the choice case's numbers: its screen adds the border on both sides of
    // what the mesh wraps. The width and height passed here are starting values that a screen may
    // replace.
    Ref<M::NineSliceMesh> Sliced(const char* name, float width, float height, float border)
    {
        Ref<PE::GameObject> object = Object(name);
        object->AddComponent<PE::MeshFilter>();
        Ref<M::NineSliceMesh> mesh = object->AddComponent<M::NineSliceMesh>();
        mesh->set_Border(PE::Vector2::New(border, border));
        mesh->set_Size(PE::Vector2::New(width, height));
        return mesh;
    }
    // The root element sits on the screen's own object, so the name given here is also the name
    // that the log shows, as in "Opened Choice". The log's listeners are added before the case can
    // connect anything else, so they hear an event ahead of listeners added later.
    template <typename S>
    Ref<S> Screen(const char* name)
    {
        Ref<PE::GameObject> object = Object(name);
        Ref<S> screen = object->AddComponent<S>();
        screen->root = object->AddComponent<M::UiElement>();
        screen->add_Opened(DialogListener<M::UiScreen::ScreenHandler>("OnOpened", 1));
        screen->add_Closed(DialogListener<M::UiScreen::ScreenHandler>("OnClosed", 1));
        return screen;
    }
    // The four attributes fixed at 3 add up to 12, so the strength passed in decides how many
    // points count as spent: 13 makes 25 in all, which leaves none free at level 0.
    Ref<M::SaveData> Record(int32_t strength, int32_t standing)
    {
        Ref<M::SaveData> record = Object("Save")->AddComponent<M::SaveData>();
        record->set_Strength(strength);
        record->set_Agility(3);
        record->set_Vitality(3);
        record->set_Intellect(3);
        record->set_Luck(3);
        record->set_Standing(standing);
        record->LevelThresholds->Add(100);
        record->LevelThresholds->Add(250);
        return record;
    }
    // Wires up a whole character sheet. The rows, the preview lines and the skill bars are all
    // filled, so that opening the sheet finds a widget wherever it writes one.
    Ref<M::CharacterScreen> Character()
    {
        Ref<M::CharacterScreen> screen = Screen<M::CharacterScreen>("Character");
        screen->acceptButton = Button("Accept");
        // A row's position is its attribute's index. The cases rely on this when they reach a row
        // through kLuck or kStrength.
        screen->rows = brenic::NewArrayOf<Ref<M::UiStepper>>(M::CharacterScreen::kAttributeCount);
        for (int32_t k = 0; k < M::CharacterScreen::kAttributeCount; ++k)
        {
            Ref<M::UiStepper> row = Object("Row")->AddComponent<M::UiStepper>();
            row->valueLabel = Label("RowValue");
            row->plusButton = Button("Plus");
            row->minusButton = Button("Minus");
            (*screen->rows)[k] = row;
        }
        screen->pointsLabel = Label("Points");
        screen->hintLabel = Label("Hint");
        screen->header = Object("Header")->AddComponent<M::UiFrameSet>();
        Ref<M::StatsPreviewPanel> preview = Object("Preview")->AddComponent<M::StatsPreviewPanel>();
        preview->levelLine = Pair("Level");
        preview->standingLine = Pair("Standing");
        preview->loadLine = Pair("Load");
        preview->agilityLine = Pair("Agility");
        preview->luckLine = Pair("Luck");
        screen->preview = preview;
        Ref<M::SkillBarsPanel> skills = Object("Skills")->AddComponent<M::SkillBarsPanel>();
        // Sized by the panel's own constant, so the loop below fills as many bars as the panel
        // counts.
        skills->bars = brenic::NewArrayOf<Ref<M::FillBar>>(M::SkillBarsPanel::kSkillCount);
        for (int32_t s = 0; s < M::SkillBarsPanel::kSkillCount; ++s)
            (*skills->bars)[s] = Bar("Skill");
        screen->skillBars = skills;
        return screen;
    }
};

Ref<PE::AnimationCurve> Rising()
{
    Ref<brenic::Array<PE::Keyframe>> keys = brenic::NewArrayOf<PE::Keyframe>(2);
    (*keys)[0].Ctor(0, 0, 1, 1);
    (*keys)[1].Ctor(1, 1, 1, 1);
    return PE::AnimationCurve::New(keys);
}
} // namespace GameDialogTests

using namespace GameDialogTests;

// Spending needs free points: with none every row is capped, rows at their saved value sit at their base,
// and accepting waits for a change.
TEST(GameDialogs, CharacterSheetWithoutFreePoints)
{
    DialogKit kit;
    // Level 0 and 25 points spent: nothing is free.
    Ref<M::SaveData> record = kit.Record(13, 0);
    Ref<M::CharacterScreen> screen = kit.Character();
    RunFrames(1);
    screen->Open(record);
    // An ASSERT, because the rest of the case starts from zero free points and would mean nothing
    // otherwise.
    ASSERT_EQ(screen->get_FreePoints(), 0);
    for (int32_t k = 0; k < M::CharacterScreen::kAttributeCount; ++k)
    {
        // A selected button stands for a disabled one on these screens, so the selected plus and
        // minus buttons here mean that the row can move in neither direction.
        EXPECT_TRUE((*screen->rows)[k]->plusButton->get_Selected()) << "row " << k << " cannot increase";
        EXPECT_TRUE((*screen->rows)[k]->minusButton->get_Selected()) << "row " << k << " at its base";
    }
    EXPECT_TRUE(screen->acceptButton->get_Selected());
    EXPECT_EQ(Text8(screen->pointsLabel->get_Text()), "0");

    // Taking a point off Luck frees it; the row leaves its base and accepting becomes possible.
    screen->Change(M::CharacterScreen::kLuck, -1);
    // With Luck down from 3 to 2 the proposal spends 24 of the 25 points. The freed point can go
    // to any row, which is why Strength's plus button is enabled two lines below.
    EXPECT_EQ(screen->get_FreePoints(), 1);
    EXPECT_FALSE((*screen->rows)[M::CharacterScreen::kLuck]->minusButton->get_Selected());
    EXPECT_FALSE((*screen->rows)[M::CharacterScreen::kStrength]->plusButton->get_Selected());
    EXPECT_FALSE(screen->acceptButton->get_Selected());
    EXPECT_EQ(screen->header->currentFrame, 0) << "the last change was no increase";
    // The hint follows the attribute that was changed last.
    EXPECT_EQ(Text8(screen->hintLabel->get_Text()), M::CharacterScreen::kHints[M::CharacterScreen::kLuck]);
    EXPECT_EQ(record->get_Luck(), 3) << "the record is untouched until accepted";

    // Raising Strength with it grows the proposed capacity: the load shows in yellow.
    screen->Change(M::CharacterScreen::kStrength, 1);
    EXPECT_EQ(screen->header->currentFrame, 1);
    // The proposal holds Strength at 13 + 1 = 14. The expected value comes from the record's own
    // rule, so the case holds no second copy of that formula.
    EXPECT_FLOAT_EQ(screen->get_ProposedCapacity(), record->CarryCapacityFor(14));
    EXPECT_TRUE(SameColor(screen->preview->loadLine->second->get_Color(), screen->preview->betterColor));
    EXPECT_TRUE(SameColor(screen->preview->loadLine->first->get_Color(), screen->preview->normalColor))
        << "only the value is coloured";
    // Luck is 2 in the proposal while the record still says 3, so this also shows that the preview
    // reads the proposed values. The chance is a fraction shown as a rounded percentage: 0.04
    // would read "4%".
    EXPECT_EQ(Text8(screen->preview->luckLine->second->get_Text()),
              std::to_string(PE::Mathf::RoundToInt(record->LuckChanceFor(2) * 100.0f)) + "%");
}

TEST(GameDialogs, CharacterSheetStandingColoursBothLabels)
{
    struct Case
    {
        int32_t standing;
        const char* text;
        bool red;
    };
    // Covers both sides of zero and zero itself: a negative standing is red, zero has no sign and
    // keeps the normal colour, and a positive one gets a plus sign. Each pass makes its own kit,
    // so no colour is left over from the pass before.
    for (const Case& c : {Case{-2, "-2", true}, Case{0, "0", false}, Case{3, "+3", false}})
    {
        DialogKit kit;
        Ref<M::SaveData> record = kit.Record(13, c.standing);
        Ref<M::CharacterScreen> screen = kit.Character();
        RunFrames(1);
        screen->Open(record);
        Ref<M::LabelPair> line = screen->preview->standingLine;
        // Name and value share this colour, unlike the load line in the case above, where the
        // value alone is coloured.
        const PE::Color expected = c.red ? screen->preview->worseColor : screen->preview->normalColor;
        EXPECT_EQ(Text8(line->second->get_Text()), c.text);
        EXPECT_TRUE(SameColor(line->first->get_Color(), expected)) << c.standing;
        EXPECT_TRUE(SameColor(line->second->get_Color(), expected)) << c.standing;
    }
}

// Two options on four buttons: the first two take the widest caption's width and stack upwards from the
// origin, ending at its x; the frame wraps them. The buttons without an option are hidden
// while the screen is open, and a later choice with more options shows them again.
TEST(GameDialogs, ChoiceStacksItsOptionsUpwards)
{
    DialogKit kit;
    Ref<M::ChoiceScreen> screen = kit.Screen<M::ChoiceScreen>("Choice");
    screen->titleLabel = kit.Label("ChoiceTitle");
    screen->messageLabel = kit.Label("ChoiceMessage");
    screen->messageText = screen->messageLabel->get_gameObject()->GetComponent<M::BitmapText>();
    screen->messageAnchor = kit.Object("MessageAnchor")->AddComponent<M::UiElement>();
    // The height of 10 is a starting value: showing the message replaces it, and the 300 is not
    // checked. The border of 12 is what the height and the anchor are checked against below.
    screen->messageBackground = kit.Sliced("MessageBack", 300.0f, 10.0f, 12.0f);
    screen->frame = kit.Sliced("Frame", 10.0f, 10.0f, 4.0f);
    screen->frameAnchor = kit.Object("FrameAnchor")->AddComponent<M::UiElement>();
    // The corner from which the column grows: its right edge is at x 100 and its lower edge at y
    // 50.
    screen->optionOffset = PE::Vector3::New(100.0f, 50.0f, 0.0f);
    screen->optionButtons = brenic::NewArrayOf<Ref<M::UiButton>>(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        Ref<M::UiButton> button = kit.Button("Option");
        Ref<M::UiCaptionButtonVisual> visual = button->get_gameObject()->AddComponent<M::UiCaptionButtonVisual>();
        visual->caption = kit.Label("Caption");
        visual->captionText = visual->caption->get_gameObject()->GetComponent<M::BitmapText>();
        // A gap of 10 per space makes the captions measurable without glyphs: one space is 10 wide
        // and three are 30.
        visual->captionText->wordGap = 10.0f;
        visual->frame = kit.Object("CaptionFrame")->AddComponent<M::PanelMesh>();
        // The width is left at 0 for the screen to set. The height of 30 is the step from one
        // option to the next, although the kit's buttons are 40 high.
        visual->frame->set_Size(PE::Vector2::New(0.0f, 30.0f));
        visual->margin = 5.0f;
        button->visual = visual;
        (*screen->optionButtons)[i] = button;
    }
    screen->add_OptionChosen(DialogListener<M::ChoiceScreen::OptionHandler>("OnOption", 2));
    RunFrames(1);

    // Captions of spaces measure without a font: one and three word gaps.
    Ref<M::ChoiceScreen::StringList> options = brenic::New<M::ChoiceScreen::StringList>();
    // One space gives 10 + 2 * 5 = 20 with the margins, three give 30 + 2 * 5 = 40, so the second
    // option sets the width of the column.
    options->Add(Str(" "));
    options->Add(Str("   "));
    screen->Show(Str("Well?"), Str("Choose."), options);
    Ref<brenic::Array<Ref<M::UiButton>>> buttons = screen->optionButtons;
    EXPECT_FALSE((*buttons)[0]->get_Selected());
    EXPECT_FALSE((*buttons)[1]->get_Selected());
    EXPECT_TRUE((*buttons)[2]->get_Selected());
    EXPECT_TRUE((*buttons)[3]->get_Selected());
    // Each option as wide as the widest, its frame too, so that the column reads as one.
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_FLOAT_EQ((*buttons)[i]->width, 40.0f) << "button " << i;
        Ref<M::UiCaptionButtonVisual> visual = brenic::CastClass<M::UiCaptionButtonVisual>((*buttons)[i]->visual);
        EXPECT_FLOAT_EQ(visual->frame->get_Size().x, 40.0f) << "button " << i;
    }
    // The positions are centres. The right edge at 100 less half the width of 40 gives x 80; the
    // lower edge at 50 plus half the height of 30 gives y 65, and the next option sits 30 higher
    // at 95.
    EXPECT_FLOAT_EQ((*buttons)[0]->GetLocalPosition().x, 80.0f);
    EXPECT_FLOAT_EQ((*buttons)[0]->GetLocalPosition().y, 65.0f);
    EXPECT_FLOAT_EQ((*buttons)[1]->GetLocalPosition().x, 80.0f);
    EXPECT_FLOAT_EQ((*buttons)[1]->GetLocalPosition().y, 95.0f);
    // The frame wraps both options plus its border of 4 on each side: 40 + 8 = 48 wide and 2 * 30
    // + 8 = 68 high. Its centre is that of the column, 50 + 60 / 2 = 80.
    EXPECT_FLOAT_EQ(screen->frame->get_Size().x, 48.0f);
    EXPECT_FLOAT_EQ(screen->frame->get_Size().y, 68.0f);
    EXPECT_FLOAT_EQ(screen->frameAnchor->GetLocalPosition().x, 80.0f);
    EXPECT_FLOAT_EQ(screen->frameAnchor->GetLocalPosition().y, 80.0f);
    // The message has no measurable height here, so the background is its two borders, 2 * 12 =
    // 24. The anchor moves down by half of that, to -12.
    EXPECT_FLOAT_EQ(screen->messageBackground->get_Size().y, 24.0f);
    EXPECT_FLOAT_EQ(screen->messageAnchor->GetLocalPosition().y, -12.0f);
    EXPECT_EQ(TakeHeard(), (std::vector<std::string>{"Opened Choice"}));
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ((*buttons)[i]->IsShown(), i < 2) << "button " << i;

    // The second tap goes to a button that has no option, so the log must hold the first tap
    // alone.
    TapButtonCentre((*buttons)[1]);
    TapButtonCentre((*buttons)[2]);
    EXPECT_EQ(TakeHeard(), (std::vector<std::string>{"Option 1"}));

    // The same list grows to three options. The third button was hidden by the first Show and has
    // to come back, while the fourth stays hidden.
    options->Add(Str("  "));
    screen->Show(Str("Well?"), Str("And now?"), options);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ((*buttons)[i]->IsShown(), i < 3) << "button " << i << " of three options";
}

TEST(GameDialogs, PagedTextPagesAndTheSingleText)
{
    DialogKit kit;
    Ref<M::PagedTextScreen> screen = kit.Screen<M::PagedTextScreen>("Help");
    screen->skipButton = kit.Button("Skip");
    screen->nextButton = kit.Button("Next");
    screen->previousButton = kit.Button("Previous");
    screen->titleLabel = kit.Label("HelpTitle");
    screen->textLabel = kit.Label("HelpText");
    screen->pageLabel = kit.Label("HelpPage");
    RunFrames(1);
    Ref<M::PagedTextScreen::StringList> pages = brenic::New<M::PagedTextScreen::StringList>();
    // The list alternates titles and texts, so six strings make three pages, and page n starts at
    // string 2 * (n - 1).
    for (const char* text : {"Move", "Tap the ground.", "Fight", "Tap a foe.", "Rest", "Wait a turn."})
        pages->Add(Str(text));
    screen->ShowPages(pages);
    EXPECT_TRUE(screen->previousButton->get_Selected());
    EXPECT_FALSE(screen->nextButton->get_Selected());
    EXPECT_EQ(Text8(screen->pageLabel->get_Text()), "1/3");
    // Two taps lead from page 1 to page 3, whose title and text are the last two strings of the
    // list.
    TapButtonCentre(screen->nextButton);
    TapButtonCentre(screen->nextButton);
    EXPECT_EQ(Text8(screen->textLabel->get_Text()), "Wait a turn.");
    EXPECT_EQ(Text8(screen->titleLabel->get_Text()), "- Rest -");
    EXPECT_TRUE(screen->nextButton->get_Selected());
    EXPECT_FALSE(screen->previousButton->get_Selected());
    // Turning pages raises no events: the one opening is all that was heard.
    EXPECT_EQ(TakeHeard(), (std::vector<std::string>{"Opened Help"}));

    screen->ShowText(Str("Note"), Str("Saved."));
    EXPECT_TRUE(screen->skipButton->get_Selected());
    EXPECT_TRUE(screen->previousButton->get_Selected());
    // A single text has no further page, yet next stays enabled, because here it is the button
    // that closes the screen, as the tap below shows.
    EXPECT_FALSE(screen->nextButton->get_Selected());
    EXPECT_EQ(Text8(screen->pageLabel->get_Text()), "");
    TapButtonCentre(screen->nextButton);
    // ShowText raised Opened once more although the screen was already up, and the tap on next
    // then raised Closed.
    EXPECT_EQ(TakeHeard(), (std::vector<std::string>{"Opened Help", "Closed Help"}));
}

// Appearing over 0.5 s: the button takes taps only once the curves reached their end.
TEST(GameDialogs, AnimatedPanelBecomesTappableOnceShown)
{
    DialogKit kit;
    Ref<M::AnimatedPanel> panel = kit.Screen<M::AnimatedPanel>("Banner");
    panel->levelCurve = Rising();
    panel->firstAlphaCurve = Rising();
    panel->secondAlphaCurve = Rising();
    panel->firstFadeCurve = Rising();
    panel->secondFadeCurve = Rising();
    panel->appearDuration = 0.5f;
    panel->disappearDuration = 0.5f;
    panel->button = kit.Button("BannerButton");
    panel->element = kit.Bar("BannerLevel");
    panel->firstLabel = kit.Label("BannerFirst");
    panel->secondLabel = kit.Label("BannerSecond");
    panel->add_Tapped(DialogListener<M::UiScreen::ScreenHandler>("OnTapped", 1));
    RunFrames(1);
    // Called directly to start the appearing animation. It also raises Opened, which the log check
    // below expects.
    panel->NotifyOpened();
    EXPECT_FLOAT_EQ(panel->element->get_Value(), 0.0f);
    // A frame lasts 0.02 s, so 12 frames are 0.24 s of the 0.5 s and the straight curve stands at
    // 0.48. The tap falls in the middle of the animation and must go unheard.
    RunFrames(12);
    TapButtonCentre(panel->button);
    EXPECT_EQ(TakeHeard(), (std::vector<std::string>{"Opened Banner"})) << "not yet tappable";
    EXPECT_NEAR(panel->element->get_Value(), 0.48f, 1e-4f);
    // 26 frames in all make 0.52 s, just past the duration of 0.5 s, so the animation has ended.
    RunFrames(14);
    EXPECT_EQ(panel->state, M::AnimatedPanel::kIdle);
    EXPECT_NEAR(panel->firstLabel->get_Alpha(), 1.0f, 1e-4f);
    TapButtonCentre(panel->button);
    EXPECT_EQ(TakeHeard(), (std::vector<std::string>{"Tapped"}));

    panel->Hide();
    EXPECT_TRUE(panel->button->get_Selected());
    // 30 frames are 0.6 s, enough for the whole of disappearing. The state is idle after appearing
    // and after disappearing alike, so the button is what tells the two apart.
    RunFrames(30);
    EXPECT_EQ(panel->state, M::AnimatedPanel::kIdle);
    EXPECT_TRUE(panel->button->get_Selected()) << "the button stays off after disappearing";
}

// Dragging moves the centre against the followed object's right and forward, and the map keeps it on
// the ground it covers.
TEST(GameDialogs, MapDragClampsTheCentre)
{
    DialogKit kit;
    Ref<M::ExploredMap> map = kit.Object("Map")->AddComponent<M::ExploredMap>();
    // 10 units over a texture of 100 make one unit of drag worth 0.1 on the ground, which is the
    // factor behind the numbers below.
    map->mapWidth = 10.0f;
    map->mapDepth = 10.0f;
    map->textureSize = 100;
    Ref<M::MapScreen> screen = kit.Screen<M::MapScreen>("MapScreen");
    screen->mapView = kit.Object("MapView")->AddComponent<M::UiDragPad>();
    screen->soundLabel = kit.Label("Sound");
    Ref<M::GameBehaviour> followed = kit.Object("Followed")->AddComponent<M::GameBehaviour>();
    followed->get_transform()->set_position(PE::Vector3::New(5.0f, 0.0f, 5.0f));
    RunFrames(1);
    // The case never assigns the map to the screen: the screen finds it by itself during the frame
    // above, so the map has to exist before that frame runs.
    ASSERT_EQ(screen->map.GetObject(), map.GetObject());
    screen->Open(followed);
    EXPECT_FLOAT_EQ(screen->centre.x, 5.0f);

    // 200 * 0.1 = 20 against the drag takes x from 5 to -15, which is clamped to 0.
    screen->Drag(200.0f, 0.0f);
    EXPECT_FLOAT_EQ(screen->centre.x, 0.0f) << "clamped to the map's edge";
    EXPECT_FLOAT_EQ(screen->centre.z, 5.0f);
    // The drag starts from the clamped centre: x goes from 0 to 5 and z from 5 to 8. Had the -15
    // been kept behind the clamp, x would end at -10 and show as 0.
    screen->Drag(-50.0f, -30.0f);
    EXPECT_FLOAT_EQ(screen->centre.x, 5.0f);
    EXPECT_FLOAT_EQ(screen->centre.z, 8.0f);
    // Closing the screen switches the map component off.
    screen->NotifyClosed();
    EXPECT_FALSE(map->get_enabled());
}

// The map's sound button flips the stored setting, which starts on; its label follows.
TEST(GameDialogs, MapSoundButtonTogglesTheStoredSetting)
{
    DialogKit kit;
    // Preferences are stored outside the scene, so a value left by something else has to go before
    // the default can be seen.
    PE::PlayerPrefs::DeleteKey(Str(M::GameSettings::kSoundKey));
    Ref<M::MapScreen> screen = kit.Screen<M::MapScreen>("MapScreen");
    screen->mapView = kit.Object("MapView")->AddComponent<M::UiDragPad>();
    screen->soundLabel = kit.Label("Sound");
    screen->soundButton = kit.Button("SoundButton");
    RunFrames(1);
    // With no text table in the scene the label shows the line's key itself.
    EXPECT_EQ(Text8(screen->soundLabel->get_Text()), "SoundOn");
    TapButtonCentre(screen->soundButton);
    EXPECT_FALSE(M::GameSettings::get_SoundOn());
    // The default of 7 tells a stored 0 from a key that was never written.
    EXPECT_EQ(PE::PlayerPrefs::GetInt(Str(M::GameSettings::kSoundKey), 7), 0);
    EXPECT_EQ(Text8(screen->soundLabel->get_Text()), "SoundOff");
    TapButtonCentre(screen->soundButton);
    EXPECT_TRUE(M::GameSettings::get_SoundOn());
    // Leaves the setting unset, so that later cases start from the default too.
    PE::PlayerPrefs::DeleteKey(Str(M::GameSettings::kSoundKey));
}

// Each sub-screen's close shows the hub again; its buttons raise their own events.
TEST(GameDialogs, HubTakesTheViewBackFromItsSubScreens)
{
    DialogKit kit;
    Ref<M::HubScreen> hub = kit.Screen<M::HubScreen>("Hub");
    Ref<M::UiScreen> inventory = kit.Screen<M::UiScreen>("InventoryPage");
    Ref<M::UiScreen> map = kit.Screen<M::UiScreen>("MapPage");
    // The sub-screens and buttons are assigned before the frame below, in which the hub connects
    // itself to them.
    hub->subScreens = brenic::NewArrayOf<Ref<M::UiScreen>>(2);
    (*hub->subScreens)[0] = inventory;
    (*hub->subScreens)[1] = map;
    hub->buttons = brenic::NewArrayOf<Ref<M::UiButton>>(M::HubScreen::kButtonCount);
    for (int32_t i = 0; i < M::HubScreen::kButtonCount; ++i)
        (*hub->buttons)[i] = kit.Button("HubButton");
    hub->add_StatsPressed(DialogListener<M::UiScreen::ScreenHandler>("OnTapped", 1));
    hub->header = kit.Object("HubHeader")->AddComponent<M::UiFrameSet>();
    hub->fade = kit.Object("Fade")->AddComponent<M::FadeOverlay>();
    RunFrames(1);

    // The kit's listener was attached to the sub-screen first, so the log shows the page closing
    // before the hub opens. The pages are closed in the reverse of their array order, so the
    // result does not depend on position.
    map->NotifyClosed();
    inventory->NotifyClosed();
    // Just one of these two buttons raises StatsPressed. The other raises an event that nobody
    // here listens to, so the log gains a single "Tapped".
    TapButtonCentre((*hub->buttons)[3]);
    TapButtonCentre((*hub->buttons)[0]);
    EXPECT_EQ(TakeHeard(), (std::vector<std::string>{"Closed MapPage", "Opened Hub", "Closed InventoryPage",
                                                      "Opened Hub", "Tapped"}));
    hub->SetMode(1);
    EXPECT_EQ(hub->header->currentFrame, 1);
    hub->Deactivate();
    EXPECT_FALSE(hub->IsOpen());
    // Resuming raises Opened again, while Deactivate above raised no Closed: the log check below
    // holds one line for the two calls.
    hub->Resume(true);
    EXPECT_FALSE(hub->fade->IsShown());
    EXPECT_EQ(TakeHeard(), (std::vector<std::string>{"Opened Hub"}));
}

// Makes the handlers known to the lookup in DialogListener. A handler that is missing here, or
// listed under another name, cannot be attached.
PLIMO_DESCRIBE(DialogEvents, kGameUnitTestImage, "GameDialogTests", "DialogEvents")
{
    d.Method("OnOpened", &DialogEvents::OnOpened);
    d.Method("OnClosed", &DialogEvents::OnClosed);
    d.Method("OnTapped", &DialogEvents::OnTapped);
    d.Method("OnOption", &DialogEvents::OnOption);
}
