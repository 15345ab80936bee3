/*
 * Keeps the view of one character clear by switching occluders and positioning a mask on their
 * see-through materials. Awake subscribes to the save data and collects the occluders, Start finds
 * the camera and subscribes to its rig, and OnPlayerCharacterSet supplies the target. From then on
 * each movement event runs RefreshAlongView and then Refresh, while a zoom change updates the mask
 * alone. The mask and the view tests are skipped until both the target and the camera are known.
 */
#include "Game/World/OcclusionManager.h"

#include "Game/Characters/Character.h"
#include "Game/Core/EventField.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/VectorUtil.h"
#include "Game/Flow/SaveData.h"
#include "Game/World/CameraRig.h"
#include "Game/World/NavMover.h"
#include "Game/World/Occluder.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/SmallUtilities.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
const char* const OcclusionManager::kMaskProperty = "_SeeThroughMask";
Ref<OcclusionManager> OcclusionManager::instance;

namespace
{
// Builds a delegate that calls the manager's method with this name and parameter count. Callers
// inside the class write Marrowtide::ManagerHandler, since the plain name there means the class's
// own event type.
template <typename D>
Ref<D> ManagerHandler(OcclusionManager* manager, const char* name, int32_t parameters)
{
    return brenic::NewDelegate<D>(Ref<System::Object>(manager),
                                  brenic::FindMethod(brenic::ClassOf<OcclusionManager>(), name, parameters));
}
} // namespace

void OcclusionManager::Ctor()
{
    range = 10.0f;
    maskSize = FloatRange::New(0.75f, 1.25f);
    seeThroughMaterials = brenic::New<MaterialList>();
}

Ref<OcclusionManager> OcclusionManager::get_Instance()
{
    if (PE::Object::op_Equality(instance, nullptr))
        instance = PE::Object::FindObjectOfType<OcclusionManager>();
    return instance;
}

void OcclusionManager::add_Refreshed(Ref<ManagerHandler> handler)
{
    AddHandler(Refreshed, handler);
}

void OcclusionManager::remove_Refreshed(Ref<ManagerHandler> handler)
{
    RemoveHandler(Refreshed, handler);
}

bool OcclusionManager::Following()
{
    // The target comes from OnPlayerCharacterSet and the camera from Start, in either order, so
    // both are checked.
    return PE::Object::op_Inequality(target, nullptr) && PE::Object::op_Inequality(gameCamera, nullptr);
}

void OcclusionManager::Awake()
{
    // UpdateMask passes this ID to each material, so it has to be resolved before the first mask
    // is set.
    maskProperty = PE::Shader::PropertyToID(brenic::Strings::FromUtf8(kMaskProperty));
    if (PE::Object::op_Inequality(saveData, nullptr))
        saveData->add_CharacterAttached(
            Marrowtide::ManagerHandler<SaveData::CharacterHandler>(this, "OnPlayerCharacterSet", 2));
    CollectOccluders();
}

void OcclusionManager::CollectOccluders()
{
    // Each call replaces the occluder array but only adds to the material list, so materials found
    // earlier stay in it.
    occluders = PE::Object::FindObjectsOfType<Occluder>();
    const int32_t count = occluders->GetLength();
    for (int32_t i = 0; i < count; ++i)
    {
        Occluder::PartArray parts = (*occluders)[i]->parts;
        const int32_t partCount = parts ? parts->GetLength() : 0;
        for (int32_t p = 0; p < partCount; ++p)
        {
            Ref<OccluderPart> part = (*parts)[p];
            if (!part || !part->seeThroughMaterials)
                continue;
            const int32_t materialCount = part->seeThroughMaterials->GetLength();
            for (int32_t m = 0; m < materialCount; ++m)
            {
                Ref<PE::Material> material = (*part->seeThroughMaterials)[m];
                // Occluders can share a material. It is listed once, so UpdateMask sets its vector
                // once however many parts use it.
                if (PE::Object::op_Inequality(material, nullptr) && !seeThroughMaterials->Contains(material))
                    seeThroughMaterials->Add(material);
            }
        }
    }
}

void OcclusionManager::Start()
{
    gameCamera = PE::Camera::get_main();
    // With no main camera the rig is not subscribed to either, and Following stays false.
    if (PE::Object::op_Equality(gameCamera, nullptr))
        return;
    cameraTransform = gameCamera->get_transform();
    // UpdateMask divides by the size read here, and the aspect comes from the same two numbers:
    // 1600 by 800 gives 2.
    screenWidth = static_cast<float>(PE::Screen::get_width());
    screenHeight = static_cast<float>(PE::Screen::get_height());
    aspect = screenWidth / screenHeight;
    if (PE::Object::op_Equality(cameraRig, nullptr))
        return;
    // The current zoom is read directly because the event subscribed to below brings only later
    // changes.
    zoom = cameraRig->get_Zoom();
    cameraRig->add_Moved(Marrowtide::ManagerHandler<CameraRig::MovedHandler>(this, "OnCameraMoved", 2));
    cameraRig->add_ZoomChanged(Marrowtide::ManagerHandler<CameraRig::ZoomHandler>(this, "OnZoomChanged", 2));
}

void OcclusionManager::OnPlayerCharacterSet(Ref<SaveData>, Ref<Character> character)
{
    target = character;
    character->mover->add_Moved(Marrowtide::ManagerHandler<NavMover::MovedHandler>(this, "OnCharacterMoved", 2));
}

void OcclusionManager::OnZoomChanged(Ref<CameraRig>, float value)
{
    // The zoom is stored even with nothing to follow, so the next mask is sized correctly.
    zoom = value;
    if (Following())
        UpdateMask(target->GetAimPoint());
}

void OcclusionManager::OnCharacterMoved(Ref<NavMover>, PE::Vector3)
{
    // The occluders are switched first, so handlers of Refreshed see both the new materials and
    // the new mask.
    RefreshAlongView();
    Refresh();
}

void OcclusionManager::OnCameraMoved(Ref<CameraRig>, PE::Vector3)
{
    RefreshAlongView();
    Refresh();
}

void OcclusionManager::UpdateMask(PE::Vector3 point)
{
    const PE::Vector3 screen = gameCamera->WorldToScreenPoint(point);
    const float d = maskSize->Lerp(zoom);
    const float e = d * aspect;
    // The offsets make the point's own screen position come out as (0.5, 0.5). On a 1600 by 800
    // screen with d = 1, e is 2 and a point at pixel (400, 200) gives (0, 0.25, 2, 1); its uv
    // (0.25, 0.25) then maps to 0.25 * 2 + 0 = 0.5 and 0.25 * 1 + 0.25 = 0.5. Scaling e by the
    // aspect makes one pixel count the same across and up, which keeps the circle round.
    const PE::Vector4 mask = PE::Vector4::New(0.5f - e * screen.x / screenWidth, 0.5f - screen.y * d / screenHeight, e, d);
    const int32_t count = seeThroughMaterials->get_Count();
    for (int32_t i = 0; i < count; ++i)
        seeThroughMaterials->get_Item(i)->SetVector(maskProperty, mask);
}

void OcclusionManager::Refresh()
{
    if (Following())
        UpdateMask(target->GetAimPoint());
    // Raised even when there is nothing to follow and the mask was left alone.
    RaiseEvent(Refreshed, Ref<OcclusionManager>(this));
}

void OcclusionManager::TestOccluders(PE::Ray ray, PE::Vector3 near, bool byAnchor)
{
    const int32_t count = occluders ? occluders->GetLength() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<Occluder> occluder = (*occluders)[i];
        // An occluder may have been destroyed since the array was collected.
        if (PE::Object::op_Equality(occluder, nullptr))
            continue;
        const PE::Vector3 at = byAnchor ? occluder->get_Anchor() : occluder->get_Position();
        // The range test comes first and spares distant occluders the ray cast. Failing either
        // test passes false, which is also what gives an occluder its normal materials back once
        // the character has moved on.
        occluder->SetSeeThrough(VectorUtil::IsWithinRangeXZ(near, at, range) && occluder->Raycast(ray, range));
    }
}

void OcclusionManager::RefreshAlongView()
{
    if (!Following())
        return;
    // The ray starts at the aim point so that a low wall in front of the feet hides nothing.
    const PE::Vector3 aim = target->GetAimPoint();
    // Projecting the aim point to the screen and back gives the camera's view ray through it.
    // Reversed, its direction leads from the character towards the viewer, and it stays right for
    // a camera whose view rays are parallel.
    const PE::Ray view = gameCamera->ScreenPointToRay(gameCamera->WorldToScreenPoint(aim));
    const PE::Vector3 back = PE::Vector3::op_UnaryNegation(view.get_direction()).get_normalized();
    // The ray starts at the aim point, but nearness is measured from the character's position to
    // each occluder's position.
    TestOccluders(PE::Ray::New(aim, back), target->get_Position(), false);
}

void OcclusionManager::RefreshTowardsCamera()
{
    if (!Following())
        return;
    // Unlike RefreshAlongView, this casts from the character's position straight at the camera's
    // and measures nearness to the anchors. It also places the mask itself and does not raise
    // Refreshed.
    const PE::Vector3 from = target->get_Position();
    const PE::Vector3 towards = PE::Vector3::op_Subtraction(cameraTransform->get_position(), from).get_normalized();
    TestOccluders(PE::Ray::New(from, towards), from, true);
    UpdateMask(target->GetAimPoint());
}

bool OcclusionManager::IsVisibleFromCamera(PE::Vector3 point)
{
    // Until Start has found a camera, every point counts as visible.
    if (PE::Object::op_Equality(cameraTransform, nullptr))
        return true;
    const PE::Ray ray =
        PE::Ray::New(point, PE::Vector3::op_Subtraction(cameraTransform->get_position(), point).get_normalized());
    // This only asks and switches no occluder. Both the nearness test and the ray stop at range,
    // so with the default of 10 a wall 15 units along the ray does not hide the point.
    const int32_t count = occluders ? occluders->GetLength() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<Occluder> occluder = (*occluders)[i];
        if (PE::Object::op_Inequality(occluder, nullptr) &&
            VectorUtil::IsWithinRangeXZ(occluder->get_Anchor(), point, range) && occluder->Raycast(ray, range))
            return false;
    }
    return true;
}
} // namespace Marrowtide

using Marrowtide::OcclusionManager;
PLIMO_DESCRIBE(OcclusionManager, kMarrowtideImage, "", "OcclusionManager")
{
    d.Field("Refreshed", &OcclusionManager::Refreshed)
        .Field("saveData", &OcclusionManager::saveData, brenic::kFieldPublic)
        .Field("cameraRig", &OcclusionManager::cameraRig, brenic::kFieldPublic)
        .Field("range", &OcclusionManager::range, brenic::kFieldPublic)
        .Field("maskSize", &OcclusionManager::maskSize, brenic::kFieldPublic)
        .Field("seeThroughMaterials", &OcclusionManager::seeThroughMaterials)
        .Field("occluders", &OcclusionManager::occluders)
        .Field("target", &OcclusionManager::target)
        .Field("gameCamera", &OcclusionManager::gameCamera)
        .Field("cameraTransform", &OcclusionManager::cameraTransform)
        .Field("aspect", &OcclusionManager::aspect)
        .Field("zoom", &OcclusionManager::zoom)
        .Field("screenWidth", &OcclusionManager::screenWidth)
        .Field("screenHeight", &OcclusionManager::screenHeight)
        .Field("maskProperty", &OcclusionManager::maskProperty);
    d.StaticField("instance", &OcclusionManager::instance);
    d.Method("get_Instance", &OcclusionManager::get_Instance);
    d.Method("add_Refreshed", &OcclusionManager::add_Refreshed);
    d.Method("remove_Refreshed", &OcclusionManager::remove_Refreshed);
    d.Method("Awake", &OcclusionManager::Awake);
    d.Method("CollectOccluders", &OcclusionManager::CollectOccluders);
    d.Method("Start", &OcclusionManager::Start);
    // The four On... handlers are bound by name and parameter count, so renaming one means
    // changing the string in its subscription as well.
    d.Method("OnPlayerCharacterSet", &OcclusionManager::OnPlayerCharacterSet);
    d.Method("OnZoomChanged", &OcclusionManager::OnZoomChanged);
    d.Method("OnCharacterMoved", &OcclusionManager::OnCharacterMoved);
    d.Method("OnCameraMoved", &OcclusionManager::OnCameraMoved);
    d.Method("UpdateMask", &OcclusionManager::UpdateMask);
    d.Method("Refresh", &OcclusionManager::Refresh);
    d.Method("RefreshAlongView", &OcclusionManager::RefreshAlongView);
    d.Method("RefreshTowardsCamera", &OcclusionManager::RefreshTowardsCamera);
    d.Method("IsVisibleFromCamera", &OcclusionManager::IsVisibleFromCamera);
}
