/*
 * Checks that animation curves can find their binders once the player is up. One test starts the
 * player inside the test process, asks the cache for binders by kind, turns property names into
 * bindings, and drives a renderer switch through a bound curve; the other runs the sample as a
 * separate player and judges it by exit status and output. In the first, the order matters: log
 * capture, start-up, scene and frames, hand-made objects, shutdown, then the log search.
 */
#include "Classes/Tests/CaseInOwnProcess.h"
#include "Classes/Tests/PlayerInProcess.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/Animation/Binding/AnimationBindingCache.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"
#include "Runtime/PlayerLoop/Startup/PlayerStartup.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"

#include <gtest/gtest.h>

// The player's start-up installs the animation binding cache before the classes initialise, so the
// binders of skinned meshes, renderers, script components and trails land in its table.
namespace
{
TEST(PlayerAnimationBinding, StartUpRegistersTheBindersIntoTheCache)
{
    // A true answer ends the body here, before the player is started in this process.
    if (RunCaseInOwnProcess())
        return;
    // Capturing begins before start-up so that messages logged while binders register are searched
    // too.
    LogCapture log;
    StartPlayerInProcess(PLIMO_SAMPLE_BUNDLE);
    AnimationBindingCache* cache = GetAnimationBindingCache();
    // Fatal on null, because the checks below call through this pointer.
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(GetAnimationBindingRegistry(), cache);
    EXPECT_NE(GetIAnimation(), nullptr);
    // Blend shapes, material slots and properties, script switches, lights, the renderer's properties,
    // trails.
    for (int kind : {20, 21, 22, 24, 25, 26, 30})
        EXPECT_NE(cache->GetBinder(kind), nullptr) << kind;
    // A light's curve is named by the light's binding, by the hash of its path.
    GenericBinding intensity;
    cache->CreateGenericBinding("", Light::GetClassTypeRecord(), 0, "m_Intensity", false, intensity);
    EXPECT_EQ(intensity.customType, kLightBindingKind);
    EXPECT_EQ(intensity.attribute, 898800009u);
    PlatformLoadFirstScene();
    for (int frame = 0; frame < 3; ++frame)
        PlatformFrame();

    // A renderer's receive-shadows switch goes through its registered binding.
    GameObject* host = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    host->SetName("Host");
    Transform* transform = static_cast<Transform*>(AddComponent(*host, Transform::GetClassTypeRecord()));
    MeshRenderer* renderer =
        static_cast<MeshRenderer*>(AddComponent(*host, MeshRenderer::GetClassTypeRecord()));
    GenericBinding binding;
    // The empty path names the object the curve is bound from, so the Transform passed to
    // BindCurve must sit on the renderer's own game object.
    cache->CreateGenericBinding("", MeshRenderer::GetClassTypeRecord(), 0, "m_ReceiveShadows", false,
                                binding);
    EXPECT_EQ(binding.customType, 26);
    BoundCurve bound;
    ASSERT_EQ(cache->BindCurve(binding, *transform, bound), &BuiltinValueTypes::Bool);
    // Floats close to zero count as off: 0.0005 reads as false, not only an exact 0.
    SetBoundFloatValue(bound, 0.0005f);
    EXPECT_FALSE(renderer->GetReceiveShadows());
    // The sign does not matter: -0.5 switches the property on, and reading it back gives 1, not
    // the float that was written.
    SetBoundFloatValue(bound, -0.5f);
    EXPECT_TRUE(renderer->GetReceiveShadows());
    EXPECT_EQ(GetBoundFloatValue(bound), 1.0f);
    GenericBinding reference;
    // Same property with only the flag changed to true: the renderer's binder does not claim it,
    // and the kind stays 0 instead of 26.
    cache->CreateGenericBinding("", MeshRenderer::GetClassTypeRecord(), 0, "m_ReceiveShadows", true,
                                reference);
    EXPECT_EQ(reference.customType, 0);
    DestroyObjectImmediateChecked(host, true);
    PlayerShutdown();

    EXPECT_EQ(CountOccurrences(
                  [&]
                  {
                      // The newline after each message keeps the searched phrase from forming
                      // across two entries.
                      std::string all;
                      for (const LogCapture::Entry& entry : log.Entries())
                          all += entry.message + "\n";
                      return all;
                  }(),
                  "not registered"),
              0);
}

TEST(PlayerAnimationBinding, TheSampleRunsWithTheCacheInstalled)
{
    for (const fs::path& bundle : LooseAndPacked(PLIMO_SAMPLE_BUNDLE))
    {
        const PlayerRun run = RunPlayer(bundle, "-batchmode -frames 30");
        EXPECT_EQ(0, run.status) << bundle << "\n" << run.output;
        // Leaving off the first letter lets "rror" match both "Error" and "error".
        EXPECT_FALSE(MentionsAnyOf(run.output, {"rror", "binder", "not registered"})) << bundle << "\n"
                                                                                      << run.output;
    }
}
} // namespace
