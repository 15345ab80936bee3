#include "Game/Core/TypedOperations.h"
#include "Game/Effects/FloatingText.h"
#include "Game/Effects/FloatingTextQueue.h"
#include "Game/Effects/PopupText.h"
#include "Game/Effects/RisingText.h"
#include "Game/Interface/BitmapFont.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/FloatingLabel.h"
#include "Game/Interface/NineSliceMesh.h"
#include "Game/Interface/QuadMesh.h"
#include "Game/Interface/TextBubble.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/ThreeSliceMesh.h"
#include "Game/Interface/TextToast.h"
#include "Game/Interface/UiCaptionedIcon.h"
#include "Game/Interface/UiIconCaption.h"
#include "Game/Interface/UiVisualLink.h"
#include "Game/Interface/UnitBounds.h"
#include "Game/Interface/UnitPanel.h"
#include "Game/Interface/ValueReadouts.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/ObjectPool.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The texts shown in the world: the floating combat text over a combatant (its queue paced one message per
// interval, delayed messages, styles, the pooled rising popups), the speech line, the toast and its timed
// popup, labels and bubbles, the captioned icons and the number readouts.

using brenic::Ref;
using Marrowtide::FloatingTextQueue;
using Marrowtide::RisingText;
namespace PE = PlimoEngine;

namespace GameWorldTextTests
{
// A popup prefab that notes the frame of every spawn made from it and the popup it handed out.
class NotingPopup : public RisingText
{
    PLIMO_CLASS(NotingPopup, RisingText)
public:
    Ref<RisingText> Spawn(PE::Vector3 position) override
    {
        lastSpawned = RisingText::Spawn(Ref<RisingText>(this), position);
        lastFrame = PE::Time::get_frameCount();
        ++spawns;
        return lastSpawned;
    }
    Ref<RisingText> lastSpawned;
    int32_t lastFrame;
    int32_t spawns;
};

Ref<System::String> Text(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

std::string Utf8(Ref<System::String> text)
{
    return brenic::Strings::ToUtf8(text).c_str();
}

Ref<PE::AnimationCurve> Line(float from, float to)
{
    Ref<brenic::Array<PE::Keyframe>> keys = brenic::NewArrayOf<PE::Keyframe>(2);
    (*keys)[0].Ctor(0, from, to - from, to - from);
    (*keys)[1].Ctor(1, to, to - from, to - from);
    return PE::AnimationCurve::New(keys);
}

struct Scene
{
    brenic::HeldRefs<PE::GameObject> made;
    ~Scene()
    {
        for (Ref<PE::GameObject> object : made)
            if (Marrowtide::Exists(object))
                PE::Object::DestroyImmediate(object);
    }
    Ref<PE::GameObject> Object(const char* name)
    {
        made.push_back(NewObject(name));
        return made.back();
    }
    // A label with its bitmap text in the default font, glyphs 10 wide.
    Ref<Marrowtide::TextLabel> Label(Ref<PE::GameObject> owner)
    {
        if (!font)
            font = Object("Font")->AddComponent<Marrowtide::BitmapFont>();
        owner->AddComponent<PE::MeshFilter>();
        owner->AddComponent<Marrowtide::BitmapText>()->font = font;
        return owner->AddComponent<Marrowtide::TextLabel>();
    }
    Ref<Marrowtide::BitmapFont> font = nullptr;
};

// A combatant's queue over a pool, its popup prefab inactive in the scene as a prefab is.
struct Combat : Scene
{
    Combat()
    {
        Object("Pool")->AddComponent<Marrowtide::ObjectPool>();
        Ref<PE::GameObject> body = Object("Combatant");
        body->get_transform()->set_position(PE::Vector3::New(3, 0, 0));
        Ref<Marrowtide::UnitBounds> bounds = body->AddComponent<Marrowtide::UnitBounds>();
        bounds->centerOffset = PE::Vector3::New(0, 2, 0);
        queue = body->AddComponent<FloatingTextQueue>();
        queue->anchor = bounds;

        Ref<PE::GameObject> popupObject = Object("Popup");
        Ref<Marrowtide::TextLabel> label = Label(popupObject);
        prefab = popupObject->AddComponent<NotingPopup>();
        prefab->label = label;
        prefab->textMesh = popupObject->GetComponent<Marrowtide::BitmapText>();
        prefab->alphaCurve = Line(1, 0.25f);
        prefab->scaleCurve = Line(2, 1);
        prefab->duration = 0.5f;
        popupObject->SetActive(false);
        queue->popupPrefab = prefab;

        queue->styles = brenic::NewArrayOf<Ref<Marrowtide::FloatingTextStyle>>(2);
        for (int32_t i = 0; i < 2; ++i)
            (*queue->styles)[i] = brenic::New<Marrowtide::FloatingTextStyle>();
        (*queue->styles)[1]->size = 60;
        (*queue->styles)[1]->color = PE::Color::New(1, 0, 0, 1);
    }
    ~Combat()
    {
        // Spawned popups are copies the pool keeps; they go with the scene.
        if (prefab->lastSpawned && Marrowtide::Exists(prefab->lastSpawned))
            made.push_back(prefab->lastSpawned->get_gameObject());
    }
    // Frames run until the popup count reaches the wanted one: the frame numbers, counted from 1, at
    // which each new popup appeared.
    std::vector<int> FramesOfSpawns(int wanted, int limit)
    {
        std::vector<int> frames;
        for (int frame = 1; frame <= limit && static_cast<int>(frames.size()) < wanted; ++frame)
        {
            const int32_t before = prefab->spawns;
            RunFrames(1);
            if (prefab->spawns != before)
                frames.push_back(frame);
        }
        return frames;
    }

    Ref<FloatingTextQueue> queue;
    Ref<NotingPopup> prefab;
};

// One message per second in arrival order: the first at once, each next on the first frame after the
// frame in which the timer ran out (51 frames of 0.02 s take 1.0 to 0 or below).
TEST(FloatingTextQueue, MessagesOfOneFrameShowOneASecondInArrivalOrder)
{
    Combat combat;
    for (const char* text : {"12", "Miss", "7"})
        combat.queue->Enqueue(Text(text), 0);
    std::vector<std::string> shown;
    std::vector<int> frames;
    for (int frame = 1; frame <= 200 && shown.size() < 3; ++frame)
    {
        const int32_t before = combat.prefab->spawns;
        RunFrames(1);
        if (combat.prefab->spawns == before)
            continue;
        frames.push_back(frame);
        shown.push_back(Utf8(combat.prefab->lastSpawned->label->get_Text()));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"12", "Miss", "7"}));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], 1);
    EXPECT_EQ(frames[1] - frames[0], 52);
    EXPECT_EQ(frames[2] - frames[1], 52);
    // Above the anchor's centre: its position plus its offset.
    const PE::Vector3 at = combat.prefab->lastSpawned->get_Position();
    EXPECT_FLOAT_EQ(at.x, 3);
    EXPECT_GE(at.y, 2.0f);
    EXPECT_TRUE(QueuedTexts(combat.queue).empty());
}

TEST(FloatingTextQueue, StylesGiveColourAndSizeAndAnUnknownStyleShowsWhiteAtForty)
{
    Combat combat;
    struct Case
    {
        int32_t style;
        float size;
        float green;
    };
    for (const Case c : {Case{1, 60, 0}, Case{5, 40, 1}, Case{-1, 40, 1}, Case{0, 40, 1}})
    {
        combat.queue->ShowNow(Text("3"), c.style);
        Ref<RisingText> popup = combat.prefab->lastSpawned;
        EXPECT_EQ(popup->textMesh->glyphSize, c.size) << c.style;
        EXPECT_EQ(popup->label->get_Color().g, c.green) << c.style;
        EXPECT_EQ(popup->label->get_Color().r, 1.0f) << c.style;
        EXPECT_EQ(popup->label->get_Alpha(), 1.0f) << "the alpha curve at 0";
        EXPECT_EQ(popup->label->GetLocalScale().y, 2.0f) << "the scale curve at 0";
        combat.made.push_back(popup->get_gameObject());
    }
}

// 0.25 s of frames of 0.02 s is reached on the 13th frame (12 leave 0.01); the message is queued and, with
// nothing shown before it, shown in that frame.
TEST(FloatingTextQueue, ADelayedMessageReachesTheQueueWhenTheSummedTimeReachesItsDelay)
{
    Combat combat;
    combat.queue->EnqueueDelayed(Text("Ouch"), 0, 0.25f);
    combat.queue->EnqueueDelayed(Text("Later"), 0, 1.0f);
    RunFrames(12);
    EXPECT_EQ(combat.prefab->spawns, 0);
    EXPECT_EQ(DelayedTexts(combat.queue), (std::vector<std::string>{"Ouch", "Later"}));
    RunFrames(1);
    EXPECT_EQ(combat.prefab->spawns, 1);
    EXPECT_EQ(Utf8(combat.prefab->lastSpawned->label->get_Text()), "Ouch");
    EXPECT_EQ(DelayedTexts(combat.queue), std::vector<std::string>{"Later"});
    // The other waits for its delay, then for the interval like any other: behind one queued meanwhile.
    combat.queue->Enqueue(Text("Hit"), 0);
    const std::vector<int> frames = combat.FramesOfSpawns(2, 200);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], 52);
    EXPECT_EQ(frames[1] - frames[0], 52);
    EXPECT_EQ(Utf8(combat.prefab->lastSpawned->label->get_Text()), "Later");
}

// A popup lives for its duration: its last frame shows the curves at t = 1, and in that frame it goes back
// to the pool, which hands the same object to the next spawn of its name.
TEST(RisingText, APopupEndsOnTheCurvesEndsAndIsReusedByTheNextSpawn)
{
    Combat combat;
    combat.prefab->velocity = PE::Vector3::New(0, 2, 0);
    combat.queue->ShowNow(Text("5"), 0);
    Ref<RisingText> popup = combat.prefab->lastSpawned;
    const float startY = popup->get_Position().y;
    RunFrameOf(250000000);
    EXPECT_TRUE(popup->get_gameObject()->get_activeSelf());
    EXPECT_FLOAT_EQ(popup->label->get_Alpha(), 0.625f) << "the alpha curve at 0.5";
    EXPECT_FLOAT_EQ(popup->get_Position().y, startY + 0.5f) << "drifts by velocity times the frame time";
    RunFrameOf(250000000);
    EXPECT_FALSE(popup->get_gameObject()->get_activeSelf()) << "despawned on its second update";
    EXPECT_FLOAT_EQ(popup->label->get_Alpha(), 0.25f);
    EXPECT_FLOAT_EQ(popup->label->GetLocalScale().x, 1.0f);
    combat.queue->ShowNow(Text("6"), 1);
    EXPECT_EQ(combat.prefab->lastSpawned, popup) << "the pool hands it out again";
    EXPECT_TRUE(popup->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8(popup->label->get_Text()), "6");
    EXPECT_FLOAT_EQ(popup->label->get_Alpha(), 1.0f);

    // Its own text operation picks the highlight or the normal colour and restarts the life.
    popup->SetText(Text("9"), true);
    EXPECT_EQ(popup->label->get_Color().g, PE::Color::get_yellow().g);
    EXPECT_EQ(popup->remaining, popup->duration);
    popup->SetText(Text("9"), false);
    EXPECT_EQ(popup->label->get_Color().b, 1.0f);
}

// The speech line: a colour of its palette, a background two borders wider than the text at its own
// height, a fade over the given seconds while it keeps facing the camera; an empty text hides it and
// leaves its timing alone.
TEST(FloatingText, ASpeechLineFadesForItsSecondsAndAnEmptyOneKeepsTheTiming)
{
    Scene scene;
    Ref<PE::GameObject> owner = scene.Object("Speech");
    Ref<Marrowtide::FloatingText> line = owner->AddComponent<Marrowtide::FloatingText>();
    line->label = scene.Label(scene.Object("Line text"));
    Ref<PE::GameObject> back = scene.Object("Line background");
    line->background = back->AddComponent<Marrowtide::NineSliceMesh>();
    line->background->set_Size(PE::Vector2::New(10, 24));
    line->fadeCurve = Line(1, 0);
    line->facingEuler = PE::Vector3::New(-60, 0, 0);
    line->palette = brenic::NewArrayOf<PE::Color>(2);
    (*line->palette)[0] = PE::Color::get_white();
    (*line->palette)[1] = PE::Color::New(0, 1, 0, 1);

    line->Show(Text("Halt"), 1, 0.5f);
    EXPECT_TRUE(owner->get_activeSelf());
    EXPECT_EQ(line->label->get_Color().r, 0.0f);
    EXPECT_EQ(line->label->get_Alpha(), 1.0f);
    EXPECT_EQ(line->background->get_Size().x, 2 * 16 + 40);
    EXPECT_EQ(line->background->get_Size().y, 24) << "keeps its height";
    const PE::Quaternion facing = PE::Quaternion::Euler(PE::Vector3::New(-60, 0, 0));
    EXPECT_NEAR(line->get_Rotation().x, facing.x, 1e-6);
    line->set_Rotation(PE::Quaternion::get_identity());
    RunFrameOf(250000000);
    EXPECT_FLOAT_EQ(line->label->get_Alpha(), 0.5f);
    EXPECT_FLOAT_EQ(line->background->get_Alpha(), 0.5f);
    EXPECT_NEAR(line->get_Rotation().x, facing.x, 1e-6) << "set again every frame";

    line->Show(Text(""), 0, 9);
    EXPECT_FALSE(owner->get_activeSelf());
    EXPECT_EQ(line->duration, 0.5f);
    EXPECT_EQ(line->remaining, 0.25f);
    line->Show(Text("Go"), 0, 0.25f);
    RunFrameOf(250000000);
    EXPECT_FALSE(owner->get_activeSelf()) << "inactive once its seconds are over";

    EXPECT_EQ(RaisedName([&] { line->Show(Text("x"), 2, 1); }), "System.IndexOutOfRangeException");
}

// The toast grows with its text, never below two borders, and hides for an empty text.
TEST(TextToast, TheBackgroundFollowsTheTextAndAnEmptyTextHides)
{
    Scene scene;
    Ref<PE::GameObject> owner = scene.Object("Toast");
    Ref<Marrowtide::TextToast> toast = owner->AddComponent<Marrowtide::TextToast>();
    toast->label = scene.Label(scene.Object("Toast text"));
    toast->textMesh = toast->label->get_MeshText();
    toast->background = scene.Object("Toast background")->AddComponent<Marrowtide::NineSliceMesh>();
    toast->fadeBackground = toast->background;
    toast->marginX = 8;
    toast->marginY = 30;
    struct Case
    {
        const char* text;
        float width;
        float height;
        bool active;
    };
    for (const Case c : {Case{"Saved", 58, 40, true}, Case{"", 32, 32, false}, Case{"Hi", 32, 40, true}})
    {
        toast->SetText(Text(c.text));
        EXPECT_EQ(toast->background->get_Size().x, c.width) << c.text;
        EXPECT_EQ(toast->background->get_Size().y, c.height) << c.text;
        EXPECT_EQ(owner->get_activeSelf(), c.active) << c.text;
    }
    toast->SetAlpha(0.5f);
    EXPECT_EQ(toast->get_Alpha(), 0.5f);
    EXPECT_EQ(toast->label->get_Alpha(), 0.5f);
}

// The timed popup fades its panel in over its duration, hides it at the end and holds the -60 degree tilt
// in every frame, before, during and after.
TEST(TimedPopupText, FadesOverItsDurationThenHidesAndHoldsTheTilt)
{
    Scene scene;
    Ref<PE::GameObject> panelObject = scene.Object("Popup panel");
    Ref<Marrowtide::TextToast> panel = panelObject->AddComponent<Marrowtide::TextToast>();
    panel->label = scene.Label(scene.Object("Popup text"));
    panel->textMesh = panel->label->get_MeshText();
    panel->background = scene.Object("Popup background")->AddComponent<Marrowtide::NineSliceMesh>();
    panel->fadeBackground = panel->background;
    Ref<Marrowtide::TimedPopupText> popup = scene.Object("Popup")->AddComponent<Marrowtide::TimedPopupText>();
    popup->panel = panel;
    popup->alphaCurve = Line(0, 1);
    popup->duration = 0.5f;
    EXPECT_EQ(popup->facingEuler.x, -60);
    RunFrames(1);
    const PE::Quaternion tilt = PE::Quaternion::Euler(PE::Vector3::New(-60, 0, 0));
    EXPECT_NEAR(panel->get_Rotation().x, tilt.x, 1e-6) << "held before any text";

    popup->Show(Text("Found"));
    EXPECT_EQ(panel->get_Alpha(), 0.0f);
    std::vector<float> alphas;
    for (int i = 0; i < 2; ++i)
    {
        panel->set_Rotation(PE::Quaternion::get_identity());
        RunFrameOf(250000000);
        alphas.push_back(panel->get_Alpha());
        EXPECT_NEAR(panel->get_Rotation().x, tilt.x, 1e-6) << i;
    }
    EXPECT_EQ(alphas, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_FALSE(panelObject->get_activeSelf());
    panel->set_Rotation(PE::Quaternion::get_identity());
    RunFrames(1);
    EXPECT_NEAR(panel->get_Rotation().x, tilt.x, 1e-6) << "held after the end";
}

// A bubble's bar is both caps plus the text wide at its own height; an empty text switches the bar's
// renderer off and keeps the text object; a coloured text leaves the bar as it is.
TEST(TextBubble, TheBarFitsTheTextAndAnEmptyTextHidesIt)
{
    Scene scene;
    Ref<PE::GameObject> owner = scene.Object("Bubble");
    Ref<Marrowtide::TextBubble> bubble = owner->AddComponent<Marrowtide::TextBubble>();
    bubble->text = scene.Label(scene.Object("Bubble text"));
    bubble->textMesh = bubble->text->get_MeshText();
    Ref<PE::GameObject> bar = scene.Object("Bubble bar");
    bubble->background = bar->AddComponent<Marrowtide::ThreeSliceMesh>();
    ::GameObject& native = *static_cast<::GameObject*>(bar->GetNativeObject());
    bubble->backgroundRenderer = Ref<PE::Renderer>::FromObject(static_cast<System::Object*>(
        Scripting::GetOrCreateScriptingWrapper(AddComponent(native, ::MeshRenderer::GetClassTypeRecord()))));
    bubble->background->set_Size(PE::Vector2::New(50, 18));

    bubble->SetText(Text("ABCDEFGHIJ"));
    EXPECT_EQ(bubble->textMesh->MeasureWidth(), 100);
    EXPECT_EQ(bubble->background->get_Size().x, 132);
    EXPECT_EQ(bubble->background->get_Size().y, 18);
    EXPECT_TRUE(bubble->backgroundRenderer->get_enabled());

    bubble->SetText(Text(""));
    EXPECT_FALSE(bubble->backgroundRenderer->get_enabled());
    EXPECT_EQ(bubble->background->get_Size().x, 132) << "the hidden bar keeps its size";
    EXPECT_TRUE(PE::Object::op_Implicit(bubble->text));
    EXPECT_EQ(Utf8(bubble->text->get_Text()), "");

    bubble->SetText(Text("AB"));
    EXPECT_TRUE(bubble->backgroundRenderer->get_enabled());
    bubble->SetColoredText(Text("ABCDEF"), PE::Color::New(0, 1, 0, 1));
    EXPECT_EQ(bubble->background->get_Size().x, 52) << "not resized";
    EXPECT_EQ(Utf8(bubble->text->get_Text()), "ABCDEF");
    EXPECT_EQ(bubble->text->get_Color().r, 0.0f);
    // The glyphs built for the new text carry the new colour.
    Ref<brenic::Array<PE::Color>> colours =
        bubble->text->get_gameObject()->GetComponent<PE::MeshFilter>()->get_sharedMesh()->get_colors();
    ASSERT_GT(colours->GetLength(), 0);
    EXPECT_EQ((*colours)[colours->GetLength() - 1].r, 0.0f);
}

TEST(FloatingLabel, LabelsComeBackFromThePoolByTheirPrefabsName)
{
    Scene scene;
    scene.Object("Pool")->AddComponent<Marrowtide::ObjectPool>();
    Ref<PE::GameObject> prefabObject = scene.Object("Hit chance");
    Ref<Marrowtide::FloatingLabel> prefab = prefabObject->AddComponent<Marrowtide::FloatingLabel>();
    prefab->text = scene.Label(prefabObject);
    prefabObject->SetActive(false);

    Ref<Marrowtide::FloatingLabel> first = Marrowtide::FloatingLabel::Spawn(prefab, PE::Vector3::New(1, 2, 3));
    scene.made.push_back(first->get_gameObject());
    EXPECT_TRUE(first->get_gameObject()->get_activeSelf());
    EXPECT_EQ(first->get_Position().z, 3);
    EXPECT_EQ(Utf8(first->get_gameObject()->get_name()), "Hit chance");
    first->SetText(Text("75%"));
    EXPECT_EQ(Utf8(first->text->get_Text()), "75%");
    first->Despawn();
    EXPECT_FALSE(first->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(Marrowtide::Exists(first)) << "never destroyed";
    Ref<Marrowtide::FloatingLabel> again = Marrowtide::FloatingLabel::Spawn(prefab, PE::Vector3::New(4, 0, 0));
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->get_Position().x, 4);
    Ref<Marrowtide::FloatingLabel> second = Marrowtide::FloatingLabel::Spawn(prefab, PE::Vector3::New(0, 0, 0));
    scene.made.push_back(second->get_gameObject());
    EXPECT_NE(second, first) << "a new one while the first is out";
}

// The caption's colour, then the icon's; a picture only where the icon has a renderer with a material.
TEST(UiIconCaption, TextColourAndPictureGoTogether)
{
    Scene scene;
    Ref<PE::GameObject> owner = scene.Object("Item");
    Ref<Marrowtide::UiIconCaption> icon = owner->AddComponent<Marrowtide::UiIconCaption>();
    icon->caption = scene.Label(scene.Object("Item name"));
    Ref<PE::GameObject> picture = scene.Object("Item picture");
    Ref<Marrowtide::QuadMesh> quad = picture->AddComponent<Marrowtide::QuadMesh>();
    icon->icon = picture->AddComponent<Marrowtide::UiVisualLink>();
    icon->SetText(Text("Medkit"));
    EXPECT_EQ(Utf8(icon->caption->get_Text()), "Medkit");
    icon->SetColor(PE::Color::New(1, 0, 0, 0.5f));
    EXPECT_EQ(icon->caption->get_Color().g, 0.0f);
    EXPECT_EQ(icon->caption->get_Alpha(), 0.5f);
    EXPECT_EQ(quad->get_Color().r, 1.0f);
    EXPECT_EQ(quad->get_Color().g, 0.0f) << "the icon takes the same colour";
    // Without a renderer the picture is left alone, quietly.
    EXPECT_EQ(RaisedName([&] { icon->SetTexture(PE::Texture2D::New(2, 2)); }), "");
    EXPECT_FALSE(PE::Object::op_Implicit(picture->GetComponent<PE::Renderer>()));
}

// A status line: an empty caption hides and stays hidden while the icon shows; a caption shows only when
// the icon itself is shown.
TEST(UnitPanel, CountsAndAStatusLineThatHidesForAnEmptyText)
{
    Scene scene;
    Ref<Marrowtide::UnitPanel> panel = scene.Object("Unit panel")->AddComponent<Marrowtide::UnitPanel>();
    panel->firstCount = scene.Label(scene.Object("Points"));
    panel->secondCount = scene.Label(scene.Object("Health"));
    Ref<Marrowtide::UiCaptionedIcon> status = scene.Object("Status")->AddComponent<Marrowtide::UiCaptionedIcon>();
    status->caption = scene.Object("Status caption")->AddComponent<Marrowtide::UiIconCaption>();
    status->caption->caption = scene.Label(scene.Object("Status text"));
    status->icon = scene.Object("Status icon")->AddComponent<Marrowtide::UiVisualLink>();
    panel->statusLine = status;

    panel->SetFirstCount(7);
    panel->SetSecondCount(-3);
    EXPECT_EQ(Utf8(panel->firstCount->get_Text()), "7");
    EXPECT_EQ(Utf8(panel->secondCount->get_Text()), "-3");

    auto captionShown = [&] { return status->caption->IsShown(); };
    status->SetShown(true);
    panel->SetStatus(Text("Poisoned"));
    EXPECT_TRUE(status->get_HasCaption());
    EXPECT_TRUE(captionShown());
    EXPECT_EQ(Utf8(status->caption->caption->get_Text()), "Poisoned");
    panel->SetStatus(Text(""));
    EXPECT_FALSE(status->get_HasCaption());
    EXPECT_FALSE(captionShown());
    status->SetShown(true);
    EXPECT_FALSE(captionShown()) << "an empty caption stays hidden while the icon shows";
    status->SetShown(false);
    panel->SetStatus(PE::Texture2D::New(2, 2), Text("Rooted"));
    EXPECT_TRUE(status->get_HasCaption());
    EXPECT_FALSE(captionShown()) << "hidden with its icon";
    status->SetShown(true);
    EXPECT_TRUE(captionShown());
}

TEST(ValueReadout, ReadoutsShowRoundedValuesAndThePercentMovesItsFollower)
{
    Scene scene;
    Ref<Marrowtide::ValueReadout> value = scene.Object("Value")->AddComponent<Marrowtide::ValueReadout>();
    value->label = scene.Label(scene.Object("Value text"));
    struct Case
    {
        float x;
        const char* shown;
    };
    for (const Case c : {Case{2.5f, "2"}, Case{3.5f, "4"}, Case{-0.5f, "0"}, Case{7.49f, "7"}})
    {
        value->SetValue(c.x);
        EXPECT_EQ(Utf8(value->label->get_Text()), c.shown) << c.x;
    }

    Ref<Marrowtide::ValuePairReadout> pair = scene.Object("Pair")->AddComponent<Marrowtide::ValuePairReadout>();
    pair->firstLabel = scene.Label(scene.Object("First"));
    pair->secondLabel = scene.Label(scene.Object("Second"));
    pair->SetValues(12, 30);
    EXPECT_EQ(Utf8(pair->firstLabel->get_Text()), "12");
    EXPECT_EQ(Utf8(pair->secondLabel->get_Text()), "30");

    Ref<Marrowtide::PercentReadout> percent = scene.Object("Percent")->AddComponent<Marrowtide::PercentReadout>();
    percent->label = scene.Label(scene.Object("Percent text"));
    percent->follower = scene.Object("Percent icon")->get_transform();
    percent->followerOffset = PE::Vector3::New(-2, 1, 0);
    percent->SetFraction(0.456f);
    EXPECT_EQ(Utf8(percent->label->get_Text()), "46%");
    const float width = percent->label->get_MeshText()->MeasureWidth();
    EXPECT_EQ(width, 30);
    EXPECT_EQ(percent->follower->get_localPosition().x, -width - 2);
    EXPECT_EQ(percent->follower->get_localPosition().y, 1);

    Ref<Marrowtide::ForwardReadout> forward = scene.Object("Forward")->AddComponent<Marrowtide::ForwardReadout>();
    forward->target = scene.Object("Shown element")->AddComponent<Marrowtide::UiElement>();
    forward->target->Hide();
    forward->Show();
    EXPECT_TRUE(forward->target->IsShown());
}
} // namespace GameWorldTextTests

using GameWorldTextTests::NotingPopup;
PLIMO_DESCRIBE(NotingPopup, kGameUnitTestImage, "GameWorldTextTests", "NotingPopup")
{
    d.Field("lastSpawned", &NotingPopup::lastSpawned)
        .Field("lastFrame", &NotingPopup::lastFrame)
        .Field("spawns", &NotingPopup::spawns);
}
