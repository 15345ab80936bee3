/*
 * Swaps the materials of a group of renderers when told that they stand in the way.
 * CollectElements gathers the collider and the parts, Start works out the anchor, and
 * SetSeeThrough passes a change on to each part. Raycast answers whether a given ray meets this
 * object and depends on the collider being set.
 */
#include "Game/World/Occluder.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void OccluderPart::Apply(bool seeThrough)
{
    // A part without a renderer, or whose chosen set is null, keeps the materials it is showing.
    Materials shown = seeThrough ? seeThroughMaterials : normalMaterials;
    if (PE::Object::op_Equality(renderer, nullptr) || !shown)
        return;
    renderer->set_materials(shown);
}

void Occluder::Start()
{
    const PE::Vector3 at = get_Position();
    if (PE::Object::op_Equality(collider, nullptr))
    {
        anchor = at;
        return;
    }
    // The anchor takes x and z from the middle of the collider and keeps the object's own height.
    // An object at (2, 0, 3) with its bounds centred on (5, 4, 3) gets the anchor (5, 0, 3).
    const PE::Vector3 center = collider->get_bounds().get_center();
    anchor = PE::Vector3::New(center.x, at.y, center.z);
}

void Occluder::CollectElements()
{
    collider = get_gameObject()->GetComponent<PE::Collider>();
    Ref<brenic::Array<Ref<PE::Renderer>>> renderers = get_gameObject()->GetComponentsInChildren<PE::Renderer>(false);
    const int32_t count = renderers->GetLength();
    // A second run replaces the whole array, and see-through materials assigned to the old parts
    // go with it.
    parts = brenic::NewArrayOf<Ref<OccluderPart>>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<OccluderPart> part = brenic::New<OccluderPart>();
        Ref<PE::Renderer> renderer = (*renderers)[i];
        part->name = renderer->get_gameObject()->get_name();
        part->renderer = renderer;
        part->normalMaterials = renderer->get_sharedMaterials();
        part->seeThroughMaterials = brenic::NewArrayOf<Ref<PE::Material>>(0);
        (*parts)[i] = part;
    }
}

bool Occluder::Raycast(PE::Ray ray, float maxDistance)
{
    // Without a collider nothing is ever hit, so ray tests treat the object as not in the way.
    if (PE::Object::op_Equality(collider, nullptr))
        return false;
    PE::RaycastHit hit{};
    return collider->Raycast(ray, hit, maxDistance);
}

void Occluder::SetSeeThrough(bool value)
{
    // OcclusionManager calls this for its occluders on every move, so most of the work is saved by
    // leaving early here.
    if (value == seeThrough)
        return;
    seeThrough = value;
    // The flag is already stored, so get_SeeThrough gives the new value even when there are no
    // parts to switch.
    if (!parts)
        return;
    const int32_t count = parts->GetLength();
    for (int32_t i = 0; i < count; ++i)
        if ((*parts)[i])
            (*parts)[i]->Apply(value);
}
} // namespace Marrowtide

using Marrowtide::Occluder;
using Marrowtide::OccluderPart;

PLIMO_DESCRIBE(OccluderPart, kMarrowtideImage, "", "OccluderPart")
{
    d.Serializable();
    d.Field("name", &OccluderPart::name, brenic::kFieldPublic)
        .Field("renderer", &OccluderPart::renderer, brenic::kFieldPublic)
        .Field("normalMaterials", &OccluderPart::normalMaterials, brenic::kFieldPublic)
        .Field("seeThroughMaterials", &OccluderPart::seeThroughMaterials, brenic::kFieldPublic);
    d.Method("Apply", &OccluderPart::Apply);
}

PLIMO_DESCRIBE(Occluder, kMarrowtideImage, "", "Occluder")
{
    d.Field("parts", &Occluder::parts, brenic::kFieldPublic)
        .Field("seeThrough", &Occluder::seeThrough)
        .Field("anchor", &Occluder::anchor);
    d.Method("Start", &Occluder::Start);
    d.Method("CollectElements", &Occluder::CollectElements);
    d.Method("get_Anchor", &Occluder::get_Anchor);
    d.Method("set_Anchor", &Occluder::set_Anchor);
    d.Method("Raycast", &Occluder::Raycast);
    d.Method("SetSeeThrough", &Occluder::SetSeeThrough);
    d.Method("get_SeeThrough", &Occluder::get_SeeThrough);
}
