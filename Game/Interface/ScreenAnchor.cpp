/*
 * Places a transform relative to the edges of the HUD camera's view or to a reference object.
 * ApplyAll runs the entries in list order on the component's own transform, and each entry
 * replaces one coordinate of the position it finds. A left or right entry can thus be paired with
 * a top or bottom one, while of two entries for the same axis the later wins.
 */
#include "Game/Interface/ScreenAnchor.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/UiTouchRoot.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void ScreenAnchorEntry::Apply(Ref<PE::Transform> transform)
{
    const bool horizontal = edge == kLeft || edge == kRight;
    const bool vertical = edge == kTop || edge == kBottom;
    // An unknown edge value leaves the transform where it is.
    if (!horizontal && !vertical)
        return;
    const bool hasReference = PE::Object::op_Implicit(reference);
    float h = 0.0f;
    float a = 0.0f;
    PE::Vector3 cameraAt = PE::Vector3::New(0.0f, 0.0f, 0.0f);
    Ref<UiTouchRoot> root = UiTouchRoot::get_Instance();
    Ref<PE::Camera> camera = root ? root->hudCamera : nullptr;
    if (PE::Object::op_Implicit(camera))
    {
        // The orthographic size is half the view's height, so h reaches from the centre to the top
        // and a * h from the centre to the side.
        h = camera->get_orthographicSize();
        a = camera->get_aspect();
        cameraAt = camera->get_transform()->get_position();
    }
    else if (!hasReference || sizeMode == kFractionOfView)
    {
        // Without a HUD camera there is no view to measure against.
        return;
    }
    PE::Vector3 p = transform->get_position();
    if (horizontal)
    {
        // d points outward, and subtracting d * amount moves the piece back inward for a positive
        // offset. With h 5, aspect 1.5 and the camera at x 0, the right edge is 7.5 and an offset
        // of 1 gives 6.5. As a fraction, 0.1 means a tenth of the full width of 15, so the result
        // is 6.
        const float d = edge == kLeft ? -1.0f : 1.0f;
        const float base = hasReference ? reference->get_position().x : cameraAt.x + d * a * h;
        const float amount = sizeMode == kFractionOfView ? offset * a * h * 2.0f : offset;
        p.x = base - d * amount;
    }
    else
    {
        // The same scheme upward: with h 5 and the camera at y 0, an offset of 1 from the top
        // gives 4, and from the bottom -4.
        const float d = edge == kTop ? 1.0f : -1.0f;
        const float base = hasReference ? reference->get_position().y : cameraAt.y + d * h;
        const float amount = sizeMode == kFractionOfView ? offset * h * 2.0f : offset;
        p.y = base - d * amount;
    }
    transform->set_position(p);
}

void ScreenAnchor::Ctor()
{
    entries = brenic::New<EntryList>();
}

Ref<PE::Transform> ScreenAnchor::get_Transform()
{
    // Looked up on first use and again if the cached transform no longer exists.
    if (!PE::Object::op_Implicit(cachedTransform))
        cachedTransform = get_gameObject()->GetComponent<PE::Transform>();
    return cachedTransform;
}

void ScreenAnchor::ApplyAll()
{
    if (!entries)
        return;
    Ref<PE::Transform> own = get_Transform();
    const int32_t count = entries->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ScreenAnchorEntry> entry = entries->get_Item(i);
        // Empty places in the list are skipped, so the remaining entries still apply.
        if (entry)
            entry->Apply(own);
    }
}

void ScreenAnchor::Add(Ref<ScreenAnchorEntry> entry)
{
    entries->Add(entry);
}

// Takes out the first match, so an entry added twice stays in once; false means it was not in the
// list.
bool ScreenAnchor::Remove(Ref<ScreenAnchorEntry> entry)
{
    const int32_t at = entries->IndexOf(entry);
    if (at < 0)
        return false;
    entries->RemoveAt(at);
    return true;
}

void ScreenAnchor::RemoveLast()
{
    // The count check makes this do nothing on an empty list.
    if (entries->get_Count() > 0)
        entries->RemoveAt(entries->get_Count() - 1);
}
} // namespace Marrowtide

using Marrowtide::ScreenAnchor;
using Marrowtide::ScreenAnchorEntry;
PLIMO_DESCRIBE(ScreenAnchorEntry, kMarrowtideImage, "", "ScreenAnchorEntry")
{
    d.Serializable();
    d.Field("edge", &ScreenAnchorEntry::edge, brenic::kFieldPublic)
        .Field("reference", &ScreenAnchorEntry::reference, brenic::kFieldPublic)
        .Field("sizeMode", &ScreenAnchorEntry::sizeMode, brenic::kFieldPublic)
        .Field("offset", &ScreenAnchorEntry::offset, brenic::kFieldPublic);
    d.Method("Apply", &ScreenAnchorEntry::Apply);
}

PLIMO_DESCRIBE(ScreenAnchor, kMarrowtideImage, "", "ScreenAnchor")
{
    d.Field("cachedTransform", &ScreenAnchor::cachedTransform)
        .Field("entries", &ScreenAnchor::entries, brenic::kFieldPublic);
    d.Method("get_Transform", &ScreenAnchor::get_Transform);
    d.Method("ApplyAll", &ScreenAnchor::ApplyAll);
    d.Method("Add", &ScreenAnchor::Add);
    d.Method("Remove", &ScreenAnchor::Remove);
    d.Method("RemoveLast", &ScreenAnchor::RemoveLast);
}
