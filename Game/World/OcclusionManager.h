#pragma once

#include "Game/Core/FloatRange.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Math/Ray.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Platform/Brenic/ClassLibrary/Action.h"
#include "Platform/Brenic/ClassLibrary/Collections.h"

#include <cstdint>

// Follows the player's character and turns the scenery between it and the game camera see-through;
// the see-through materials get a screen-space circle around the character, sized by the zoom. Every
// move of the character or of the camera tests the occluders and places the circle again.

namespace Marrowtide
{
class CameraRig;
class Character;
class NavMover;
class Occluder;
class SaveData;

class OcclusionManager : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(OcclusionManager, PlimoEngine::MonoBehaviour)
public:
    using ManagerHandler = System::Action<brenic::Ref<OcclusionManager>>;
    using MaterialList = System::Collections::Generic::List<brenic::Ref<PlimoEngine::Material>>;

    // The see-through shader's vector property: uv * (z, w) + (x, y) puts the character at the centre.
    static const char* const kMaskProperty;

    void Ctor();
    static void Cctor() {}
    static brenic::Ref<OcclusionManager> get_Instance();

    void add_Refreshed(brenic::Ref<ManagerHandler> handler);
    void remove_Refreshed(brenic::Ref<ManagerHandler> handler);

    void Awake();
    // The scene's occluders and their see-through materials, gathered as it wakes and again for
    // occluders placed after it woke (a maze's tiles).
    void CollectOccluders();
    void Start();
    void OnPlayerCharacterSet(brenic::Ref<SaveData> sender, brenic::Ref<Character> character);
    void OnZoomChanged(brenic::Ref<CameraRig> sender, float value);
    void OnCharacterMoved(brenic::Ref<NavMover> mover, PlimoEngine::Vector3 position);
    void OnCameraMoved(brenic::Ref<CameraRig> sender, PlimoEngine::Vector3 position);
    void UpdateMask(PlimoEngine::Vector3 point);
    void Refresh();
    void RefreshAlongView();
    void RefreshTowardsCamera();
    bool IsVisibleFromCamera(PlimoEngine::Vector3 point);

private:
    brenic::Ref<ManagerHandler> Refreshed;

public:
    brenic::Ref<SaveData> saveData;
    brenic::Ref<CameraRig> cameraRig;
    float range;
    brenic::Ref<FloatRange> maskSize;
    brenic::Ref<MaterialList> seeThroughMaterials;
    brenic::Ref<brenic::Array<brenic::Ref<Occluder>>> occluders;
    brenic::Ref<Character> target;
    brenic::Ref<PlimoEngine::Camera> gameCamera;
    brenic::Ref<PlimoEngine::Transform> cameraTransform;
    float aspect;
    float zoom;
    float screenWidth;
    float screenHeight;

private:
    // The mask property's ID, resolved once.
    int32_t maskProperty;

    bool Following();
    // Each occluder near the point and hit by the ray from it is switched to the answer.
    void TestOccluders(PlimoEngine::Ray ray, PlimoEngine::Vector3 near, bool byAnchor);

    static brenic::Ref<OcclusionManager> instance;
    friend struct brenic::Describe<OcclusionManager>;
};
} // namespace Marrowtide
