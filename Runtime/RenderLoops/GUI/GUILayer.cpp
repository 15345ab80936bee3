/*
 * Ties the element registry's creation and destruction to the GUILayer class, and answers hit
 * tests by turning a screen point into a position within the camera's pixel rectangle before
 * asking the registry.
 */
#include "Runtime/RenderLoops/GUI/GUILayer.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/RenderLoops/GUI/GUIElementRegistry.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

PLIMO_REGISTER_CLASS(GUILayer, 92, .initializer = &CreateGUIElementRegistry, .cleanup = &DestroyGUIElementRegistry);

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
    // A rectangle without width or height makes x or y infinite or NaN, and the negated test turns
    // both away.
    if (!(x >= 0.0f && x < 1.0f && y >= 0.0f && y < 1.0f))
        return nullptr;
    int screenWidth = 0, screenHeight = 0;
    GetScreenSizeForTargets(&screenWidth, &screenHeight);
    // With pixels starting at 100 and 400 wide, screen x 300 gives 0.5, which becomes 400 on a
    // screen 800 wide.
    return HitTestGUIElements(camera->GetCullingMask(), pixels, x * float(screenWidth), y * float(screenHeight));
}
