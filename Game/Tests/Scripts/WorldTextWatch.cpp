/*
 * Logs when texts in the world come into view and takes one full listing in a chosen frame. Update
 * goes through the array every frame, asks Shows about each entry it covers and compares the
 * answer with the bit remembered from the frame before; Line words both kinds of record.
 */
#include "Game/Interface/BitmapText.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cmath>
#include <string>

namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Watches texts in the world: writes each as it comes to show (its object active and its words not empty)
// and, in a given frame, every one that shows, with where it stands on the screen in pixels from the top
// left.
class WorldTextWatch : public PE::MonoBehaviour
{
    PLIMO_CLASS(WorldTextWatch, PE::MonoBehaviour)
public:
    brenic::Ref<brenic::Array<brenic::Ref<M::BitmapText>>> texts;
    int32_t reportFrame;

private:
    static bool Shows(brenic::Ref<M::BitmapText> text)
    {
        // The object test comes first because the calls after it need a live text. An alpha of
        // exactly 0.5 still counts as hidden.
        return PE::Object::op_Implicit(text) && text->get_isActiveAndEnabled() &&
               !brenic::Strings::IsNullOrEmpty(text->get_Text()) && text->get_TextAlpha() > 0.5f;
    }
    static std::string Line(brenic::Ref<M::BitmapText> text)
    {
        // Screen points count y from the bottom, so it is taken from the height: on a screen 720
        // high, a y of 100 is written as 620.
        const PE::Vector3 at = PE::Camera::get_main()->WorldToScreenPoint(text->get_transform()->get_position());
        return std::string(brenic::Strings::ToUtf8(text->get_Text()).c_str()) + " in frame " +
               std::to_string(PE::Time::get_frameCount()) + " at pixel " + std::to_string(std::lround(at.x)) + " " +
               std::to_string(PE::Screen::get_height() - std::lround(at.y));
    }
    void Update()
    {
        const int32_t frame = PE::Time::get_frameCount();
        // The limit of 32 matches the bits in shown, one for each watched entry.
        for (int32_t i = 0; i < texts->GetLength() && i < 32; ++i)
        {
            const bool shows = Shows((*texts)[i]);
            // Shifting an unsigned one keeps the top bit, at i = 31, free of signed overflow.
            const int32_t bit = int32_t(1u << i);
            if (shows && !(shown & bit))
                LogLine(std::string("World text shown: ").append(Line((*texts)[i])));
            // Clearing the bit lets a text that hides and returns be written again, while new
            // words in a text that stays visible are not. With entries 0 and 2 showing, the value
            // is 5.
            shown = shows ? shown | bit : shown & ~bit;
            // A text that first shows in this very frame gets both lines.
            if (frame == reportFrame && shows)
                LogLine(std::string("World text: ").append(Line((*texts)[i])));
        }
    }

    int32_t shown;

    friend struct brenic::Describe<WorldTextWatch>;
};

PLIMO_DESCRIBE(WorldTextWatch, kMarrowtideTestsImage, "", "WorldTextWatch")
{
    d.Field("texts", &WorldTextWatch::texts, brenic::kFieldPublic)
        .Field("reportFrame", &WorldTextWatch::reportFrame, brenic::kFieldPublic)
        .Field("shown", &WorldTextWatch::shown);
    d.Method("Update", &WorldTextWatch::Update);
}
