#include "Runtime/Cameras/Camera/Camera.h"

#include "Runtime/SceneGraph/GameObjects/GameObject.h"

PLIMO_REGISTER_CLASS(Camera, 20, .flags1 = 1);

namespace
{
void RemoveFrom(Camera::ImageFilterList& list, Object* behaviour, Camera::ImageFilterCallback callback)
{
    for (size_t i = list.size(); i-- > 0;)
    {
        if (list[i].behaviour == behaviour && list[i].callback == callback)
            list.erase(list.begin() + i);
    }
}

int ComponentIndexOf(Object* behaviour)
{
    Component* component = ObjectCast<Component>(behaviour);
    if (component == nullptr || component->GetGameObjectPtr() == nullptr)
        return -1;
    return component->GetGameObject().GetComponentIndex(component);
}
} // namespace

Camera::Camera(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_AfterOpaqueFilters(label), m_FinalFilters(label)
{
}

Camera::~Camera() = default;

void Camera::AddImageFilter(const ImageFilter& filter)
{
    RemoveImageFilter(filter.behaviour, filter.callback);
    ImageFilterList& list = filter.afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    const int index = ComponentIndexOf(filter.behaviour);
    size_t at = 0;
    for (size_t i = list.size(); i-- > 0;)
    {
        if (ComponentIndexOf(list[i].behaviour) <= index)
        {
            at = i + 1;
            break;
        }
    }
    list.insert(list.begin() + at, filter);
}

void Camera::RemoveImageFilter(Object* behaviour, ImageFilterCallback callback)
{
    RemoveFrom(m_AfterOpaqueFilters, behaviour, callback);
    RemoveFrom(m_FinalFilters, behaviour, callback);
}
