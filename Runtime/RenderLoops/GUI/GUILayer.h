#pragma once

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/SceneGraph/Behaviours/Behaviour.h"

class Object;

// The component through which a camera draws the screen-space GUI elements its layers see and finds the
// topmost one under a screen point. It joins no update manager. GUI elements register by instance ID in
// the registry its class keeps (GUIElementRegistry.h).
class GUILayer : public Behaviour
{
    PLIMO_DECLARE_OBJECT_CLASS(GUILayer, Behaviour)
public:
    GUILayer(MemLabelIdentifier label, ObjectCreationMode mode);

    void RegisterWithManager() override {}
    void UnregisterFromManager() override {}

    // The element under the screen point, or null; a point outside the camera's pixel rectangle, or a
    // layer without a camera, finds none.
    Object* HitTest(const Vector3f& screenPosition);
};
