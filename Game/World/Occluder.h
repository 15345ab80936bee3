#pragma once

#include "Game/World/InteractableBase.h"
#include "Managed/PlimoEngine/Math/Ray.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Managed/PlimoEngine/Rendering/Renderer.h"

// Scenery that can hide the player's character from the camera: its renderers switch between their
// normal materials and see-through ones, only on a change.

namespace Marrowtide
{
// One renderer of an occluder and its two material sets.
class OccluderPart : public System::Object
{
    PLIMO_CLASS(OccluderPart, System::Object)
public:
    using Materials = brenic::Ref<brenic::Array<brenic::Ref<PlimoEngine::Material>>>;

    void Apply(bool seeThrough);

    brenic::Ref<System::String> name;
    brenic::Ref<PlimoEngine::Renderer> renderer;
    Materials normalMaterials;
    Materials seeThroughMaterials;
};

class Occluder : public InteractableBase
{
    PLIMO_CLASS(Occluder, InteractableBase)
public:
    using PartArray = brenic::Ref<brenic::Array<brenic::Ref<OccluderPart>>>;

    void Start();
    // Takes the object's collider and one part per renderer below it with its current materials; the
    // see-through materials are left to the designer.
    void CollectElements();
    PlimoEngine::Vector3 get_Anchor() { return anchor; }
    void set_Anchor(PlimoEngine::Vector3 value) { anchor = value; }
    // Against its own collider only.
    bool Raycast(PlimoEngine::Ray ray, float maxDistance);
    void SetSeeThrough(bool value);
    bool get_SeeThrough() { return seeThrough; }

    PartArray parts;
    bool seeThrough;
    PlimoEngine::Vector3 anchor;
};
} // namespace Marrowtide
