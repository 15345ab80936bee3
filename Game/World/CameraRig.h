#pragma once

#include "Game/Core/FloatRange.h"
#include "Game/Core/GameBehaviour.h"
#include "Game/World/PlayArea.h"
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// The play camera's carrier: the camera hangs below it at a fixed pitch, so the rig's position is the
// point looked at. Dragging pans with inertia, a pinch zooms, gameplay follows units or centres on a
// point, and every free move stays inside the play area. The zoom is kept across runs.

namespace Marrowtide
{
class TargetRegistry;

class CameraRig : public GameBehaviour
{
    PLIMO_CLASS(CameraRig, GameBehaviour)
public:
    using MovedHandler = System::Action<brenic::Ref<CameraRig>, PlimoEngine::Vector3>;
    using ZoomHandler = System::Action<brenic::Ref<CameraRig>, float>;
    using TargetList = System::Collections::Generic::List<brenic::Ref<GameBehaviour>>;

    static const char* const kZoomKey;
    static const char* const kNoAreaLine;
    static constexpr float kDefaultZoom = 0.5f;

    void Ctor();
    static void Cctor() {}
    // The scene's rig, looked up again once destroyed; null when there is none.
    static brenic::Ref<CameraRig> get_Instance();

    void add_Moved(brenic::Ref<MovedHandler> handler);
    void remove_Moved(brenic::Ref<MovedHandler> handler);
    void add_ZoomChanged(brenic::Ref<ZoomHandler> handler);
    void remove_ZoomChanged(brenic::Ref<ZoomHandler> handler);

    brenic::Ref<PlayArea> get_Area() { return area; }
    void set_Area(brenic::Ref<PlayArea> value) { area = value; }
    float get_Tilt() { return tilt; }
    void set_Tilt(float value) { tilt = value; }
    // Stored as given: SetZoom is the real change.
    float get_Zoom() { return zoom; }
    void set_Zoom(float value) { zoom = value; }
    float get_Extra() { return extra; }
    void set_Extra(float value) { extra = value; }
    float get_PanScale() { return panScaleRange->Lerp(zoom); }
    float get_CoastDamping() { return coastDampingRange->Lerp(zoom); }
    float get_HeightAtTilt() { return heightRange->Lerp(tilt); }

    void Start();
    // Pan and zoom from the registry's ground press, drag, release, finger count and pinch.
    void Bind(brenic::Ref<TargetRegistry> input);
    void LateUpdate();
    // Lets go of the cached instance and of the curve, whose native keys statics of other classes could
    // otherwise keep past the scene through the rig.
    void OnDestroy();
    void MoveTo(PlimoEngine::Vector3 position);
    // Raises while the scene has no play area.
    PlimoEngine::Vector3 ClampToArea(PlimoEngine::Vector3 point);
    void SetFollowTargets(brenic::Ref<TargetList> targets);
    void ClearFollowTargets();
    void CenterOn(bool smooth, PlimoEngine::Vector3 point);
    // Glides to the point when the camera does not see it.
    void KeepInView(PlimoEngine::Vector3 point);
    void MoveArea(PlimoEngine::Vector3 point);
    bool IsOnScreen(PlimoEngine::Vector3 point);
    bool RaycastThrough(int32_t layerMask, PlimoEngine::Vector3 point, float maxDistance);
    PlimoEngine::Vector3 InverseTransformPoint(PlimoEngine::Vector3 point);
    // Clamped to [0, 1], placed, announced and stored.
    void SetZoom(float value);
    void ApplyTilt();

    void OnPress(PlimoEngine::Vector3 worldPoint);
    void OnDrag(PlimoEngine::Vector3 worldPoint, PlimoEngine::Vector2 screenDelta);
    void OnRelease(PlimoEngine::Vector3 worldPoint);
    void OnReleaseCount(int32_t fingers);
    void OnPinch(float delta);

    bool controlEnabled;
    brenic::Ref<FloatRange> coastDampingRange;
    float coastThreshold;
    brenic::Ref<PlimoEngine::AnimationCurve> followCurve;
    float followRange;
    brenic::Ref<PlimoEngine::Camera> rigCamera;
    brenic::Ref<FloatRange> panScaleRange;
    brenic::Ref<FloatRange> heightRange;
    brenic::Ref<PlayArea> area;
    bool inputBlocked;
    brenic::Ref<TargetList> followTargets;
    bool coasting;
    PlimoEngine::Vector3 panVelocity;
    PlimoEngine::Vector3 panVelocityDamp;
    bool centering;
    PlimoEngine::Vector3 centerTarget;
    PlimoEngine::Vector3 moveDamp;
    float unitsPerPixel;
    float tilt;
    float zoom;
    float extra;
    // The unit the player's view is about; the rig itself does not read it.
    brenic::Ref<GameBehaviour> focus;

private:
    void PlaceCamera(float height);
    bool Following() { return followTargets->get_Count() > 0; }

    brenic::Ref<MovedHandler> Moved;
    brenic::Ref<ZoomHandler> ZoomChanged;
    static brenic::Ref<CameraRig> instance;
    friend struct brenic::Describe<CameraRig>;
};
} // namespace Marrowtide
