#pragma once

#include "Game/Core/GameBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"

// The box of a selectable unit or object: where its centre lies (the point above which its texts rise),
// the name its bracket shows, and how large the box looks from the main camera.

namespace Marrowtide
{
class UnitBounds : public GameBehaviour
{
    PLIMO_CLASS(UnitBounds, GameBehaviour)
public:
    void Ctor();

    brenic::Ref<System::String> get_DisplayName() { return displayName; }
    PlimoEngine::Vector3 get_CenterOffset() { return centerOffset; }
    PlimoEngine::Vector3 get_Center();
    // The main camera's, fetched again once destroyed.
    brenic::Ref<PlimoEngine::Transform> get_CameraTransform();
    // The box's extent along the camera's right axis, then along its up axis, through the own rotation
    // and scale.
    PlimoEngine::Vector2 GetViewSize();

    brenic::Ref<System::String> displayName;
    // Half sizes.
    PlimoEngine::Vector3 extents;
    PlimoEngine::Vector3 centerOffset;

private:
    void OnDrawGizmos();
    PlimoEngine::Vector3 CornerOffset(int32_t index);

    brenic::Ref<brenic::Array<PlimoEngine::Vector3>> corners;
    brenic::Ref<PlimoEngine::Transform> cameraTransform;

    friend struct brenic::Describe<UnitBounds>;
};
} // namespace Marrowtide
