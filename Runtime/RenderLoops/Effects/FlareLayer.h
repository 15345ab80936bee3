#pragma once

#include "Runtime/SceneGraph/Behaviours/Behaviour.h"

class Camera;

// The component that lets its camera draw lens flares: while it is enabled in the scene the camera keeps
// a visibility for each flare in the flare registry.
class FlareLayer : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(FlareLayer, Behaviour)
public:
    FlareLayer(MemLabelIdentifier label, ObjectCreationMode mode);

    void RegisterWithManager() override;
    void UnregisterFromManager() override;

private:
    // The camera registered, kept so that the same one leaves even when the camera went first.
    const Camera* m_Camera;
};

// Whether the camera's game object holds an enabled flare layer.
bool HasEnabledFlareLayer(const Camera& camera);
