/*
 * Schedules five taps up front and logs each one's name as its delay runs out, among the press and
 * click events, so the order of the lines shows which button answered which tap. Start subscribes
 * to the buttons before it hands all the points to the simulator. Update keeps a clock of its own
 * for the announcements and triggers no tap itself. Finish writes the label's state and ends the
 * run.
 */
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/UiButton.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
using Marrowtide::UiButton;
namespace PE = PlimoEngine;

// Taps the HUD scene's buttons through its tap simulator, one after another: inside the first button, on
// its right edge, on the hidden button, on the two overlapping ones and on the button inside the panel.
// It writes every button's events and the label's mesh, then quits.
class HudTapScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(HudTapScript, PE::MonoBehaviour)
public:
    Ref<Marrowtide::UiTapSimulator> taps;
    Ref<brenic::Array<Ref<UiButton>>> buttons;
    Ref<UiButton> first;
    Ref<UiButton> hidden;
    Ref<UiButton> overlapped;
    Ref<UiButton> inPanel;
    Ref<Marrowtide::TextLabel> label;

private:
    Ref<UiButton::ButtonHandler> Handler(const char* method)
    {
        // Looks the method up by name with one parameter, the button that raised the event, and
        // binds it to this script.
        return brenic::NewDelegate<UiButton::ButtonHandler>(
            Ref<System::Object>(this), brenic::FindMethod(brenic::ClassOf<HudTapScript>(), method, 1));
    }
    void Start()
    {
        for (int32_t i = 0; i < buttons->GetLength(); ++i)
        {
            (*buttons)[i]->add_Pressed(Handler("OnPressed"));
            (*buttons)[i]->add_Clicked(Handler("OnClicked"));
        }
        const PE::Vector3 centre = first->GetPosition();
        // The second point lies exactly on the boundary: a button centred at x 3 with width 4 is
        // tapped at x 5. The order must match kDelays and kTapNames, because one index serves all
        // three.
        const PE::Vector3 points[kTaps] = {
            centre, PE::Vector3::New(centre.x + first->width / 2.0f, centre.y, centre.z),
            hidden->GetPosition(), overlapped->GetPosition(), inPanel->GetPosition()};
        for (int32_t i = 0; i < kTaps; ++i)
            taps->ScheduleTap(points[i], kDelays[i]);
        // The last tap is due at 1.7 seconds, which leaves 0.8 seconds for its events to be
        // written.
        Invoke(brenic::Strings::FromUtf8("Finish"), 2.5f);
    }
    void Update()
    {
        // Each tap begins in the frame its delay runs down.
        elapsed += PE::Time::get_deltaTime();
        // One long frame can pass several delays: if elapsed goes from 0.05 to 0.6, both "inside"
        // and "right edge" are written. The count is tested first so that kDelays isn't read past
        // its end after the fifth tap.
        while (announced < kTaps && elapsed >= kDelays[announced])
            LogLine(std::string("Tap ") + kTapNames[announced++]);
    }
    void OnPressed(Ref<System::Object> button) { LogLine("Pressed " + NameOf(button)); }
    void OnClicked(Ref<System::Object> button) { LogLine("Clicked " + NameOf(button)); }
    static std::string NameOf(Ref<System::Object> button)
    {
        return brenic::Strings::ToUtf8(brenic::CastClass<PE::Object>(button)->get_name()).c_str();
    }
    void Finish()
    {
        Ref<PE::Mesh> mesh = label->get_gameObject()->GetComponent<PE::MeshFilter>()->get_sharedMesh();
        // A count of -1 means there is no mesh at all, while 0 would be a mesh without vertices.
        LogLine("Label " + std::string(brenic::Strings::ToUtf8(label->get_Text()).c_str()) + " with " +
                std::to_string(PE::Object::op_Implicit(mesh) ? mesh->get_vertexCount() : -1) + " vertices");
        PE::Application::Quit();
    }

    static constexpr int32_t kTaps = 5;
    // Must stay ascending, since Update waits at the first delay not yet reached.
    static constexpr float kDelays[kTaps] = {0.1f, 0.5f, 0.9f, 1.3f, 1.7f};
    static constexpr const char* kTapNames[kTaps] = {"inside", "right edge", "hidden", "overlapping",
                                                     "in panel"};

    float elapsed;
    int32_t announced;

    friend struct brenic::Describe<HudTapScript>;
};

PLIMO_DESCRIBE(HudTapScript, kMarrowtideTestsImage, "", "HudTapScript")
{
    d.Field("taps", &HudTapScript::taps, brenic::kFieldPublic)
        .Field("buttons", &HudTapScript::buttons, brenic::kFieldPublic)
        .Field("first", &HudTapScript::first, brenic::kFieldPublic)
        .Field("hidden", &HudTapScript::hidden, brenic::kFieldPublic)
        .Field("overlapped", &HudTapScript::overlapped, brenic::kFieldPublic)
        .Field("inPanel", &HudTapScript::inPanel, brenic::kFieldPublic)
        .Field("label", &HudTapScript::label, brenic::kFieldPublic)
        .Field("elapsed", &HudTapScript::elapsed)
        .Field("announced", &HudTapScript::announced);
    d.Method("OnPressed", &HudTapScript::OnPressed);
    d.Method("OnClicked", &HudTapScript::OnClicked);
    d.Method("Finish", &HudTapScript::Finish);
}
