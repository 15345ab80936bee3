/*
 * Fills a text panel, sizes it to its number of lines and keeps it over a world point while the
 * camera moves. ShowAt stores the point and sets active, HideMarker clears active, and each camera
 * move projects the stored point again while the marker is shown and active. The root element is
 * what appears or disappears: it needs the marker's own visibility and the active flag together.
 */
#include "Game/Interface/UiWorldMarker.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/HudProjection.h"
#include "Game/Interface/NineSliceMesh.h"
#include "Game/Interface/TextLabel.h"
#include "Game/World/CameraRig.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

#include <algorithm>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
const char* const UiWorldMarker::kLineFormat = "{0}";

void UiWorldMarker::Start()
{
    mainCamera = PE::Camera::get_main();
    // The handler is found by name and parameter count, so renaming OnCameraMoved means changing
    // this string too.
    if (Ref<CameraRig> rig = CameraRig::get_Instance(); PE::Object::op_Implicit(rig))
        rig->add_Moved(brenic::NewDelegate<CameraRig::MovedHandler>(
            Ref<System::Object>(this),
            brenic::FindMethod(brenic::ClassOf<UiWorldMarker>(), "OnCameraMoved", 2)));
}

void UiWorldMarker::SetShown(bool shown)
{
    UiElement::SetShown(shown);
    // Showing the element does not bring the root back after HideMarker, because active is still
    // false then.
    if (PE::Object::op_Implicit(root))
        root->SetShown(shown && active);
}

void UiWorldMarker::ShowAt(Ref<brenic::Array<Ref<System::String>>> texts, float x, float y, float z)
{
    worldPoint = PE::Vector3::New(x, y, z);
    active = true;
    // Null texts count as zero lines, which blanks the labels.
    const int32_t count = texts ? texts->GetLength() : 0;
    if (labels)
        for (int32_t i = 0; i < labels->GetLength(); ++i)
        {
            Ref<TextLabel> label = (*labels)[i];
            if (!PE::Object::op_Implicit(label))
                continue;
            // Labels past the last text are blanked, or lines from an earlier, longer call would
            // stay on the panel.
            if (i < count)
            {
                Ref<brenic::Array<Ref<System::Object>>> args = brenic::NewArrayOf<Ref<System::Object>>(1);
                (*args)[0] = (*texts)[i];
                label->set_Text(brenic::FormatComposite(brenic::Strings::FromUtf8(kLineFormat), args));
            }
            else
                label->set_Text(brenic::Strings::FromUtf8(""));
        }
    if (!PE::Object::op_Implicit(backgroundPanel))
        return;
    // The height grows with the lines but never falls below the top and bottom borders together.
    // With baseHeight 20, lineHeight 10 and three texts it is 50, unless the border's y is above
    // 25.
    const float h =
        std::max(baseHeight + lineHeight * static_cast<float>(count), 2.0f * backgroundPanel->get_Border().y);
    backgroundPanel->set_Size(PE::Vector2::New(backgroundPanel->get_Size().x, h));
    if (PE::Object::op_Implicit(body))
    {
        const PE::Vector3 at = body->GetLocalPosition();
        // Hangs the body half a height below anchorY, and the root takes the opposite offset:
        // anchorY 10 and h 50 give -15 here and +15 for the root.
        body->SetLocalPosition(at.x, anchorY - h / 2.0f, at.z);
    }
    if (PE::Object::op_Implicit(root))
    {
        root->SetLocalPosition(0.0f, -(anchorY - h / 2.0f), 0.0f);
        // UpdatePosition tests the panel's size against the view, so it has to run after set_Size
        // above. It stands last in the condition, so a marker that is not shown is not moved.
        root->SetShown(active && IsShown() && UpdatePosition(worldPoint));
    }
}

void UiWorldMarker::HideMarker()
{
    active = false;
    if (PE::Object::op_Implicit(root))
        root->SetShown(false);
}

void UiWorldMarker::OnCameraMoved(Ref<CameraRig>, PE::Vector3)
{
    if (IsShown() && active && PE::Object::op_Implicit(root))
        root->SetShown(UpdatePosition(worldPoint));
}

// A missing camera or panel gives false, which the callers turn into a hidden root. The marker
// keeps its own z, so following the point does not change its depth.
bool UiWorldMarker::UpdatePosition(PE::Vector3 point)
{
    if (!PE::Object::op_Implicit(mainCamera) || !PE::Object::op_Implicit(hudCamera) ||
        !PE::Object::op_Implicit(backgroundPanel))
        return false;
    const PE::Vector3 p = HudProjection::PointOver(mainCamera, hudCamera, point);
    SetPosition(p.x, p.y, GetPosition().z);
    return HudProjection::InsideView(hudCamera, p, backgroundPanel->get_Size());
}
} // namespace Marrowtide

using Marrowtide::UiWorldMarker;
PLIMO_DESCRIBE(UiWorldMarker, kMarrowtideImage, "", "UiWorldMarker")
{
    d.Field("mainCamera", &UiWorldMarker::mainCamera)
        .Field("hudCamera", &UiWorldMarker::hudCamera, brenic::kFieldPublic)
        .Field("baseHeight", &UiWorldMarker::baseHeight, brenic::kFieldPublic)
        .Field("anchorY", &UiWorldMarker::anchorY, brenic::kFieldPublic)
        .Field("lineHeight", &UiWorldMarker::lineHeight, brenic::kFieldPublic)
        .Field("labels", &UiWorldMarker::labels, brenic::kFieldPublic)
        .Field("body", &UiWorldMarker::body, brenic::kFieldPublic)
        .Field("backgroundPanel", &UiWorldMarker::backgroundPanel, brenic::kFieldPublic)
        .Field("root", &UiWorldMarker::root, brenic::kFieldPublic)
        .Field("active", &UiWorldMarker::active)
        .Field("worldPoint", &UiWorldMarker::worldPoint);
    d.Method("OnCameraMoved", &UiWorldMarker::OnCameraMoved);
}
