#include "Runtime/RenderLoops/GUI/GUILayer.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

PLIMO_REGISTER_CLASS(GUILayer, 92);

GUILayer::GUILayer(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
}

Object* GUILayer::HitTest(const Vector3f& screenPosition)
{
    GameObject* gameObject = GetGameObjectPtr();
    Camera* camera = gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
    if (camera == nullptr)
        return nullptr;
    const Rectf pixels = camera->GetPixelRect();
    const float x = (screenPosition.x - pixels.x) / pixels.width;
    const float y = (screenPosition.y - pixels.y) / pixels.height;
    if (!(x >= 0.0f && x < 1.0f && y >= 0.0f && y < 1.0f))
        return nullptr;
    // The elements would be searched here, topmost by local z; no element class exists yet.
    return nullptr;
}
