#include "Game/World/TargetRegistry.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
Ref<TargetRegistry> TargetRegistry::instance;

void TargetRegistry::Ctor()
{
    targets = brenic::New<ObjectList>();
}

Ref<TargetRegistry> TargetRegistry::get_Instance()
{
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<TargetRegistry>();
    return instance;
}

void TargetRegistry::AddTarget(Ref<System::Object> target)
{
    targets->Add(target);
}

void TargetRegistry::RemoveTarget(Ref<System::Object> target)
{
    const int32_t at = targets->IndexOf(target);
    if (at >= 0)
        targets->RemoveAt(at);
}

bool TargetRegistry::Exists(Ref<System::Object> target)
{
    Ref<PE::Object> engineObject = brenic::As<PE::Object>(target);
    return !engineObject || PE::Object::op_Inequality(engineObject, nullptr);
}
} // namespace Marrowtide

using Marrowtide::TargetRegistry;
PLIMO_DESCRIBE(TargetRegistry, kMarrowtideImage, "", "TargetRegistry")
{
    d.Field("targets", &TargetRegistry::targets);
    d.StaticField("instance", &TargetRegistry::instance);
    d.Method("get_Instance", &TargetRegistry::get_Instance);
    d.Method("AddTarget", &TargetRegistry::AddTarget);
    d.Method("RemoveTarget", &TargetRegistry::RemoveTarget);
}
