/*
 * Finds loaded objects by instance ID and returns null for an unknown ID or another type, so
 * callers test one pointer.
 */
#include "Runtime/GI/Rendering/GIObjectLookups.h"

#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Lighting/Lights/Light.h"

#include <cstring>

Object* LookUpLoadedObject(int32_t instanceID)
{
    return instanceID != 0 ? Object::FindInstanceIDInMap(instanceID) : nullptr;
}

namespace
{
template <class T>
T* LookUpExactly(int32_t instanceID)
{
    Object* object = LookUpLoadedObject(instanceID);
    // Comparing type records for equality is what makes the static_cast valid.
    return object != nullptr && object->GetTypeRecord() == T::GetClassTypeRecord() ? static_cast<T*>(object)
                                                                                    : nullptr;
}
} // namespace

MeshRenderer* LookUpMeshRenderer(int32_t instanceID)
{
    return LookUpExactly<MeshRenderer>(instanceID);
}

Object* LookUpTerrain(int32_t instanceID)
{
    Object* object = LookUpLoadedObject(instanceID);
    // The name comparison avoids needing the terrain type here; the caller gets a plain Object.
    return object != nullptr && std::strcmp(object->GetClassName(), "Terrain") == 0 ? object : nullptr;
}

Light* LookUpLight(int32_t instanceID)
{
    return LookUpExactly<Light>(instanceID);
}
