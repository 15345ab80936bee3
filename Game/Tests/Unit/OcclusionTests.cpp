/*
 * Sets up a followed character, a tilted orthographic camera and three occluders, then calls the
 * occlusion manager and checks which occluders show their see-through material. Materials are
 * compared by identity, and the mask is read back from the native material that the occluders
 * share. Scene builds the objects and Started has to follow, because it lets the manager start and
 * then puts the test's camera and screen size in place. Refresh events are counted in a global
 * that each scene resets.
 */
#include "Game/Tests/Unit/CharacterBody.h"
#include "Game/Flow/SaveData.h"
#include "Game/Tests/Unit/GameTestEngine.h"
#include "Game/World/CameraRig.h"
#include "Game/World/Occluder.h"
#include "Game/World/OcclusionManager.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Math/QuaternionAndMatrix.h"
#include "Managed/PlimoEngine/Physics/Colliders.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Testing/HeldRefs.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Materials/Material.h"

#include <gtest/gtest.h>

#include <cstdint>

// See-through scenery: which occluders stand between the followed character and the camera, switching
// only on changes, the screen-space mask the see-through materials get, and the visibility query.

using brenic::Ref;
using Marrowtide::Occluder;
using Marrowtide::OcclusionManager;
namespace M = Marrowtide;
namespace PE = PlimoEngine;
using PE::Vector3;

namespace GameOcclusionTests
{
Vector3 V(float x, float y, float z)
{
    return Vector3::New(x, y, z);
}

// Wraps a new native material in its managed object. Each call gives a distinct one with the
// default shader, so the same helper also serves for the normal material and for markers.
Ref<PE::Material> NewSeeThroughMaterial()
{
    return Ref<PE::Material>::FromObject(static_cast<System::Object*>(Scripting::GetOrCreateScriptingWrapper(
        ::Material::CreateMaterial(::Material::GetDefaultMaterial()->GetShader(), 0))));
}

// The mask is stored as a colour property, so r, g, b and a come back as x, y, z and w: the offset
// in x and y, the scale in z and w.
PE::Vector4 MaskOf(Ref<PE::Material> material)
{
    const int32_t id = PE::Shader::PropertyToID(brenic::Strings::FromUtf8(OcclusionManager::kMaskProperty));
    const ColorRGBA value = static_cast<::Material*>(material->GetNativeObject())->GetColor(id);
    return PE::Vector4::New(value.r, value.g, value.b, value.a);
}

Ref<brenic::Array<Ref<PE::Material>>> MaterialsOf(std::initializer_list<Ref<PE::Material>> materials)
{
    Ref<brenic::Array<Ref<PE::Material>>> array = brenic::NewArrayOf<Ref<PE::Material>>(int32_t(materials.size()));
    int32_t k = 0;
    for (const Ref<PE::Material>& material : materials)
        (*array)[k++] = material;
    return array;
}

// Global because the static handler has no instance to count in; the Scene constructor sets it
// back to zero.
int refreshedHeard = 0;

class OcclusionLog : public System::Object
{
    PLIMO_CLASS(OcclusionLog, System::Object)
public:
    static void OnRefreshed(Ref<OcclusionManager>) { ++refreshedHeard; }
};

// A character at the origin seen by an orthographic camera 45 degrees above it from -z, and the
// occluders the case places: a wall four high in the line of sight, one whose pivot lies 12 away though its box
// blocks the view, and one beside the line.
struct Scene
{
    brenic::HeldRefs<PE::Object> made;
    // A member, so it is destroyed after the destructor body has run: the character outlives the
    // manager and the occluders.
    CharacterBody<M::Character> body{"Hero"};
    Ref<PE::Material> normal;
    Ref<PE::Material> seeThrough;
    Ref<PE::Camera> camera;
    Ref<OcclusionManager> manager;
    Ref<Occluder> wall, farPivot, aside;

    Scene()
    {
        refreshedHeard = 0;
        normal = NewSeeThroughMaterial();
        seeThrough = NewSeeThroughMaterial();
        // 14.142 up and 14.142 back is 20 from the origin, and the 45 degree tilt points the view
        // straight at it.
        Ref<PE::GameObject> cameraObject = Made("Game camera", V(0, 14.142f, -14.142f));
        cameraObject->get_transform()->set_rotation(PE::Quaternion::Euler(45, 0, 0));
        camera = cameraObject->AddComponent<PE::Camera>();
        camera->set_orthographic(true);
        camera->set_orthographicSize(5);
        wall = NewOccluder("Wall", V(0, 0, -2), V(0, 2, 0));
        // Tall enough to stand in the view of the aim point as well as the feet.
        wall->GetComponent<PE::BoxCollider>()->set_size(V(3, 4, 0.5f));
        // The pivot at z -12 and the box centre 9 further on put the box at z -3, so pivot and box
        // give very different distances.
        farPivot = NewOccluder("Far pivot", V(0, 0, -12), V(0, 1, 9));
        // The box is 3 wide around x 4, so it begins at x 2.5, clear of the line from the origin
        // to the camera.
        aside = NewOccluder("Aside", V(4, 0, 0), V(0, 1, 0));
        manager = Made("Occlusion", V(0, 0, 0))->AddComponent<OcclusionManager>();
        manager->add_Refreshed(brenic::NewDelegate<OcclusionManager::ManagerHandler>(
            nullptr, brenic::FindMethod(brenic::ClassOf<OcclusionLog>(), "OnRefreshed", 1)));
    }
    ~Scene()
    {
        // Goes backwards through the list, so later objects are destroyed first. The test before
        // the decrement stops the unsigned index at zero, and objects that are already gone are
        // skipped.
        for (size_t i = made.size(); i-- > 0;)
            if (PE::Object::op_Implicit(made[i]))
                PE::Object::DestroyImmediate(made[i]);
    }
    Ref<PE::GameObject> Made(const char* name, Vector3 at)
    {
        Ref<PE::GameObject> object = NewObject(name);
        object->get_transform()->set_position(at);
        made.push_back(object);
        return object;
    }
    Ref<Occluder> NewOccluder(const char* name, Vector3 at, Vector3 boxCenter)
    {
        Ref<PE::GameObject> object = Made(name, at);
        Ref<PE::BoxCollider> box = object->AddComponent<PE::BoxCollider>();
        box->set_center(boxCenter);
        box->set_size(V(3, 2, 0.5f));
        Ref<PE::Renderer> renderer = object->AddComponent<PE::MeshRenderer>();
        // The renderer and its material are in place before the occluder collects its parts,
        // because the first part is used straight afterwards.
        renderer->set_materials(MaterialsOf({normal}));
        Ref<Occluder> occluder = object->AddComponent<Occluder>();
        occluder->CollectElements();
        (*occluder->parts)[0]->seeThroughMaterials = MaterialsOf({seeThrough});
        return occluder;
    }
    // The manager's camera and a 4:3 screen of 640 x 480, whatever the engine's main camera is.
    void Started()
    {
        // The frame comes first: the manager gathers its occluders and start-up values in it, and
        // the fields set below would otherwise be replaced. Occluders made after this call are not
        // in its list.
        RunFrames(1);
        manager->gameCamera = camera;
        manager->cameraTransform = camera->get_transform();
        manager->screenWidth = 640;
        manager->screenHeight = 480;
        manager->aspect = 640.0f / 480.0f;
    }
    static Ref<PE::Material> Shown(Ref<Occluder> occluder)
    {
        // Reads the shared materials, so the result is the very object that was assigned and can
        // be compared by pointer.
        return (*(*occluder->parts)[0]->renderer->get_sharedMaterials())[0];
    }
};

TEST(OcclusionManager, OccludersInTheLineOfSightAndWithinRangeTurnSeeThroughOnTheCharactersMoves)
{
    Scene scene;
    scene.Started();
    EXPECT_EQ(scene.manager->seeThroughMaterials->get_Count(), 1) << "one material shared by three occluders";
    EXPECT_EQ(scene.manager->occluders->GetLength(), 3);

    // From here the manager follows this character, so the single frame below is enough to switch
    // the wall without a direct call to the manager.
    scene.manager->OnPlayerCharacterSet(nullptr, scene.body.character);
    // One step of the mover towards a point just ahead.
    Ref<M::NavMover> mover = scene.body.character->mover;
    mover->speed = 1;
    mover->set_Destination(V(0, 0, 0.5f));
    mover->SetState(1);
    RunFrames(1);
    EXPECT_TRUE(scene.wall->get_SeeThrough());
    EXPECT_EQ(Scene::Shown(scene.wall).Get(), scene.seeThrough.Get());
    EXPECT_FALSE(scene.farPivot->get_SeeThrough()) << "its pivot is beyond the range though its box blocks";
    EXPECT_FALSE(scene.aside->get_SeeThrough());
    EXPECT_EQ(Scene::Shown(scene.aside).Get(), scene.normal.Get());
    EXPECT_GE(refreshedHeard, 1);

    EXPECT_FALSE(scene.manager->IsVisibleFromCamera(V(0, 0, 0)));
    // The wall reaches from x -1.5 to 1.5, so a point at x -6 has a free view.
    EXPECT_TRUE(scene.manager->IsVisibleFromCamera(V(-6, 0, 0)));

    // Walking out from behind the wall makes it opaque again.
    scene.body.character->get_transform()->set_position(V(-6, 0, 0));
    // The position was written straight to the transform and not by the mover, so the move is
    // reported by hand.
    scene.manager->OnCharacterMoved(nullptr, V(-6, 0, 0));
    EXPECT_FALSE(scene.wall->get_SeeThrough());
    EXPECT_EQ(Scene::Shown(scene.wall).Get(), scene.normal.Get());

    // Towards the camera's position, the range measured to the anchors.
    scene.body.character->get_transform()->set_position(V(0.5f, 0, 0));
    // x 0.5 is still behind the wall, which ends at 1.5, and still beside the third occluder,
    // which begins at 2.5.
    scene.manager->RefreshTowardsCamera();
    EXPECT_TRUE(scene.wall->get_SeeThrough());
    EXPECT_FALSE(scene.aside->get_SeeThrough());
}

TEST(Occluder, SwitchingToTheCurrentStateTouchesNoMaterials)
{
    Scene scene;
    scene.Started();
    Ref<PE::Material> other = NewSeeThroughMaterial();
    Ref<PE::Renderer> renderer = (*scene.wall->parts)[0]->renderer;
    // The foreign material is a marker: an occluder that writes its materials would replace it, so
    // finding it afterwards proves that nothing was written.
    renderer->set_materials(MaterialsOf({other}));
    scene.wall->SetSeeThrough(false);
    EXPECT_EQ(Scene::Shown(scene.wall).Get(), other.Get());
    scene.wall->SetSeeThrough(true);
    EXPECT_EQ(Scene::Shown(scene.wall).Get(), scene.seeThrough.Get());
    // The marker goes on again because the real switch to see-through has just replaced it.
    renderer->set_materials(MaterialsOf({other}));
    scene.wall->SetSeeThrough(true);
    EXPECT_EQ(Scene::Shown(scene.wall).Get(), other.Get());
    EXPECT_EQ(scene.wall->get_Anchor().z, -2.0f) << "the box centre's x and z at the own height";
    // -12 for the pivot plus 9 for the box centre gives -3. The height stays at the object's own
    // 0, although the box centre lies at 1.
    EXPECT_EQ(scene.farPivot->get_Anchor().z, -3.0f);
    EXPECT_EQ(scene.farPivot->get_Anchor().y, 0.0f);
}

TEST(OcclusionManager, TheMaskCentresThePointAndIsSizedByTheZoom)
{
    Scene scene;
    scene.Started();
    const Vector3 looked = V(0, 0, 0);
    const Vector3 screen = scene.camera->WorldToScreenPoint(looked);
    struct Case
    {
        float zoom, d, e;
    };
    // d is the vertical scale and e the horizontal one, larger by the 4:3 aspect: 0.75 * 4 / 3 = 1
    // at zoom 0. Zoom 2 gives the same as zoom 1, so the scale stops growing there.
    for (const Case& c : {Case{0, 0.75f, 1.0f}, Case{1, 1.25f, 1.25f * 4 / 3}, Case{2, 1.25f, 1.25f * 4 / 3}})
    {
        scene.manager->zoom = c.zoom;
        scene.manager->UpdateMask(looked);
        const PE::Vector4 mask = MaskOf(scene.seeThrough);
        EXPECT_NEAR(mask.w, c.d, 1e-6f) << c.zoom;
        EXPECT_NEAR(mask.z, c.e, 1e-6f) << c.zoom;
        // The offset moves the point to the middle of the mask. At zoom 0, a point at screen x 320
        // gives 0.5 - 1 * 320 / 640 = 0, and one at x 160 gives 0.25.
        EXPECT_NEAR(mask.x, 0.5f - c.e * screen.x / 640, 1e-5f) << c.zoom;
        EXPECT_NEAR(mask.y, 0.5f - screen.y * c.d / 480, 1e-5f) << c.zoom;
        // The shader's uv * (z, w) + (x, y) at the point's own screen uv.
        EXPECT_NEAR(screen.x / 640 * mask.z + mask.x, 0.5f, 1e-5f);
    }
    // The zoom handler is given no position, so a character has to be set for it to centre the
    // mask on.
    scene.manager->OnPlayerCharacterSet(nullptr, scene.body.character);
    scene.manager->OnZoomChanged(nullptr, 0);
    // The last case left the scale at 1.25, so 0.75 shows that the zoom change itself wrote the
    // mask anew.
    EXPECT_NEAR(MaskOf(scene.seeThrough).w, 0.75f, 1e-6f);
}

TEST(OcclusionManager, TheMaskAndTheViewRayFollowTheAimPointNotTheFeet)
{
    Scene scene;
    scene.Started();
    scene.manager->OnPlayerCharacterSet(nullptr, scene.body.character);
    const Vector3 aim = scene.body.character->GetAimPoint();
    // If the aim point were level with the feet, the checks below could not tell the two apart.
    ASSERT_GT(aim.y, scene.body.character->get_Position().y);
    const Vector3 screen = scene.camera->WorldToScreenPoint(aim);
    // The scale is taken from the mask itself, so the check holds at any zoom. The screen point is
    // worked out once, as neither the character nor the camera moves in this test.
    auto expectCentredOnAim = [&](const char* after) {
        const PE::Vector4 mask = MaskOf(scene.seeThrough);
        EXPECT_NEAR(screen.x / 640 * mask.z + mask.x, 0.5f, 1e-5f) << after;
        EXPECT_NEAR(screen.y / 480 * mask.w + mask.y, 0.5f, 1e-5f) << after;
    };
    scene.manager->OnZoomChanged(nullptr, 0.5f);
    expectCentredOnAim("a zoom change");
    // Pushes the mask off centre first, so the call that follows has to centre it again for the
    // check to pass.
    scene.manager->UpdateMask(V(3, 0, 3));
    scene.manager->Refresh();
    expectCentredOnAim("a refresh");
    scene.manager->UpdateMask(V(3, 0, 3));
    scene.manager->RefreshTowardsCamera();
    expectCentredOnAim("the test towards the camera");

    // A low kerb just in front of the feet: the reversed view ray from the aim point passes over it.
    Ref<Occluder> kerb = scene.NewOccluder("Kerb", V(0, 0, -0.3f), V(0, 0.3f, 0));
    // The kerb is 0.6 high at z -0.3. The ray climbs as fast as it goes back, so from the feet it
    // would be 0.3 high there and hit, while from the aim point it starts higher by that point's
    // height and clears the top.
    kerb->GetComponent<PE::BoxCollider>()->set_size(V(3, 0.6f, 0.1f));
    // The manager gathered its occluders before the kerb was made, so the list is replaced by
    // hand.
    scene.manager->occluders = brenic::NewArrayOf<Ref<Occluder>>(2);
    (*scene.manager->occluders)[0] = scene.wall;
    (*scene.manager->occluders)[1] = kerb;
    scene.manager->RefreshAlongView();
    EXPECT_FALSE(kerb->get_SeeThrough());
    EXPECT_TRUE(scene.wall->get_SeeThrough()) << "the wall stands higher than the aim point's ray";
}
} // namespace GameOcclusionTests

using GameOcclusionTests::OcclusionLog;
// The Scene constructor looks the handler up by this name with one argument, so both places have
// to agree.
PLIMO_DESCRIBE(OcclusionLog, kGameUnitTestImage, "GameOcclusionTests", "OcclusionLog")
{
    d.Method("OnRefreshed", &OcclusionLog::OnRefreshed);
}
