#include "Managed/PlimoEngine/Core/Object.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Metadata.h"

#include <cstring>

using brenic::Ref;
using PlimoEngine::Object;

int32_t Object::s_InstanceIDOffset;

int32_t Object::GetInstanceID()
{
    if (m_NativeObject == nullptr)
        return 0;
    brenic::EnsureClassInitialized(brenic::ClassOf<Object>());
    if (s_InstanceIDOffset == -1)
        s_InstanceIDOffset =
            PLIMO_ICALL("PlimoEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()", int32_t(*)())();
    int32_t id;
    std::memcpy(&id, static_cast<const char*>(m_NativeObject) + s_InstanceIDOffset, sizeof id);
    return id;
}

bool Object::CompareEngineObjects(Ref<Object> lhs, Ref<Object> rhs)
{
    if (!lhs && !rhs)
        return true;
    if (!rhs)
        return !HasNativeObject(lhs);
    if (!lhs)
        return !HasNativeObject(rhs);
    return lhs == rhs;
}

bool Object::Equals(Ref<System::Object> other)
{
    Ref<Object> asObject = brenic::As<Object>(other);
    if (!asObject && other)
        return false;
    return CompareEngineObjects(Ref<Object>(this), asObject);
}

PLIMO_DESCRIBE(Object, kPlimoEngineImage, "PlimoEngine", "Object")
{
    d.Field("m_NativeObject", &Object::m_NativeObject);
    d.StaticField("s_InstanceIDOffset", &Object::s_InstanceIDOffset);
    d.Method("GetInstanceID", &Object::GetInstanceID);
    d.Method("Equals", &Object::Equals);
    d.Method("GetNativeObject", &Object::GetNativeObject);
    d.Method("CompareEngineObjects", &Object::CompareEngineObjects);
    d.Method("op_Equality", &Object::op_Equality);
    d.Method("op_Inequality", &Object::op_Inequality);
    d.Method("op_Implicit", &Object::op_Implicit);
}

PLIMO_DESCRIBE(PlimoEngine::Component, kPlimoEngineImage, "PlimoEngine", "Component")
{
}
PLIMO_DESCRIBE(PlimoEngine::Behaviour, kPlimoEngineImage, "PlimoEngine", "Behaviour")
{
}
