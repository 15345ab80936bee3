#include "Game/World/CameraRig.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<CameraRig> CameraRig::instance;

Ref<CameraRig> CameraRig::get_Instance()
{
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<CameraRig>();
    return instance;
}

void CameraRig::SetFollowTargets(Ref<GameBehaviour> first, Ref<GameBehaviour> second)
{
    followFirst = first;
    followSecond = second;
}
} // namespace Marrowtide

using Marrowtide::CameraRig;
PLIMO_DESCRIBE(CameraRig, kMarrowtideImage, "", "CameraRig")
{
    d.Field("followFirst", &CameraRig::followFirst, brenic::kFieldPublic)
        .Field("followSecond", &CameraRig::followSecond, brenic::kFieldPublic);
    d.StaticField("instance", &CameraRig::instance);
    d.Method("get_Instance", &CameraRig::get_Instance);
    d.Method("SetFollowTargets", &CameraRig::SetFollowTargets);
}
