/*
 * Applies a boolean to a marker element and a mesh filter; the state is not stored, so setting the
 * same one again simply writes it again.
 */
#include "Game/Interface/MeshToggle.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/UiElement.h"
#include "Managed/PlimoEngine/Rendering/Mesh.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
// The two parts are checked separately, so an object with just a marker or just a mesh filter
// still shows the state. On and Off come through here too.
void MeshToggle::SetState(bool on)
{
    if (PE::Object::op_Implicit(marker))
        marker->SetShown(on);
    if (PE::Object::op_Implicit(meshFilter))
        meshFilter->set_mesh(on ? onMesh : offMesh);
}
} // namespace Marrowtide

using Marrowtide::MeshToggle;
PLIMO_DESCRIBE(MeshToggle, kMarrowtideImage, "", "MeshToggle")
{
    d.Field("meshFilter", &MeshToggle::meshFilter, brenic::kFieldPublic)
        .Field("offMesh", &MeshToggle::offMesh, brenic::kFieldPublic)
        .Field("onMesh", &MeshToggle::onMesh, brenic::kFieldPublic)
        .Field("marker", &MeshToggle::marker, brenic::kFieldPublic);
    d.Method("SetState", &MeshToggle::SetState);
    d.Method("On", &MeshToggle::On);
    d.Method("Off", &MeshToggle::Off);
}
