/*
 * Observes the order markers and the target bracket after each frame's updates and logs where they
 * stand in screen pixels. LateUpdate runs three separate watches, for the move mark, the refusal
 * mark and the bracket. Each remembers the frame of its first sighting, with 0 meaning not yet
 * seen, and later frames are measured from it. The refusal and bracket watches also save a picture
 * captureAfterFrames later and log positions in that same call, so the text belongs to the saved
 * frame.
 */
#include "Classes/PlayerCapture.h"
#include "Game/Effects/QuadSprite.h"
#include "Game/Interface/CountDisplay.h"
#include "Game/Interface/MarkerPool.h"
#include "Game/Interface/TargetBracket.h"
#include "Game/Interface/TextBubble.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/ValueReadouts.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace M = Marrowtide;
namespace PE = PlimoEngine;

// Watches what the run's orders show, in pixels from the frame's top left: the move mark a ground tap
// leaves, frame by frame while its pulse lands it (its middle, the pixel radius of its quad and its alpha);
// the first refusal cross, whose frame a few frames in it saves with where the cross stands then;
// each time the bracket comes up round a target, whether it bears its alert sign; and the first bracket
// shown and the first bearing the alert sign, whose frames a few frames in it saves: the bracket's corners,
// its name and numbers with what they read (or that they are hidden), whether its alert sign shows and the
// corners of the sign's quad, and the path marks beside it.
class OrderMarkWatch : public PE::MonoBehaviour
{
    PLIMO_CLASS(OrderMarkWatch, PE::MonoBehaviour)
public:
    brenic::Ref<M::MarkerPool> markers;
    int32_t pulseFrames;
    int32_t captureAfterFrames;

private:
    // Screen points count y from the bottom, so y is taken from the screen height to count from
    // the top. With a height of 1080, a point at y 300.4 is rounded to 300 and written as 780.
    static std::string Pixel(PE::Vector3 world)
    {
        const PE::Vector3 at = PE::Camera::get_main()->WorldToScreenPoint(world);
        char text[32];
        std::snprintf(text, sizeof text, "%d %d", static_cast<int>(std::lround(at.x)),
                      PE::Screen::get_height() - static_cast<int>(std::lround(at.y)));
        return text;
    }
    static std::string Text(brenic::Ref<M::TextLabel> label)
    {
        return brenic::Strings::ToUtf8(label->get_Text()).c_str();
    }
    static std::string NameOf(brenic::Ref<M::QuadSprite> mark)
    {
        return brenic::Strings::ToUtf8(mark->get_gameObject()->get_name()).c_str();
    }
    // Gives the first active marker that has this name and is visible, or null when there is none.
    // Being in the active list is not enough, so callers can take a result as a mark on show.
    brenic::Ref<M::QuadSprite> ShownMark(const char* name)
    {
        brenic::Ref<M::MarkerPool::MarkerList> shown = markers->get_ActiveMarkers();
        for (int32_t i = 0; i < shown->get_Count(); ++i)
            if (NameOf(shown->get_Item(i)) == name && shown->get_Item(i)->get_Visible())
                return shown->get_Item(i);
        return nullptr;
    }
    brenic::Ref<M::QuadSprite> MoveMark() { return ShownMark("Move mark"); }
    void LogMoveMark(brenic::Ref<M::QuadSprite> mark, int32_t frame)
    {
        const PE::Vector3 at = mark->get_transform()->get_position();
        // The half width in world units includes the transform's scale: size 2 at scale 0.5 gives
        // 0.5. A point that far along world x is then projected, and its horizontal distance from
        // the centre is the radius in pixels.
        const float half = mark->size * mark->get_transform()->get_localScale().x * 0.5f;
        const PE::Vector3 centre = PE::Camera::get_main()->WorldToScreenPoint(at);
        const PE::Vector3 edge = PE::Camera::get_main()->WorldToScreenPoint(PE::Vector3::New(at.x + half, at.y, at.z));
        char line[160];
        std::snprintf(line, sizeof line, "Move mark in frame %d at %s radius %d alpha %.2f", frame, Pixel(at).c_str(),
                      static_cast<int>(std::lround(edge.x - centre.x)), mark->color.a);
        LogLine(line);
    }
    // The pixels of the quad's corners, in its own order: left back, left front, right front, right back.
    static std::string QuadCorners(brenic::Ref<M::QuadSprite> quad)
    {
        // Each pair is an x and a z side, so with size 2 the first corner is the local point (-1,
        // 0, -1).
        static const float kSides[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        // The scale is left out here, unlike in LogMoveMark, because TransformPoint applies it;
        // multiplying it in would count it twice.
        const float half = quad->size * 0.5f;
        std::string corners;
        for (const auto& side : kSides)
        {
            // The first corner gets no separator, so the result has "; " only between corners.
            corners += corners.empty() ? "" : "; ";
            corners += Pixel(quad->get_transform()->TransformPoint(PE::Vector3::New(side[0] * half, 0, side[1] * half)));
        }
        return corners;
    }
    // Every line begins with the heading, "Bracket" or another.
    void LogBracket(brenic::Ref<M::TargetBracket> bracket, const std::string& heading)
    {
        // The names pair with the array below by index, so both must keep the same order.
        const char* const names[] = {"front left", "front right", "back right", "back left"};
        const brenic::Ref<M::QuadSprite> corners[] = {bracket->cornerFrontLeft, bracket->cornerFrontRight,
                                                      bracket->cornerBackRight, bracket->cornerBackLeft};
        for (int k = 0; k < 4; ++k)
            LogLine(heading + " corner " + names[k] + " at " + Pixel(corners[k]->get_transform()->get_position()));
        brenic::Ref<M::CountDisplay> numbers = bracket->valueDisplay;
        // The display has two forms: a pair of labels, joined with a space, or a single one. The
        // active pair view decides which is read.
        const std::string readout = numbers->pairView->get_Active()
                                      ? Text(numbers->pairView->firstLabel) + " " + Text(numbers->pairView->secondLabel)
                                      : Text(numbers->singleView->label);
        LogLine(heading + " name " + Text(bracket->nameTag->text) + " at " +
                Pixel(bracket->nameTag->get_transform()->get_position()));
        // Hidden numbers still get a position, with "hidden" in place of the readout.
        LogLine(heading + " numbers " + (numbers->get_Active() ? readout : std::string("hidden")) + " at " +
                Pixel(numbers->get_transform()->get_position()));
        LogLine(heading + " alert sign " + (bracket->alertIcon->get_activeSelf() ? "shown" : "hidden") + " at " +
                Pixel(bracket->alertIcon->get_transform()->get_position()));
        // The corners are written only when the sign object carries a quad of its own; otherwise
        // this line is left out.
        if (brenic::Ref<M::QuadSprite> sign = bracket->alertIcon->GetComponent<M::QuadSprite>())
            LogLine(heading + " alert sign corners " + QuadCorners(sign));
        LogLine(heading + " target at " + Pixel(bracket->get_Target()->get_transform()->get_position()));
        // Lists all the active markers, visible or not, so this can hold more than ShownMark would
        // find.
        brenic::Ref<M::MarkerPool::MarkerList> shown = markers->get_ActiveMarkers();
        std::string marks = "Path marks:";
        for (int32_t i = 0; i < shown->get_Count(); ++i)
        {
            // Appended piece by piece: g++ 12 warns of an overlap in a literal joined to a temporary.
            marks += ' ';
            marks += NameOf(shown->get_Item(i));
            marks += " at ";
            marks += Pixel(shown->get_Item(i)->get_transform()->get_position());
            marks += ';';
        }
        LogLine(marks);
    }
    void LateUpdate()
    {
        const int32_t frame = PE::Time::get_frameCount();
        // Only the first move mark is followed. After its pulse window has passed, later marks
        // write nothing, because moveFrame is never reset.
        if (moveFrame == 0)
        {
            if (brenic::Ref<M::QuadSprite> mark = MoveMark())
            {
                moveFrame = frame;
                LogMoveMark(mark, frame);
            }
        }
        else if (frame <= moveFrame + pulseFrames)
        {
            if (brenic::Ref<M::QuadSprite> mark = MoveMark())
                LogMoveMark(mark, frame);
        }
        // The save hangs on the else branch, so it needs captureAfterFrames of at least 1. First
        // seen in frame 40 with a delay of 3, the mark is saved in frame 43, once.
        if (refusalFrame == 0)
        {
            if (brenic::Ref<M::QuadSprite> mark = ShownMark("Refusal mark"))
            {
                refusalFrame = frame;
                LogLine("Refusal mark shown in frame " + std::to_string(frame) + " at " +
                        Pixel(mark->get_transform()->get_position()));
            }
        }
        else if (frame == refusalFrame + captureAfterFrames)
        {
            // Looked up again, since the mark may have moved or gone since it was first seen;
            // "none" is written if it is gone.
            brenic::Ref<M::QuadSprite> mark = ShownMark("Refusal mark");
            LogLine("Refusal saved in frame " + std::to_string(PlayerCaptureThisFrame()) + " at " +
                    (mark ? Pixel(mark->get_transform()->get_position()) : std::string("none")));
        }
        WatchBracket(markers->bracket, frame);
    }
    void WatchBracket(brenic::Ref<M::TargetBracket> bracket, int32_t frame)
    {
        brenic::Ref<M::GameBehaviour> target = bracket->get_Target();
        // A bracket counts as shown only when its object is active and its target still exists.
        const bool shown = bracket->get_gameObject()->get_activeSelf() && PE::Object::op_Implicit(target);
        const bool alert = shown && bracket->alertIcon->get_activeSelf();
        // Writes a line when the target changes or the alert sign turns on or off. The targets are
        // compared as objects, so two with the same name still count as different.
        if (shown && (target.GetObject() != framed.GetObject() || alert != framedAlert))
        {
            LogLine("Bracket shown in frame " + std::to_string(frame) + " around " +
                    brenic::Strings::ToUtf8(target->get_name()).c_str() +
                    (alert ? " with its alert sign" : " without alert sign"));
            // Set by the first bracket of either kind, while alertFrame waits for the first with
            // the sign. If the first bracket already bears it, both get the same frame, and both
            // blocks below run in the same later frame.
            if (bracketFrame == 0)
                bracketFrame = frame;
            if (alert && alertFrame == 0)
                alertFrame = frame;
        }
        // Forgetting the target while the bracket is hidden makes its return round the same target
        // count as a new showing.
        framed = shown ? target : nullptr;
        framedAlert = alert;
        // Without the test for 0, a delay of 3 would match frame 3 before any bracket had been
        // seen.
        if (bracketFrame > 0 && frame == bracketFrame + captureAfterFrames)
        {
            LogLine("Bracket saved in frame " + std::to_string(PlayerCaptureThisFrame()));
            LogBracket(bracket, "Bracket");
        }
        // Writes the same set of lines as the block above, told apart by the heading.
        if (alertFrame > 0 && frame == alertFrame + captureAfterFrames)
        {
            LogLine("Alert bracket saved in frame " + std::to_string(PlayerCaptureThisFrame()));
            LogBracket(bracket, "Alert bracket");
        }
    }

    // The four frame numbers rely on starting at zero, and each is set at most once in a run.
    int32_t moveFrame;
    int32_t refusalFrame;
    int32_t bracketFrame;
    int32_t alertFrame;
    // The target and alert state as of the previous call, with null for a hidden bracket.
    brenic::Ref<M::GameBehaviour> framed;
    bool framedAlert;

    friend struct brenic::Describe<OrderMarkWatch>;
};

PLIMO_DESCRIBE(OrderMarkWatch, kMarrowtideTestsImage, "", "OrderMarkWatch")
{
    d.Field("markers", &OrderMarkWatch::markers, brenic::kFieldPublic)
        .Field("pulseFrames", &OrderMarkWatch::pulseFrames, brenic::kFieldPublic)
        .Field("captureAfterFrames", &OrderMarkWatch::captureAfterFrames, brenic::kFieldPublic)
        .Field("moveFrame", &OrderMarkWatch::moveFrame)
        .Field("refusalFrame", &OrderMarkWatch::refusalFrame)
        .Field("bracketFrame", &OrderMarkWatch::bracketFrame)
        .Field("alertFrame", &OrderMarkWatch::alertFrame)
        .Field("framed", &OrderMarkWatch::framed)
        .Field("framedAlert", &OrderMarkWatch::framedAlert);
    d.Method("LateUpdate", &OrderMarkWatch::LateUpdate);
}
