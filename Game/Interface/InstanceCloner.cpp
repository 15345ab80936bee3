/*
 * Duplicates a component's game object, gives the mesh filters found in the copy meshes of their
 * own, and registers the descriptions of both component types.
 */
#include "Game/Interface/InstanceCloner.h"

#include "Game/Core/MarrowtideImage.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void InstanceCloner::Ctor()
{
    enabledFlag = true;
}

Ref<InstanceCloner> InstanceCloner::Clone()
{
    Ref<PE::GameObject> source = get_gameObject();
    Ref<PE::GameObject> copy = PE::Object::Instantiate(source);
    Ref<PE::Transform> from = source->get_transform();
    Ref<PE::Transform> to = copy->get_transform();
    // The copy takes the source's position and then its parent, which makes the two siblings.
    // Rotation and scale are not set here.
    to->set_position(from->get_position());
    to->set_parent(from->get_parent());
    Ref<brenic::Array<Ref<PE::MeshFilter>>> filters = copy->GetComponentsInChildren<PE::MeshFilter>();
    for (int32_t i = 0; i < filters->GetLength(); ++i)
    {
        Ref<PE::MeshFilter> filter = (*filters)[i];
        Ref<PE::Mesh> shared = filter->get_sharedMesh();
        // A filter without a mesh is skipped. The copying is per filter, so two filters that share
        // one mesh end up with two separate meshes in the copy.
        if (PE::Object::op_Implicit(shared))
            filter->set_mesh(PE::Object::Instantiate(shared));
    }
    // The result is the cloner on the copy, so calling Clone on it duplicates the copy, not the
    // source.
    return copy->GetComponent<InstanceCloner>();
}
} // namespace Marrowtide

using Marrowtide::FloatPair;
using Marrowtide::InstanceCloner;
PLIMO_DESCRIBE(InstanceCloner, kMarrowtideImage, "", "InstanceCloner")
{
    d.Field("enabledFlag", &InstanceCloner::enabledFlag, brenic::kFieldPublic);
    d.Method("Clone", &InstanceCloner::Clone);
}

PLIMO_DESCRIBE(FloatPair, kMarrowtideImage, "", "FloatPair")
{
    d.Field("unusedFlag", &FloatPair::unusedFlag, brenic::kFieldPublic)
        .Field("first", &FloatPair::first, brenic::kFieldPublic)
        .Field("second", &FloatPair::second, brenic::kFieldPublic);
    d.Method("get_First", &FloatPair::get_First);
    d.Method("set_First", &FloatPair::set_First);
    d.Method("get_Second", &FloatPair::get_Second);
    d.Method("set_Second", &FloatPair::set_Second);
}
