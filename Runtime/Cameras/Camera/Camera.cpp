#include "Runtime/Cameras/Camera/Camera.h"

#include "Runtime/Images/TextureFormat.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <algorithm>
#include <cmath>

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

namespace
{
RenderTexture* FindRenderTexture(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<RenderTexture>() ? static_cast<RenderTexture*>(object) : nullptr;
}
} // namespace

RenderTexture* Camera::GetTargetTexture() const
{
    return FindRenderTexture(m_TargetTexture);
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    m_TargetTexture = texture != nullptr ? texture->GetInstanceID() : 0;
}

RenderTexture* Camera::GetCurrentTargetTexture() const
{
    return FindRenderTexture(m_CurrentTargetTexture);
}

void Camera::SetCurrentTargetTexture(RenderTexture* texture)
{
    m_CurrentTargetTexture = texture != nullptr ? texture->GetInstanceID() : 0;
}

CameraRect Camera::GetPixelRect() const
{
    int width = 0;
    int height = 0;
    if (RenderTexture* target = GetTargetTexture())
    {
        width = target->GetDataWidth();
        height = target->GetDataHeight();
    }
    else
        GetScreenSizeForTargets(&width, &height);
    // Not clipped to the target: a viewport may reach past its edges, and users clip what they copy.
    const CameraRect& v = m_NormalizedViewportRect;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    return {v.x * w, v.y * h, v.width * w, v.height * h};
}

CameraRect Camera::GetRenderRectangle() const
{
    if (RenderTexture* target = GetCurrentTargetTexture())
        return {0.0f, 0.0f, static_cast<float>(target->GetDataWidth()), static_cast<float>(target->GetDataHeight())};
    return GetPixelRect();
}

RectInt RoundRectToIntRect(const CameraRect& rect)
{
    const int x0 = static_cast<int>(std::floor(rect.x + 0.5f));
    const int y0 = static_cast<int>(std::floor(rect.y + 0.5f));
    const int x1 = static_cast<int>(std::floor(rect.x + rect.width + 0.5f));
    const int y1 = static_cast<int>(std::floor(rect.y + rect.height + 0.5f));
    return {x0, y0, x1 - x0, y1 - y0};
}

int GetCameraRenderTextureFormat(bool hdr)
{
    return hdr ? kRTFormatDefaultHDR : kRTFormatDefault;
}
