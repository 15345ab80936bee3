/*
 * Builds HUD parts in code, on top of the objects and labels that the Markers fixture makes.
 * Buttons made through Button or Named, including a ChoiceScreen's options, enter one list, and
 * the length of that list sets where the next one stands. Positions therefore depend on the order
 * in which a case creates its buttons.
 */
#pragma once

#include "Game/Interface/NineSliceMesh.h"
#include "Game/Interface/PanelMesh.h"
#include "Game/Interface/Screens/ChoiceScreen.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiTintVisuals.h"
#include "Game/Tests/Unit/OrderFeedbackFixture.h"
#include "Managed/PlimoEngine/Core/Transform.h"

#include <string>
#include <utility>
#include <vector>

// What the tutorial's cases build their HUD from: the marker pool, buttons that stand apart so that a
// point names one, and a dialogue panel.

namespace GameTutorialFixture
{
using brenic::Ref;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

struct TutorialHud : GameOrderFeedbackFixture::Markers
{
    // Every button made here, by the name the case gave it.
    std::vector<std::pair<Ref<M::UiButton>, std::string>> buttons;

    // Buttons are 40 wide and placed 100 apart, which leaves a gap of 60 between neighbours.
    Ref<M::UiButton> Button(const char* name)
    {
        Ref<M::UiButton> button = Object(name)->AddComponent<M::UiButton>();
        button->width = 40.0f;
        button->height = 40.0f;
        return Named(button, name);
    }
    template <typename B>
    Ref<B> Named(Ref<B> button, const std::string& name)
    {
        // Apart, so that a tap's point names its button.
        button->get_transform()->set_position(Vector3::New(static_cast<float>(buttons.size()) * 100.0f, 0, 0));
        // Added after the position is set, so the count used there is that of the earlier buttons:
        // the first stands at x 0, the second at 100.
        buttons.emplace_back(Ref<M::UiButton>(button), name);
        return button;
    }
    Ref<M::NineSliceMesh> Sliced(const char* name)
    {
        Ref<PE::GameObject> object = Object(name);
        object->AddComponent<PE::MeshFilter>();
        Ref<M::NineSliceMesh> mesh = object->AddComponent<M::NineSliceMesh>();
        mesh->set_Border(PE::Vector2::New(4, 4));
        mesh->set_Size(PE::Vector2::New(100, 10));
        return mesh;
    }
    Ref<M::ChoiceScreen> Choice(int32_t optionCount = 3)
    {
        Ref<PE::GameObject> object = Object("Choice");
        Ref<M::ChoiceScreen> screen = object->AddComponent<M::ChoiceScreen>();
        screen->root = object->AddComponent<M::UiElement>();
        screen->titleLabel = Label("ChoiceTitle");
        screen->messageLabel = Label("ChoiceMessage");
        // The text component is taken from the label's own object, so label and text belong
        // together; the option captions below do the same.
        screen->messageText = screen->messageLabel->get_gameObject()->GetComponent<M::BitmapText>();
        screen->messageAnchor = Object("MessageAnchor")->AddComponent<M::UiElement>();
        screen->messageBackground = Sliced("MessageBack");
        screen->frame = Sliced("Frame");
        screen->frameAnchor = Object("FrameAnchor")->AddComponent<M::UiElement>();
        screen->optionButtons = brenic::NewArrayOf<Ref<M::UiButton>>(optionCount);
        // Options take the next free places: after two earlier buttons, three options stand at x
        // 200, 300 and 400. They are listed as "Option 0", "Option 1" and so on, matching their
        // index in optionButtons.
        for (int32_t i = 0; i < optionCount; ++i)
        {
            Ref<M::UiButton> button = Button(("Option " + std::to_string(i)).c_str());
            Ref<M::UiCaptionButtonVisual> visual = button->get_gameObject()->AddComponent<M::UiCaptionButtonVisual>();
            visual->caption = Label("Caption");
            visual->captionText = visual->caption->get_gameObject()->GetComponent<M::BitmapText>();
            visual->frame = Object("CaptionFrame")->AddComponent<M::PanelMesh>();
            button->visual = visual;
            (*screen->optionButtons)[i] = button;
        }
        return screen;
    }
};
} // namespace GameTutorialFixture
