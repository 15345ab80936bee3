/*
 * Ties a camera to the lens-flare registry: registering adds the camera found on the same game
 * object, and unregistering removes that same one.
 */
#include "Runtime/RenderLoops/Effects/FlareLayer.h"

#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/RenderLoops/Effects/LensFlareRegistry.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Types/ClassRegistration.h"

PLIMO_REGISTER_CLASS(FlareLayer, 124);

FlareLayer::FlareLayer(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode), m_Camera(nullptr)
{
}

void FlareLayer::RegisterWithManager()
{
    GameObject* gameObject = GetGameObjectPtr();
    // Without a game object or camera this stays null and nothing is registered.
    m_Camera = gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
    if (m_Camera != nullptr)
        GetLensFlareRegistry().AddCamera(m_Camera);
}

void FlareLayer::UnregisterFromManager()
{
    if (m_Camera != nullptr)
        GetLensFlareRegistry().RemoveCamera(m_Camera);
    // Cleared so that a repeated unregister does nothing.
    m_Camera = nullptr;
}

bool HasEnabledFlareLayer(const Camera& camera)
{
    const GameObject* gameObject = camera.GetGameObjectPtr();
    // Looked up afresh on each call; a missing layer counts as disabled.
    const FlareLayer* layer = gameObject != nullptr ? gameObject->QueryComponent<FlareLayer>() : nullptr;
    return layer != nullptr && layer->GetEnabled();
}
