#include "Game/Effects/Debris.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

namespace PE = PlimoEngine;

namespace Marrowtide
{
void Debris::Launch(brenic::Ref<PE::Mesh> mesh, PE::Vector3 launchDirection)
{
    direction = launchDirection;
    brenic::Ref<PE::MeshFilter> filter = GetComponent<PE::MeshFilter>();
    if (PE::Object::op_Inequality(filter, nullptr))
        filter->set_sharedMesh(mesh);
}
} // namespace Marrowtide

using Marrowtide::Debris;
PLIMO_DESCRIBE(Debris, kMarrowtideImage, "", "Debris")
{
    d.Field("direction", &Debris::direction);
    d.Method("Launch", &Debris::Launch);
    d.Method("get_Direction", &Debris::get_Direction);
}
