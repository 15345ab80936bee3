/*
 * Checks the camera, renderer, GUI layer, gizmo and culling group bindings against the running
 * player. Each test resolves bindings by signature, builds native objects, calls the bindings with
 * their managed wrappers and compares the results with the native state. The tests share one
 * engine, so they destroy the objects they create and undo changes to the scene's camera and the
 * physics interface. Wrappers are taken while the native object is alive and used again after its
 * destruction, to see that the binding raises an exception or reads the object as null.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Managed/PlimoEngine/Rendering/CullingGroup.h"
#include "Managed/PlimoEngine/Rendering/Material.h"
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/Culling/CullingGroup.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/RenderLoops/GUI/GUILayer.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/GameObjects/GameObjectQueries.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The tag by which get_main finds its candidates; MainCameraAndTheCameraList puts it on game
// objects with and without a camera.
const uint32_t kMainCameraTag = 5;

// The caller owns the texture and ends it with DestroyImmediate.
RenderTexture* NewRenderTexture(int32_t width, int32_t height)
{
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemBaseObject));
    // The defaults come first, so that they cannot overwrite the requested size.
    texture->ResetDefaults();
    texture->SetWidth(width);
    texture->SetHeight(height);
    return texture;
}

// A camera on a game object of its own at the origin, looking down +z.
Camera& NewCamera(const char* name)
{
    return NewComponent<Camera>(name);
}

// Compares component by component, not by the length of the difference. A tolerance of 0 asks for
// equal values, and what names the failing check in the output.
void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// The physics ray casts as the mouse-event cast sees them: every cast recorded, a fixed answer.
struct RecordingRaycast : IRaycast
{
    struct Cast
    {
        Ray ray;
        uint32_t mask;
        float distance;
    };
    std::vector<Cast> casts;
    // Not owned. Null stands for a hit that leads to no game object, and it counts only while hits
    // is true.
    Object* hitObject = nullptr;
    bool hits = false;

    bool RaycastClosest(const Ray& ray, float distance, uint32_t layerMask, int32_t, Hit& hit) override
    {
        // The braces follow the field order of Cast, with the mask before the distance, while the
        // parameters come the other way round.
        casts.push_back({ray, layerMask, distance});
        // The hit is filled in even when the answer is a miss, so a caller has to go by the return
        // value.
        hit.distance = 1.0f;
        hit.collider = nullptr;
        return hits;
    }
    void RaycastAll(const Ray&, float, uint32_t, int32_t, dynamic_array<Hit>&) override {}
    // The answer ignores the hit, which is why RaycastClosest can leave the collider null.
    Object* GetHitGameObject(const Hit&) override { return hitObject; }
};

// Installs the recorder for the length of a scope. The destructor also runs when a failed ASSERT
// leaves the test early, so the engine does not keep a pointer to a dead recorder. It sets the
// interface to null and does not restore an earlier one.
struct RaycastInstalled
{
    RecordingRaycast raycast;
    RaycastInstalled() { SetIRaycast(&raycast); }
    ~RaycastInstalled() { SetIRaycast(nullptr); }
};
} // namespace

// One camera goes through all the steps, and later steps build on earlier ones: the near plane of
// 0.5 decides where the rays start, and the position (1, 2, 3) decides the expected points. A
// changed value or a moved block therefore shifts the numbers further down.
TEST(CameraBindings, SettingsPixelRectAndConversions)
{
    // The text selects the binding and the function type says how it is called. The compiler
    // cannot compare the two, so a change to one has to be made to the other as well.
    auto getNear = BINDING("PlimoEngine.Camera::get_nearClipPlane()", float (*)(ScriptingObjectPtr));
    auto setNear =
        BINDING("PlimoEngine.Camera::set_nearClipPlane(System.Single)", void (*)(ScriptingObjectPtr, float));
    auto getFar = BINDING("PlimoEngine.Camera::get_farClipPlane()", float (*)(ScriptingObjectPtr));
    auto setFar =
        BINDING("PlimoEngine.Camera::set_farClipPlane(System.Single)", void (*)(ScriptingObjectPtr, float));
    auto getSize = BINDING("PlimoEngine.Camera::get_orthographicSize()", float (*)(ScriptingObjectPtr));
    auto setSize = BINDING("PlimoEngine.Camera::set_orthographicSize(System.Single)",
                           void (*)(ScriptingObjectPtr, float));
    auto setOrthographic =
        BINDING("PlimoEngine.Camera::set_orthographic(System.Boolean)", void (*)(ScriptingObjectPtr, bool));
    auto getAspect = BINDING("PlimoEngine.Camera::get_aspect()", float (*)(ScriptingObjectPtr));
    auto getMask = BINDING("PlimoEngine.Camera::get_cullingMask()", int32_t(*)(ScriptingObjectPtr));
    auto setMask =
        BINDING("PlimoEngine.Camera::set_cullingMask(System.Int32)", void (*)(ScriptingObjectPtr, int32_t));
    auto getEventMask = BINDING("PlimoEngine.Camera::get_eventMask()", int32_t(*)(ScriptingObjectPtr));
    auto getClear = BINDING("PlimoEngine.Camera::get_clearFlags()", int32_t(*)(ScriptingObjectPtr));
    auto setClear = BINDING("PlimoEngine.Camera::set_clearFlags(PlimoEngine.CameraClearFlags)",
                            void (*)(ScriptingObjectPtr, int32_t));
    // Structures travel through pointers, matching the "&" in the managed signature; the result is
    // written into the caller's local.
    auto pixelRect = BINDING("PlimoEngine.Camera::INTERNAL_get_pixelRect(PlimoEngine.Rect&)",
                             void (*)(ScriptingObjectPtr, Rectf*));
    auto targetTexture =
        BINDING("PlimoEngine.Camera::get_targetTexture()", ScriptingObjectPtr(*)(ScriptingObjectPtr));
    auto worldToScreen = BINDING("PlimoEngine.Camera::INTERNAL_CALL_WorldToScreenPoint(PlimoEngine.Camera,"
                                 "PlimoEngine.Vector3&,PlimoEngine.Vector3&)",
                                 void (*)(ScriptingObjectPtr, Vector3f*, Vector3f*));
    auto screenToWorld = BINDING("PlimoEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint(PlimoEngine.Camera,"
                                 "PlimoEngine.Vector3&,PlimoEngine.Vector3&)",
                                 void (*)(ScriptingObjectPtr, Vector3f*, Vector3f*));
    auto screenToRay = BINDING("PlimoEngine.Camera::INTERNAL_CALL_ScreenPointToRay(PlimoEngine.Camera,"
                               "PlimoEngine.Vector3&,PlimoEngine.Ray&)",
                               void (*)(ScriptingObjectPtr, Vector3f*, Ray*));

    Camera& camera = NewCamera("Eye");
    ScriptingObjectPtr self = Wrapper(&camera);
    // A fresh camera: near 0.3, far 1000, size 5, skybox, every layer.
    EXPECT_FLOAT_EQ(getNear(self), 0.3f);
    EXPECT_FLOAT_EQ(getFar(self), 1000.0f);
    EXPECT_FLOAT_EQ(getSize(self), 5.0f);
    EXPECT_EQ(getClear(self), 1);
    // As a signed integer, -1 has every bit set, hence every layer.
    EXPECT_EQ(getMask(self), -1);
    EXPECT_EQ(getEventMask(self), -1);
    EXPECT_EQ(targetTexture(self), nullptr) << "renders to the screen";

    // Stored unchanged, even values the renderer would refuse.
    setNear(self, -2.0f);
    EXPECT_EQ(getNear(self), -2.0f);
    setNear(self, 0.5f);
    setFar(self, 50.0f);
    EXPECT_EQ(getFar(self), 50.0f);
    setMask(self, 0x30);
    EXPECT_EQ(getMask(self), 0x30);
    setClear(self, 2);
    EXPECT_EQ(getClear(self), 2);

    // The screen of the batch-mode player; the viewport's right half is square here.
    Rectf rect;
    pixelRect(self, &rect);
    // Kept from the full viewport as the base for later checks, so the test does not depend on a
    // particular screen size. The ASSERT stops the test if there is no area to compare with.
    const float width = rect.width, height = rect.height;
    ASSERT_GT(width, 0.0f);
    EXPECT_FLOAT_EQ(getAspect(self), width / height) << "the aspect follows the pixel rectangle";
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    pixelRect(self, &rect);
    EXPECT_EQ(rect.x, width / 2);
    EXPECT_EQ(rect.width, width / 2);
    // The rectangle would reach from 0.8 to 1.3 of the width. Cut off at 1.0, it keeps 0.2.
    camera.SetNormalizedViewportRect(Rectf(0.8f, 0, 0.5f, 1));
    pixelRect(self, &rect);
    EXPECT_FLOAT_EQ(rect.width, width * 0.2f) << "clipped to the target";
    // The full viewport has to be back before the conversions, which expect the centre of the view
    // at half the full width and height.
    camera.SetNormalizedViewportRect(Rectf(0, 0, 1, 1));

    // World to screen and back: the centre of the view lies at the screen's centre.
    TransformOf(*camera.GetGameObjectPtr()).SetPosition(Vector3f(1, 2, 3));
    // The point lies 10 units in front of the camera, from z 3 to z 13. Screen z is this distance
    // along the view, in world units, so 10 is expected.
    Vector3f ahead(1, 2, 13), screen;
    worldToScreen(self, &ahead, &screen);
    ExpectNear(screen, Vector3f(width / 2, height / 2, 10), 1e-3f, "centre");
    // Relative to the camera this is (2, -1, 5), off centre on both axes, so a swapped or mirrored
    // axis would show. The round trip needs the z that worldToScreen wrote, since it tells
    // screenToWorld how far out the point lies.
    Vector3f offAxis(3, 1, 8), back;
    worldToScreen(self, &offAxis, &screen);
    screenToWorld(self, &screen, &back);
    ExpectNear(back, offAxis, 1e-3f, "round trip");
    // Ten units behind the camera, from z 3 to z -7.
    Vector3f behind(1, 2, -7);
    worldToScreen(self, &behind, &screen);
    EXPECT_LT(screen.z, 0.0f) << "behind the camera";

    // The ray starts on the near plane; the position's z is not read.
    Ray first, second;
    Vector3f point(width / 2, height / 2, 0), deeper(width / 2, height / 2, 99);
    screenToRay(self, &point, &first);
    screenToRay(self, &deeper, &second);
    // The camera's z of 3 plus the near distance of 0.5 gives 3.5.
    ExpectNear(first.origin, Vector3f(1, 2, 3.5f), 1e-4f, "near plane");
    ExpectNear(first.direction, Vector3f(0, 0, 1), 1e-4f, "straight ahead");
    ExpectNear(second.origin, first.origin, 0, "z ignored");
    // Orthographic rays run parallel to the view.
    setOrthographic(self, true);
    // The size is half the height of the view. With the camera at y 2 the view runs from 0 to 4,
    // so the ray through the bottom left pixel starts at y 0.
    setSize(self, 2.0f);
    Vector3f corner(0, 0, 0);
    screenToRay(self, &corner, &first);
    ExpectNear(first.direction, Vector3f(0, 0, 1), 1e-5f, "orthographic direction");
    EXPECT_NEAR(first.origin.y, 2.0f - 2.0f, 1e-3f) << "bottom edge of a size-2 view";

    // A target texture takes the camera off the screen; its size is the target's.
    auto rtWidth = BINDING("PlimoEngine.RenderTexture::Internal_GetWidth(PlimoEngine.RenderTexture)",
                           int32_t(*)(ScriptingObjectPtr));
    auto rtHeight = BINDING("PlimoEngine.RenderTexture::Internal_GetHeight(PlimoEngine.RenderTexture)",
                            int32_t(*)(ScriptingObjectPtr));
    RenderTexture* target = NewRenderTexture(64, 32);
    EXPECT_EQ(rtWidth(Wrapper(target)), 64);
    EXPECT_EQ(rtHeight(Wrapper(target)), 32);
    camera.SetTargetTexture(target);
    EXPECT_EQ(targetTexture(self), Wrapper(target));
    pixelRect(self, &rect);
    EXPECT_EQ(rect.width, 64.0f);
    EXPECT_EQ(rect.height, 32.0f);
    // Taken before the texture is destroyed, because a wrapper is obtained from a live native
    // object. The camera still refers to the texture when it goes.
    ScriptingObjectPtr goneTarget = Wrapper(target);
    DestroyImmediate(target);
    EXPECT_EQ(targetTexture(self), nullptr) << "a gone target reads as none";
    EXPECT_EQ(RaisedBy([&] { rtWidth(goneTarget); }).type, "System.NullReferenceException");

    ScriptingObjectPtr gone = Wrapper(&camera);
    DestroyImmediate(camera.GetGameObjectPtr());
    // Covers a getter on a destroyed camera, a setter on null and a static-style call on a
    // destroyed camera. They must fail alike, with an empty message.
    for (const Raised& raised : {RaisedBy([&] { getNear(gone); }), RaisedBy([&] { setFar(nullptr, 1); }),
                                 RaisedBy([&] { worldToScreen(gone, &ahead, &screen); })})
    {
        EXPECT_EQ(raised.type, "System.NullReferenceException");
        EXPECT_EQ(raised.message, "");
    }
}

// Builds up cameras that differ in one respect each (disabled, tagged, low depth, drawing into a
// texture), then checks get_main and the camera array against them.
TEST(CameraBindings, MainCameraAndTheCameraList)
{
    auto main = BINDING("PlimoEngine.Camera::get_main()", ScriptingObjectPtr(*)());
    auto count = BINDING("PlimoEngine.Camera::get_allCamerasCount()", int32_t(*)());
    auto all =
        BINDING("PlimoEngine.Camera::GetAllCameras(PlimoEngine.Camera[])", int32_t(*)(ScriptingArrayPtr));

    // The sample scene's own main camera stays out of the way.
    Camera* sceneCamera = ObjectCast<Camera>(FirstEnabledMainCamera());
    if (sceneCamera != nullptr)
        sceneCamera->SetEnabled(false);
    // Counted after the scene's camera is switched off. The closing comparison is made before that
    // camera is switched on again, so both counts leave it out.
    const int32_t before = count();
    // The only tagged camera is disabled: no main camera.
    Camera& disabled = NewCamera("Disabled main");
    disabled.GetGameObjectPtr()->SetTag(kMainCameraTag);
    disabled.SetEnabled(false);
    EXPECT_EQ(main(), nullptr);
    // The first tagged game object has no camera: the second one's camera is the main camera.
    GameObject& bare = NewGameObject("Tagged without camera");
    // Tagged before the second camera, so the search meets this object first and has to go on past
    // it.
    bare.SetTag(kMainCameraTag);
    Camera& second = NewCamera("Second main");
    second.GetGameObjectPtr()->SetTag(kMainCameraTag);
    EXPECT_EQ(main(), Wrapper(&second));

    // Depth orders each list; off-screen cameras follow the on-screen ones in the array.
    Camera& front = NewCamera("Front");
    front.SetDepth(-1);
    Camera& offscreen = NewCamera("Into a texture");
    RenderTexture* target = NewRenderTexture(8, 8);
    offscreen.SetTargetTexture(target);
    // The three are Second main, Front and Into a texture.
    EXPECT_EQ(count(), before + 3) << "the disabled camera is not in the list";
    const dynamic_array<int32_t>& onscreen = GetCameraRenderList().GetOnscreenCameras();
    ASSERT_FALSE(onscreen.empty());
    EXPECT_EQ(onscreen[0], front.GetInstanceID()) << "lowest depth first";
    // With exactly one off-screen camera, the last element of the filled array has to be that one,
    // as checked below.
    ASSERT_EQ(GetCameraRenderList().GetOffscreenCameras().size(), 1u);

    // The arrays need the managed camera class as element type. Their elements are references,
    // hence the size of a pointer.
    ScriptingClassPtr cameraClass = brenic::ClassOf<PlimoEngine::Camera>();
    ScriptingArrayPtr exact = ScriptingArrayNew(cameraClass, sizeof(void*), count());
    EXPECT_EQ(all(exact), count());
    EXPECT_EQ(ScriptingArrayGetObjectElement(exact, count() - 1), Wrapper(&offscreen));
    // Elements past the cameras keep what they held.
    ScriptingArrayPtr longer = ScriptingArrayNew(cameraClass, sizeof(void*), count() + 1);
    // The marker is the disabled camera, which is not in the list. If it is still there after the
    // call, the extra element was left alone and not filled with a listed camera.
    ScriptingArraySetElement(longer, count(), Wrapper(&disabled));
    EXPECT_EQ(all(longer), count());
    EXPECT_EQ(ScriptingArrayGetObjectElement(longer, count()), Wrapper(&disabled));

    // One element too few must raise an exception instead of giving a partly filled array.
    ScriptingArrayPtr shorter = ScriptingArrayNew(cameraClass, sizeof(void*), count() - 1);
    const Raised tooShort = RaisedBy([&] { all(shorter); });
    EXPECT_EQ(tooShort.type, "System.ArgumentException");
    EXPECT_EQ(tooShort.message,
              "Passed in array to fill with cameras is to small to hold the number of cameras. "
              "Use Camera.allCamerasCount to get the needed size.");
    // A missing array is reported differently from a short one: another exception type, with
    // "(null)" as its message.
    const Raised none = RaisedBy([&] { all(nullptr); });
    EXPECT_EQ(none.type, "System.NullReferenceException");
    EXPECT_EQ(none.message, "(null)");

    // The camera that draws into the texture goes before the texture itself, so no camera is left
    // with a destroyed target.
    for (Camera* camera : {&disabled, &second, &front, &offscreen})
        DestroyImmediate(camera->GetGameObjectPtr());
    DestroyImmediate(&bare);
    DestroyImmediate(target);
    EXPECT_EQ(count(), before);
    if (sceneCamera != nullptr)
        sceneCamera->SetEnabled(true);
}

TEST(CameraBindings, MouseRayCastsUseTheCameraMasks)
{
    auto raycastTry =
        BINDING("PlimoEngine.Camera::INTERNAL_CALL_RaycastTry(PlimoEngine.Camera,PlimoEngine.Ray&,"
                "System.Single,System.Int32)",
                ScriptingObjectPtr(*)(ScriptingObjectPtr, Ray*, float, int32_t));
    auto raycastTry2D = BINDING("PlimoEngine.Camera::INTERNAL_CALL_RaycastTry2D(PlimoEngine.Camera,"
                                "PlimoEngine.Ray&,System.Single,System.Int32)",
                                ScriptingObjectPtr(*)(ScriptingObjectPtr, Ray*, float, int32_t));
    Camera& camera = NewCamera("Picker");
    ScriptingObjectPtr self = Wrapper(&camera);
    // The direction has length 4 on purpose, so that the recorded ray shows whether it was made a
    // unit vector.
    Ray ray = {Vector3f(0, 0, 0), Vector3f(0, 0, 4)};

    // No physics installed: nothing to cast with.
    EXPECT_EQ(raycastTry(self, &ray, 100, -1), nullptr);

    // Installed after the first call, which needs the interface to be absent. It stays in place
    // until the test returns.
    RaycastInstalled installed;
    RecordingRaycast& physics = installed.raycast;
    GameObject& target = NewGameObject("Target");
    physics.hits = true;
    physics.hitObject = &target;
    camera.SetCullingMask(0x0F);
    // The two masks overlap in part: 0x0F and 0x3C share 0x0C. Without layer 2, whose bit is 0x04,
    // 0x08 remains, and that is what the physics must receive.
    camera.SetEventMask(0x3C);
    // The mask argument changes nothing; the direction is made a unit vector.
    for (int32_t mask : {-1, 0, 0x100})
        EXPECT_EQ(raycastTry(self, &ray, 100, mask), Wrapper(&target)) << mask;
    // One cast for each mask in the loop. Without this check, an empty list would let the loop
    // below pass without comparing anything.
    ASSERT_EQ(physics.casts.size(), 3u);
    for (const RecordingRaycast::Cast& cast : physics.casts)
    {
        EXPECT_EQ(cast.mask, 0x08u) << "culling AND event mask, without layer 2";
        EXPECT_EQ(cast.distance, 100.0f);
        ExpectNear(cast.ray.direction, Vector3f(0, 0, 1), 0, "unit direction");
    }

    // Too short a distance or direction casts nothing; no hit, or a hit without object, gives null.
    physics.casts.clear();
    // The length is 1e-6, too short to be made into a unit vector.
    Ray tiny = {Vector3f(0, 0, 0), Vector3f(0, 1e-6f, 0)};
    EXPECT_EQ(raycastTry(self, &ray, 0, -1), nullptr);
    EXPECT_EQ(raycastTry(self, &ray, 1e-8f, -1), nullptr);
    EXPECT_EQ(raycastTry(self, &tiny, 100, -1), nullptr);
    // The recorder would still have answered with the target here, so the null results come from
    // refusing to cast and not from a miss.
    EXPECT_TRUE(physics.casts.empty());
    physics.hitObject = nullptr;
    EXPECT_EQ(raycastTry(self, &ray, 100, -1), nullptr);
    // The object is set again while hits is false, so a null result shows that the return value of
    // the cast is respected.
    physics.hits = false;
    physics.hitObject = &target;
    EXPECT_EQ(raycastTry(self, &ray, 100, -1), nullptr);

    // No 2-D physics in this build.
    physics.hits = true;
    // The recorder is ready to report a hit again. A null result with no recorded cast therefore
    // means that the 2-D call does not fall back on the 3-D physics.
    physics.casts.clear();
    EXPECT_EQ(raycastTry2D(self, &ray, 100, -1), nullptr);
    EXPECT_TRUE(physics.casts.empty());

    // The recorder still points to the destroyed target from here on. The last call has to fail on
    // the destroyed camera before it asks for a hit object.
    DestroyImmediate(&target);
    DestroyImmediate(camera.GetGameObjectPtr());
    EXPECT_EQ(RaisedBy([&] { raycastTry(self, &ray, 100, -1); }).type, "System.NullReferenceException");
}

// Follows the material slots of one renderer through the bindings, comparing them with the native
// instance IDs; an ID of 0 marks an empty slot.
TEST(RendererBindings, MaterialSlots)
{
    auto getEnabled = BINDING("PlimoEngine.Renderer::get_enabled()", bool (*)(ScriptingObjectPtr));
    auto setEnabled =
        BINDING("PlimoEngine.Renderer::set_enabled(System.Boolean)", void (*)(ScriptingObjectPtr, bool));
    auto getMaterial =
        BINDING("PlimoEngine.Renderer::get_material()", ScriptingObjectPtr(*)(ScriptingObjectPtr));
    auto setMaterial = BINDING("PlimoEngine.Renderer::set_material(PlimoEngine.Material)",
                               void (*)(ScriptingObjectPtr, ScriptingObjectPtr));
    auto setShared = BINDING("PlimoEngine.Renderer::set_sharedMaterial(PlimoEngine.Material)",
                             void (*)(ScriptingObjectPtr, ScriptingObjectPtr));
    auto setMaterials = BINDING("PlimoEngine.Renderer::set_materials(PlimoEngine.Material[])",
                                void (*)(ScriptingObjectPtr, ScriptingArrayPtr));
    auto getShared =
        BINDING("PlimoEngine.Renderer::get_sharedMaterials()", ScriptingArrayPtr(*)(ScriptingObjectPtr));

    auto isVisible = BINDING("PlimoEngine.Renderer::get_isVisible()", bool (*)(ScriptingObjectPtr));

    MeshRenderer& renderer = NewComponent<MeshRenderer>("Painted");
    ScriptingObjectPtr self = Wrapper(&renderer);
    // Switched off before on, so both checks see a change made through the binding, whatever the
    // initial state.
    setEnabled(self, false);
    EXPECT_FALSE(getEnabled(self));
    setEnabled(self, true);
    EXPECT_TRUE(getEnabled(self));
    // Visible from the scene's message until the next one.
    EXPECT_FALSE(isVisible(self));
    renderer.RendererBecameVisible();
    EXPECT_TRUE(isVisible(self));
    renderer.RendererBecameInvisible();
    EXPECT_FALSE(isVisible(self));

    Material* a = Material::CreateMaterial(Material::GetDefaultMaterial()->GetShader(), 0);
    Material* b = Material::CreateMaterial(Material::GetDefaultMaterial()->GetShader(), 0);
    // The name matters later: the renderer's own copy derives its name from it.
    a->SetName("Stone");
    ScriptingClassPtr materialClass = brenic::ClassOf<PlimoEngine::Material>();
    EXPECT_EQ(ScriptingObjectGetClass(Wrapper(a)), materialClass);

    // Slot 0 only: three slots stay three, none or one become one.
    ScriptingArrayPtr three = ScriptingArrayNew(materialClass, sizeof(void*), 3);
    ScriptingArraySetElement(three, 0, Wrapper(a));
    // Element 1 is left unset, so the array also shows how a null between two materials is stored.
    ScriptingArraySetElement(three, 2, Wrapper(b));
    setMaterials(self, three);
    setMaterial(self, Wrapper(b));
    ASSERT_EQ(renderer.GetMaterialCount(), 3);
    // The slots held a, none, b. Setting the single material replaces a and leaves the other two,
    // which gives b, none, b.
    EXPECT_EQ(renderer.GetMaterialInstanceID(0), b->GetInstanceID());
    EXPECT_EQ(renderer.GetMaterialInstanceID(1), 0);
    EXPECT_EQ(renderer.GetMaterialInstanceID(2), b->GetInstanceID());
    ScriptingArrayPtr shared = getShared(self);
    ASSERT_EQ(GetScriptingArrayLength(shared), 3);
    EXPECT_EQ(ScriptingObjectGetClass(shared), ScriptingObjectGetClass(three)) << "a Material array";
    EXPECT_EQ(ScriptingArrayGetObjectElement(shared, 0), Wrapper(b));
    EXPECT_EQ(ScriptingArrayGetObjectElement(shared, 1), nullptr);

    setMaterials(self, ScriptingArrayNew(materialClass, sizeof(void*), 0));
    EXPECT_EQ(renderer.GetMaterialCount(), 0) << "an empty array leaves no slot";
    // Setting null on a renderer without slots still creates slot 0 and leaves it empty.
    setShared(self, nullptr);
    ASSERT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(renderer.GetMaterialInstanceID(0), 0);
    setShared(self, Wrapper(a));
    EXPECT_EQ(renderer.GetMaterialInstanceID(0), a->GetInstanceID());

    // The renderer's own copy, made once.
    ScriptingObjectPtr own = getMaterial(self);
    // Goes from the wrapper to the native copy, to compare it with the original and to destroy it
    // at the end.
    Material* copy = static_cast<Material*>(Scripting::GetCachedNativePointer(own));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, a);
    EXPECT_STREQ(copy->GetName(), "Stone (Instance)");
    // Reading the material changes the renderer: slot 0 now refers to the copy and no longer to a.
    // That is why the second read can return the same object.
    EXPECT_EQ(renderer.GetMaterialInstanceID(0), copy->GetInstanceID());
    EXPECT_EQ(getMaterial(self), own);

    // Null is refused, whereas the empty array above was accepted and removed every slot.
    const Raised nullArray = RaisedBy([&] { setMaterials(self, nullptr); });
    EXPECT_EQ(nullArray.type, "System.NullReferenceException");
    EXPECT_EQ(nullArray.message, "material array is null");
    // A destroyed material reads as null.
    renderer.SetMaterialCount(2);
    // Slot 1 exists because the count was raised to 2 first. Once b is destroyed, the slot remains
    // and the array keeps its length of 2, with null in that place.
    renderer.SetMaterial(b->GetInstanceID(), 1);
    DestroyImmediate(b);
    shared = getShared(self);
    ASSERT_EQ(GetScriptingArrayLength(shared), 2);
    EXPECT_EQ(ScriptingArrayGetObjectElement(shared, 0), own);
    EXPECT_EQ(ScriptingArrayGetObjectElement(shared, 1), nullptr);
    DestroyImmediate(renderer.GetGameObjectPtr());
    // The copy is destroyed by hand along with a; b is already gone.
    DestroyImmediate(copy);
    DestroyImmediate(a);
    EXPECT_EQ(RaisedBy([&] { getEnabled(self); }).type, "System.NullReferenceException");
}

// Three small groups of bindings in one test. The gizmo calls have no result to compare, so it is
// enough that they resolve and return.
TEST(GUILayerGizmoAndCullingGroupBindings, HitTestGizmosAndDisposal)
{
    auto hitTest =
        BINDING("PlimoEngine.GUILayer::INTERNAL_CALL_HitTest(PlimoEngine.GUILayer,PlimoEngine.Vector3&)",
                ScriptingObjectPtr(*)(ScriptingObjectPtr, Vector3f*));
    Camera& camera = NewCamera("With GUI");
    GUILayer* layer =
        static_cast<GUILayer*>(AddComponent(*camera.GetGameObjectPtr(), GUILayer::GetClassTypeRecord()));
    ASSERT_NE(layer, nullptr);
    // The second point has a negative x and lies left of the screen; both points must give null.
    Vector3f inside(10, 10, 0), outside(-5, 10, 0);
    EXPECT_EQ(hitTest(Wrapper(layer), &inside), nullptr) << "no GUI element exists";
    EXPECT_EQ(hitTest(Wrapper(layer), &outside), nullptr);
    EXPECT_EQ(RaisedBy([&] { hitTest(nullptr, &inside); }).type, "System.NullReferenceException");
    DestroyImmediate(camera.GetGameObjectPtr());

    // Gizmos are not drawn by the player: every call returns.
    Vector3f a(1, 2, 3), b(4, 5, 6);
    ColorRGBA color(1, 0, 0, 1);
    // The binding is resolved and called in one expression: the last pair of parentheses holds the
    // arguments.
    BINDING("PlimoEngine.Gizmos::INTERNAL_CALL_DrawLine(PlimoEngine.Vector3&,PlimoEngine.Vector3&)",
            void (*)(Vector3f*, Vector3f*))
    (&a, &b);
    BINDING("PlimoEngine.Gizmos::INTERNAL_CALL_DrawWireSphere(PlimoEngine.Vector3&,System.Single)",
            void (*)(Vector3f*, float))
    (&a, 1);
    BINDING("PlimoEngine.Gizmos::INTERNAL_CALL_DrawSphere(PlimoEngine.Vector3&,System.Single)",
            void (*)(Vector3f*, float))
    (&a, 1);
    BINDING("PlimoEngine.Gizmos::INTERNAL_CALL_DrawWireCube(PlimoEngine.Vector3&,PlimoEngine.Vector3&)",
            void (*)(Vector3f*, Vector3f*))
    (&a, &b);
    BINDING("PlimoEngine.Gizmos::INTERNAL_CALL_DrawCube(PlimoEngine.Vector3&,PlimoEngine.Vector3&)",
            void (*)(Vector3f*, Vector3f*))
    (&a, &b);
    BINDING("PlimoEngine.Gizmos::INTERNAL_set_color(PlimoEngine.Color&)", void (*)(ColorRGBA*))(&color);

    auto dispose = BINDING("PlimoEngine.CullingGroup::Dispose()", void (*)(ScriptingObjectPtr));
    auto finalizerFailure =
        BINDING("PlimoEngine.CullingGroup::FinalizerFailure()", void (*)(ScriptingObjectPtr));
    // Later checks are relative to this size, so groups registered elsewhere do not disturb them.
    const size_t registered = GetCullingGroupRegistry().size();
    auto* managed = static_cast<PlimoEngine::CullingGroup*>(
        ScriptingObjectNew(brenic::ClassOf<PlimoEngine::CullingGroup>()));
    CullingGroup* group = PLIMO_NEW(CullingGroup, kMemCulling)();
    const Vector4f spheres[2] = {Vector4f(0, 0, 0, 1), Vector4f(5, 0, 0, 1)};
    group->SetSpheres(spheres, 2);
    group->SetEnabled(true);
    // Hands the native group to the managed object, whose Dispose or FinalizerFailure frees it.
    // The test must not delete it itself.
    managed->m_Group = group;
    EXPECT_EQ(GetCullingGroupRegistry().size(), registered + 1);
    // Freed once (the sanitizer would see a second free); the group leaves the registry.
    dispose(managed);
    // The cleared pointer is what makes the second dispose harmless.
    EXPECT_EQ(managed->m_Group, nullptr);
    dispose(managed);
    EXPECT_EQ(GetCullingGroupRegistry().size(), registered);

    // Captures from here on, so the count below covers the two finalizer calls.
    LogCapture log;
    const char* const kMessage =
        "Culling group was not disposed. You have to call Dispose explicitly from the "
        "main thread. This will likely result in a crash.";
    managed->m_Group = PLIMO_NEW(CullingGroup, kMemCulling)();
    finalizerFailure(managed);
    EXPECT_EQ(managed->m_Group, nullptr);
    EXPECT_TRUE(log.Contains(kMessage, kLogModeError));
    finalizerFailure(managed);
    // The second call finds m_Group already null and still logs, hence two messages for one freed
    // group.
    EXPECT_EQ(log.Count(kMessage), 2) << "logged every time, freed only when set";
}
