/*
 * Drives world input from a timeline and logs what comes out of it. Start binds the rig,
 * subscribes the log handlers and schedules two taps; Update then adds up time, runs the drag one
 * touch record a frame once a second has passed, lets ten more frames go by, sets the zoom and
 * quits. World points are turned into HUD points first, because both the tap simulator and the
 * touch root are fed HUD positions. The counters elapsed, dragStep and framesAfterDrag together
 * hold the stage the script has reached.
 */
#include "Game/Characters/Interactable.h"
#include "Game/Interface/UiTapSimulator.h"
#include "Game/Interface/UiTouchRoot.h"
#include "Game/Tests/Scripts/MarrowtideTestsImage.h"
#include "Game/Tests/Scripts/ScriptLog.h"
#include "Game/World/CameraRig.h"
#include "Game/World/TargetRegistry.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <string>

using brenic::Ref;
using Marrowtide::CameraRig;
using Marrowtide::Interactable;
using Marrowtide::TargetRegistry;
using Marrowtide::UiTouch;
namespace PE = PlimoEngine;

// Plays the world-input scene: binds the rig to the registry, taps the ground and then the guard through
// the tap simulator, drags a finger across the ground through the HUD root, and writes the registry's
// and the rig's events. Once a second run finds the stored zoom it says so; the first run stores one.
class WorldInputScript : public PE::MonoBehaviour
{
    PLIMO_CLASS(WorldInputScript, PE::MonoBehaviour)
public:
    Ref<Marrowtide::UiTapSimulator> taps;
    Ref<TargetRegistry> registry;
    Ref<CameraRig> rig;
    Ref<PE::Camera> hudCamera;

private:
    // Builds a delegate of type D bound to this object. The method is looked up by its name at run
    // time, so renaming a handler also means changing the string passed here and its d.Method
    // entry, and the count must equal the handler's parameters.
    template <typename D>
    Ref<D> Handler(const char* method, int32_t arguments)
    {
        return brenic::NewDelegate<D>(Ref<System::Object>(this),
                                      brenic::FindMethod(brenic::ClassOf<WorldInputScript>(), method, arguments));
    }
    // The HUD point under the pixel where the main camera sees the ground point.
    PE::Vector3 HudPointOver(PE::Vector3 ground, float dx = 0.0f)
    {
        const PE::Vector3 pixel = PE::Camera::get_main()->WorldToScreenPoint(ground);
        const PE::Vector3 centre = hudCamera->get_transform()->get_position();
        // The orthographic size is half the view's height, hence the doubling: a size of 5 on a
        // screen 1000 pixels high gives 0.01 units per pixel, so a pixel 100 to the right of the
        // middle lands 1 unit right of the HUD camera.
        const float unitsPerPixel = hudCamera->get_orthographicSize() * 2.0f / static_cast<float>(PE::Screen::get_height());
        return PE::Vector3::New(centre.x + (pixel.x + dx - PE::Screen::get_width() * 0.5f) * unitsPerPixel,
                                centre.y + (pixel.y - PE::Screen::get_height() * 0.5f) * unitsPerPixel, 0.0f);
    }
    void Start()
    {
        rig->Bind(registry);
        registry->add_GroundTapped(Handler<TargetRegistry::PointHandler>("OnGroundTapped", 1));
        registry->add_TouchEnded(Handler<TargetRegistry::PointHandler>("OnTouchEnded", 1));
        registry->add_TargetPressed(Handler<TargetRegistry::TargetHandler>("OnTargetPressed", 1));
        registry->add_TargetTapped(Handler<TargetRegistry::TargetHandler>("OnTargetTapped", 1));
        rig->add_Moved(Handler<CameraRig::MovedHandler>("OnMoved", 2));
        // Both points are worked out now, from the cameras as they stand in Start, and stay fixed
        // even if the main camera moves before the taps are played.
        taps->ScheduleTap(HudPointOver(PE::Vector3::New(0, 0, 0)), 0.1f);
        taps->ScheduleTap(HudPointOver(PE::Vector3::New(2, 0, 4)), 0.5f);
    }
    void Update()
    {
        elapsed += PE::Time::get_deltaTime();
        // Written in the first Update, well before SetZoom below, so it shows the zoom this run
        // began with.
        if (frame++ == 0)
            LogLine("Start zoom " + FloatText(rig->get_Zoom()) + " hud size " +
                    FloatText(hudCamera->get_orthographicSize()));
        // Drag raises dragStep to 10 with its last record, which closes this branch and opens the
        // one below from the next frame on.
        if (elapsed >= 1.0f && dragStep <= kDragSteps)
            Drag();
        // Counted in frames, so that slow frames cut nothing short; the rig coasts meanwhile.
        else if (dragStep > kDragSteps && ++framesAfterDrag == 10)
        {
            // The count equals 10 just once, so the zoom is set and the quit requested a single
            // time even if more frames follow.
            rig->SetZoom(0.75f);
            PE::Application::Quit();
        }
    }
    // One record a frame: down, eight moves of 60 px to the right, up.
    void Drag()
    {
        if (dragStep == 0)
        {
            LogLine("Drag");
            // Projected once, on the first step, so the finger keeps a straight path on the HUD
            // even if the main camera moves during the drag.
            dragStart = HudPointOver(PE::Vector3::New(0, 0, -2));
        }
        const int32_t phase = dragStep == 0 ? UiTouch::kBegan : dragStep == kDragSteps ? UiTouch::kEnded : UiTouch::kMoved;
        // Steps 0 to 8 give offsets 0 to 480. Step 9, the release, is held at 480 too, so the
        // finger lifts where the last move left it.
        const float offset = 60.0f * static_cast<float>(dragStep < kDragSteps ? dragStep : kDragSteps - 1);
        const PE::Vector3 at = PE::Vector3::New(dragStart.x + offset, dragStart.y, 0.0f);
        const PE::Vector3 pixel = hudCamera->WorldToScreenPoint(at);
        Marrowtide::UiTouchRoot::get_Instance()->Dispatch(
            UiTouch::New(0, PE::Ray::New(at, PE::Vector3::New(0, 0, 1)), phase, PE::Vector2::New(pixel.x, pixel.y),
                         PE::Vector2::New(0, 0), 0.0f));
        ++dragStep;
    }
    void OnGroundTapped(PE::Vector3) { LogLine("GroundTapped"); }
    void OnTouchEnded(PE::Vector3) { LogLine("TouchEnded"); }
    void OnTargetPressed(Ref<Interactable> target) { LogLine("TargetPressed " + NameOf(target)); }
    void OnTargetTapped(Ref<Interactable> target) { LogLine("TargetTapped " + NameOf(target)); }
    void OnMoved(Ref<CameraRig>, PE::Vector3 at) { LogLine("Moved " + FloatText(at.x) + " " + FloatText(at.z)); }
    static std::string NameOf(Ref<Interactable> target)
    {
        return brenic::Strings::ToUtf8(target->get_gameObject()->get_name()).c_str();
    }

    // The index of the last step, not a count: steps 0 to 9 make ten touch records.
    static constexpr int32_t kDragSteps = 9;

    float elapsed;
    int32_t frame;
    int32_t dragStep;
    PE::Vector3 dragStart;
    int32_t framesAfterDrag;

    friend struct brenic::Describe<WorldInputScript>;
};

PLIMO_DESCRIBE(WorldInputScript, kMarrowtideTestsImage, "", "WorldInputScript")
{
    d.Field("taps", &WorldInputScript::taps, brenic::kFieldPublic)
        .Field("registry", &WorldInputScript::registry, brenic::kFieldPublic)
        .Field("rig", &WorldInputScript::rig, brenic::kFieldPublic)
        .Field("hudCamera", &WorldInputScript::hudCamera, brenic::kFieldPublic)
        .Field("elapsed", &WorldInputScript::elapsed)
        .Field("frame", &WorldInputScript::frame)
        .Field("dragStep", &WorldInputScript::dragStep)
        .Field("dragStart", &WorldInputScript::dragStart)
        .Field("framesAfterDrag", &WorldInputScript::framesAfterDrag);
    // The On... entries are what Handler finds by name when Start subscribes.
    d.Method("Start", &WorldInputScript::Start);
    d.Method("Update", &WorldInputScript::Update);
    d.Method("OnGroundTapped", &WorldInputScript::OnGroundTapped);
    d.Method("OnTouchEnded", &WorldInputScript::OnTouchEnded);
    d.Method("OnTargetPressed", &WorldInputScript::OnTargetPressed);
    d.Method("OnTargetTapped", &WorldInputScript::OnTargetTapped);
    d.Method("OnMoved", &WorldInputScript::OnMoved);
}
