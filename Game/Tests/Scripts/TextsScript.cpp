/*
 * Feeds the text widgets in Start, logs their measurements there, and then follows the popups in
 * LateUpdate. The popup prefab works as a mailbox: its lastSpawned field holds a new popup until
 * LateUpdate takes it, logs it and clears the field. The count of popups taken and the last one
 * taken together decide when to quit.
 */
#include "Game/Effects/FloatingText.h"
#include "Game/Effects/FloatingTextQueue.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/FillBarMesh.h"
#include "Game/Interface/NineSliceMesh.h"
#include "Game/Interface/TextBubble.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/ThreeSliceMesh.h"
#include "Game/Tests/Scripts/LoggedRisingText.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cstdio>
#include <string>

using brenic::Ref;

// Drives the texts scene: three messages in one frame and a delayed one on the combatant's queue, each
// popup written with the frame it came in, its look and whether the pool handed out a popup seen before;
// the speech line, the bubble, the panel and the fill bar written as the scene builds them. It quits once
// the last popup has gone back to the pool.
class TextsScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(TextsScript, PlimoEngine::MonoBehaviour)
public:
    // LateUpdate uses the list as soon as a popup arrives, so it is made at construction.
    void Ctor() { seen = brenic::New<System::Collections::Generic::List<int32_t>>(); }

    Ref<Marrowtide::FloatingTextQueue> queue;
    Ref<LoggedRisingText> popupPrefab;
    Ref<Marrowtide::FloatingText> speechLine;
    Ref<Marrowtide::TextBubble> bubble;
    Ref<Marrowtide::NineSliceMesh> panel;
    Ref<Marrowtide::FillBar> fillBar;

private:
    static Ref<System::String> Text(const char* text) { return brenic::Strings::FromUtf8(text); }

    void Start()
    {
        // These three messages and the delayed one below make up the 4 popups that LateUpdate
        // waits for. Adding or removing a message means changing that number too.
        queue->Enqueue(Text("12"), 0);
        queue->Enqueue(Text("30"), 1);
        queue->Enqueue(Text("Miss"), 7);
        queue->EnqueueDelayed(Text("Ouch"), 1, 0.25f);
        speechLine->Show(Text("Stand back"), 1, 2.0f);
        LogLine("Speech shown " + std::string(speechLine->get_gameObject()->get_activeSelf() ? "true" : "false") +
                " background " + FloatText(speechLine->background->get_Size().x));
        bubble->SetText(Text("Warden"));
        LogLine("Bubble bar " + FloatText(bubble->background->get_Size().x) + " by " +
                FloatText(bubble->background->get_Size().y));
        Ref<brenic::Array<PlimoEngine::Vector3>> grid = panel->get_CurrentMesh()->get_vertices();
        // Vertices 8 and 10 are read, so the panel's mesh must already be built with at least 11
        // of them.
        LogLine("Panel " + std::to_string(grid->GetLength()) + " vertices, corner " + FloatText((*grid)[8].x) +
                " " + FloatText((*grid)[8].y) + ", inner " + FloatText((*grid)[10].x) + " " +
                FloatText((*grid)[10].y));
        fillBar->set_Value(0.5f);
        // The mesh is fetched after the value is set, so that the two x positions logged belong to
        // the half-full bar.
        Ref<brenic::Array<PlimoEngine::Vector3>> bar = fillBar->get_Bar()->get_CurrentMesh()->get_vertices();
        LogLine("Fill bar " + FloatText(fillBar->get_Value()) + " from " + FloatText((*bar)[0].x) + " to " +
                FloatText((*bar)[2].x));
    }

    void LateUpdate()
    {
        // This runs before a new popup is picked up, so lastPopup comes from an earlier frame. An
        // inactive popup alone is not enough: the first can go back to the pool while others are
        // still queued, hence the count of 4. The implicit check covers an engine object that has
        // been destroyed.
        if (lastPopup && PlimoEngine::Object::op_Implicit(lastPopup) && !lastPopup->get_gameObject()->get_activeSelf() &&
            shown == 4 && !quitting)
        {
            LogLine("Last popup back in the pool at frame " + std::to_string(PlimoEngine::Time::get_frameCount()));
            // Keeps the line and the quit call from being repeated if more frames run before the
            // player stops.
            quitting = true;
            PlimoEngine::Application::Quit();
        }
        Ref<Marrowtide::RisingText> popup = popupPrefab->lastSpawned;
        if (!popup)
            return;
        // Clearing the field marks the popup as taken; otherwise the same one would be counted and
        // logged again in the next frame.
        popupPrefab->lastSpawned = nullptr;
        ++shown;
        lastPopup = popup;
        // A pooled game object keeps its instance id when it is handed out again, so an id already
        // in the list means reuse.
        const int32_t id = popup->get_gameObject()->GetInstanceID();
        const bool reused = seen->Contains(id);
        if (!reused)
            seen->Add(id);
        const PlimoEngine::Color color = popup->label->get_Color();
        char line[192];
        // The strings from FloatText are temporaries that live until the call ends, by which time
        // their text has been copied. A line longer than the buffer is cut, not overrun.
        std::snprintf(line, sizeof line, "Popup %s frame %d size %s color %s %s %s %s",
                      brenic::Strings::ToUtf8(popup->label->get_Text()).c_str(), popupPrefab->lastFrame,
                      FloatText(popup->textMesh->glyphSize).c_str(), FloatText(color.r).c_str(),
                      FloatText(color.g).c_str(), FloatText(color.b).c_str(), reused ? "reused" : "new");
        LogLine(line);
    }

    Ref<System::Collections::Generic::List<int32_t>> seen;
    Ref<Marrowtide::RisingText> lastPopup;
    // Counts popups handed out, not distinct objects: two objects used twice each give 4 here and
    // 2 ids in seen.
    int32_t shown;
    bool quitting;

    friend struct brenic::Describe<TextsScript>;
};

PLIMO_DESCRIBE(TextsScript, kMarrowtideTestsImage, "", "TextsScript")
{
    d.Field("queue", &TextsScript::queue, brenic::kFieldPublic)
        .Field("popupPrefab", &TextsScript::popupPrefab, brenic::kFieldPublic)
        .Field("speechLine", &TextsScript::speechLine, brenic::kFieldPublic)
        .Field("bubble", &TextsScript::bubble, brenic::kFieldPublic)
        .Field("panel", &TextsScript::panel, brenic::kFieldPublic)
        .Field("fillBar", &TextsScript::fillBar, brenic::kFieldPublic)
        .Field("seen", &TextsScript::seen)
        .Field("lastPopup", &TextsScript::lastPopup)
        .Field("shown", &TextsScript::shown)
        .Field("quitting", &TextsScript::quitting);
}
