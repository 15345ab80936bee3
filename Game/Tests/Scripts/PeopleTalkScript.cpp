#include "Classes/PlayerCapture.h"
#include "Game/Characters/NpcCharacter.h"
#include "Game/Characters/PlayerCharacter.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/Screens/ChoiceScreen.h"
#include "Game/Interface/Screens/TransferScreen.h"
#include "Game/Interface/TextBubble.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiTintVisuals.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Items/StorageContainer.h"
#include "Game/Player/PlayerUnit.h"
#include "Game/Tests/Scripts/HudPoint.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cmath>
#include <string>

using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Talks with the elder as a player would, through the tap simulator: it saves the frame in plateFrame; in
// talkAtFrame the elder is tapped twice, so the warden walks up and the conversation opens; ten frames
// before closeAtFrame it saves the frame and writes what the elder's bubble says and where it and his plate
// stand on the screen, and what the conversation's panel shows and where; in closeAtFrame it taps the
// panel's "Farewell.", and once the panel has closed it writes what the bubble says then. Without a
// container it quits there; with one, the warden goes on to it as a player would: it is tapped twice, so he
// walks up and its transfer screen opens, whose back button is tapped once it has stood a few frames; once
// the screen has closed the container is tapped again, and the script quits some frames later.
class PeopleTalkScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(PeopleTalkScript, PE::MonoBehaviour)
public:
    Ref<M::PlayerUnit> player;
    Ref<M::NpcCharacter> elder;
    Ref<M::ChoiceScreen> choice;
    Ref<M::UiTapSimulator> taps;
    Ref<PE::Camera> hudCamera;
    int32_t plateFrame;
    int32_t talkAtFrame;
    int32_t closeAtFrame;
    Ref<M::StorageContainer> container;
    Ref<M::TransferScreen> transfer;

private:
    static constexpr int32_t kTapGap = 15;
    static constexpr int32_t kScreenFrames = 10;
    static constexpr int32_t kLastFrames = 20;
    // The HUD point under the pixel where the main camera sees the world point.
    PE::Vector3 HudPointOver(PE::Vector3 world) { return MarrowtideTests::HudPointOver(hudCamera, world); }
    static std::string Text(Ref<System::String> text) { return text ? brenic::Strings::ToUtf8(text).c_str() : ""; }
    static std::string Frame() { return std::to_string(PE::Time::get_frameCount()); }
    static std::string Pixel(Ref<PE::Transform> where)
    {
        const PE::Vector3 at = PE::Camera::get_main()->WorldToScreenPoint(where->get_position());
        return "in frame " + Frame() + " at pixel " + std::to_string(std::lround(at.x)) + " " +
               std::to_string(PE::Screen::get_height() - std::lround(at.y));
    }
    // Where the HUD camera shows a piece of the HUD.
    std::string HudPixel(Ref<PE::Transform> where)
    {
        const PE::Vector3 at = hudCamera->WorldToScreenPoint(where->get_position());
        return "in frame " + Frame() + " at pixel " + std::to_string(std::lround(at.x)) + " " +
               std::to_string(PE::Screen::get_height() - std::lround(at.y));
    }
    void ReportPanelText(const std::string& what, Ref<M::TextLabel> label)
    {
        LogLine("Panel " + what + (label->IsShown() ? " shown: " : " hidden: ") + Text(label->get_Text()) + " " +
                HudPixel(label->get_transform()));
    }
    void ReportPanel()
    {
        ReportPanelText("title", choice->titleLabel);
        ReportPanelText("words", choice->messageLabel);
        for (int32_t i = 0; i < choice->optionButtons->GetLength(); ++i)
        {
            Ref<M::UiButton> button = (*choice->optionButtons)[i];
            Ref<M::UiCaptionButtonVisual> visual = brenic::CastClass<M::UiCaptionButtonVisual>(button->visual);
            LogLine("Panel option " + std::to_string(i) + (button->IsShown() ? " shown" : " hidden"));
            if (button->IsShown())
                ReportPanelText("option " + std::to_string(i), visual->caption);
        }
    }
    void ReportPlate(const char* who, Ref<M::NpcCharacter> person)
    {
        Ref<PE::GameObject> plate = person->labels;
        LogLine(std::string(who) + " plate " + (plate->get_activeSelf() ? "shown " : "hidden ") +
                Pixel(plate->get_transform()));
    }
    void Update()
    {
        const int32_t frame = PE::Time::get_frameCount();
        if (!Exists(player->get_Character()))
            return;
        if (frame == plateFrame)
            LogLine("Plates saved in frame " + std::to_string(PlayerCaptureThisFrame()));
        if (frame == talkAtFrame || frame == talkAtFrame + 15)
        {
            LogLine("Tap elder in frame " + Frame());
            taps->ScheduleTap(HudPointOver(elder->get_Position()), 0.05f);
        }
        const std::string node = Text(choice->messageLabel->get_Text());
        if (node != Text(shownNode) && !node.empty())
            LogLine("Node " + node + " in frame " + Frame());
        shownNode = choice->messageLabel->get_Text();
        if (frame == closeAtFrame - 10)
        {
            Ref<M::BitmapText> words = elder->speechBubble->textMesh;
            LogLine("Bubble: " + Text(words->get_Text()) + " " + Pixel(words->get_transform()));
            ReportPlate("Elder", elder);
            ReportPanel();
            LogLine("Bubble saved in frame " + std::to_string(PlayerCaptureThisFrame()));
        }
        if (frame == closeAtFrame)
        {
            LogLine("Tap Farewell. in frame " + Frame());
            taps->ScheduleTap((*choice->optionButtons)[1]->GetPosition(), 0.05f);
        }
        if (frame > closeAtFrame && closedFrame == 0 && !choice->IsOpen())
        {
            closedFrame = frame;
            LogLine("Panel closed in frame " + Frame());
            LogLine(std::string("Bubble after the farewell: \"") + Text(elder->speechBubble->textMesh->get_Text()) + "\"");
            if (!Exists(container))
                PE::Application::Quit();
        }
        if (closedFrame > 0 && Exists(container))
            VisitContainer(frame);
    }
    void TapContainer()
    {
        LogLine("Tap " + Text(container->get_name()) + " in frame " + Frame());
        taps->ScheduleTap(HudPointOver(container->get_Position()), 0.05f);
    }
    // The two taps that open the container, its screen's back button, and the tap after it has closed.
    void VisitContainer(int32_t frame)
    {
        if (frame == closedFrame + kTapGap || frame == closedFrame + 2 * kTapGap)
            TapContainer();
        if (openedFrame == 0 && transfer->IsOpen())
        {
            openedFrame = frame;
            LogLine("Transfer open: " + Text(transfer->titleLabel->get_Text()) + " in frame " + Frame());
        }
        if (openedFrame > 0 && frame == openedFrame + kScreenFrames)
        {
            LogLine("Tap Back in frame " + Frame());
            taps->ScheduleTap(transfer->closeButton->GetPosition(), 0.05f);
        }
        if (openedFrame > 0 && shutFrame == 0 && frame > openedFrame + kScreenFrames && !transfer->IsOpen())
        {
            shutFrame = frame;
            LogLine("Transfer closed in frame " + Frame());
        }
        if (shutFrame > 0 && frame == shutFrame + kTapGap)
            TapContainer();
        if (shutFrame > 0 && frame == shutFrame + kTapGap + kLastFrames)
            PE::Application::Quit();
    }

    Ref<System::String> shownNode;
    int32_t closedFrame;
    int32_t openedFrame;
    int32_t shutFrame;

    friend struct brenic::Describe<PeopleTalkScript>;
};

PLIMO_DESCRIBE(PeopleTalkScript, kMarrowtideTestsImage, "", "PeopleTalkScript")
{
    d.Field("player", &PeopleTalkScript::player, brenic::kFieldPublic)
        .Field("elder", &PeopleTalkScript::elder, brenic::kFieldPublic)
        .Field("choice", &PeopleTalkScript::choice, brenic::kFieldPublic)
        .Field("taps", &PeopleTalkScript::taps, brenic::kFieldPublic)
        .Field("hudCamera", &PeopleTalkScript::hudCamera, brenic::kFieldPublic)
        .Field("plateFrame", &PeopleTalkScript::plateFrame, brenic::kFieldPublic)
        .Field("talkAtFrame", &PeopleTalkScript::talkAtFrame, brenic::kFieldPublic)
        .Field("closeAtFrame", &PeopleTalkScript::closeAtFrame, brenic::kFieldPublic)
        .Field("container", &PeopleTalkScript::container, brenic::kFieldPublic)
        .Field("transfer", &PeopleTalkScript::transfer, brenic::kFieldPublic)
        .Field("shownNode", &PeopleTalkScript::shownNode)
        .Field("closedFrame", &PeopleTalkScript::closedFrame)
        .Field("openedFrame", &PeopleTalkScript::openedFrame)
        .Field("shutFrame", &PeopleTalkScript::shutFrame);
    d.Method("Update", &PeopleTalkScript::Update);
}
