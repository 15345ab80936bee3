/*
 * Builds lights and sky settings in a scene, runs frames of the runtime manager and looks at what
 * its worker then holds. Changes travel from the scene through Update to the update manager's
 * queue and on to the worker, so the fixture's accessors flush that queue before they read. Lights
 * are looked up by an identifier computed from their own values, and the sky by a fixed one. The
 * tests also compare the manager's own counts and hashes, which can differ from what the worker
 * was sent. The last two cover the shared falloff table and the scene's data folder.
 */
#include "Platform/Enlighten/EnlightenUpdateManager.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Inputs/GIEnvironmentInputs.h"
#include "Runtime/GI/Inputs/GILightInputs.h"
#include "Runtime/GI/Tests/GIRuntimeFixture.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Lighting/LightSets/ObjectLightSet.h"
#include "Runtime/Lighting/Lights/Light.h"
#include "Runtime/Lighting/Settings/GraphicsSettings.h"
#include "Runtime/Lighting/Settings/RenderSettings.h"
#include "Runtime/RenderLoops/Lighting/LightColorSpace.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Serialization/Scenes/RuntimeScene.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <cmath>
#include <cstring>
#include <vector>

// The realtime GI inputs over the data writer's GI example: the scene's lights and its sky, as the kit's
// worker holds them after the runtime manager's frames.

namespace
{
// Adds render settings, the light registry and game objects with lights to the runtime fixture,
// together with accessors for the worker's copies.
class GIInputsTest : public EnlightenRuntimeTest
{
protected:
    void SetUp() override
    {
        EnlightenRuntimeTest::SetUp();
        // The registry has to exist before a light is made, and TearDown cleans it up after the
        // last host is gone.
        InitializeLightRegistry();
        m_Render = static_cast<RenderSettings*>(
            Object::CreateObjectOfType(RenderSettings::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Render->ResetDefaults();
        // A flat grey sky is the known starting point: it needs no material, and its linear value
        // is the same over the whole cube.
        m_Render->m_AmbientMode = RenderSettings::kAmbientFlat;
        m_Render->m_AmbientSkyColor = ColorRGBA(0.5f, 0.5f, 0.5f, 1.0f);
        SetGameManager(kRenderSettings, m_Render);
    }
    void TearDown() override
    {
        // Cleared here as well, because a test may have installed a query that leads to the
        // manager destroyed below.
        LightFalloff::SetDefaultTableQuery(nullptr);
        // Hosts are kept by identifier and not by pointer, as a test may already have destroyed
        // one. The lookup then gives null and the host is skipped.
        for (int32_t id : m_Hosts)
            if (Object* host = Object::IDToPointer(id))
                DestroyObjectImmediateChecked(host, true);
        // The manager goes while the render settings are still registered, and those are taken out
        // of their slot before they are destroyed.
        m_Manager.reset();
        SetGameManager(kRenderSettings, nullptr);
        DestroyObjectImmediateChecked(m_Render, true);
        CleanupLightRegistry();
        EnlightenRuntimeTest::TearDown();
    }

    // Makes a game object with a Transform and a Light. The type and position are set before
    // Activate, and the rotation is left alone, so a light points along +z. TearDown destroys the
    // host.
    Light* MakeLight(int32_t type, const Vector3f& position)
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        AddComponent(*host, Transform::GetClassTypeRecord());
        Light* light = static_cast<Light*>(AddComponent(*host, Light::GetClassTypeRecord()));
        light->GetWritableLightData().m_Type = type;
        host->QueryComponent<Transform>()->SetLocalPosition(position);
        host->Activate();
        m_Hosts.push_back(host->GetInstanceID());
        return light;
    }
    // Waits until the queued commands are done, so a test does not read the worker while they are
    // still being applied. What the accessors below return belongs to the worker, so fetch it
    // again after an Update.
    Enlighten::CpuWorker& Worker()
    {
        m_Manager->GetUpdateManager()->FlushAndWait();
        return m_Manager->GetUpdateManager()->GetWorker();
    }
    const Enlighten::StoredLight* Sent(Light* light)
    {
        // The identifier comes from the light's present values. After a change this looks for the
        // new light, and finding the old one takes an identifier saved beforehand.
        const Hash128 id = ComputeLightIdentifierForGI(*light);
        return Worker().FindLight(Geo::GeoGuid::FromBytes(id.bytes));
    }
    const Enlighten::StoredEnvironment* Environment() { return Worker().FindEnvironment(Geo::GeoGuid{0, 8}); }

    RenderSettings* m_Render = nullptr;
    std::vector<int32_t> m_Hosts;
};

TEST_F(GIInputsTest, LightsReachTheKitInItsRecordsAndAgainOnlyWhenTheyChange)
{
    Light* point = MakeLight(kLightPoint, Vector3f(1, 2, 3));
    point->GetWritableLightData().m_Intensity = 2.0f;
    point->GetWritableLightData().m_Range = 5.0f;
    Light* spot = MakeLight(kLightSpot, Vector3f(0, 1, 0));
    spot->GetWritableLightData().m_SpotAngle = 90.0f;
    Light* sun = MakeLight(kLightDirectional, Vector3f(7, 7, 7));
    Light* area = MakeLight(kLightArea, Vector3f(0, 0, 0));
    Light* dark = MakeLight(kLightPoint, Vector3f(0, 0, 9));
    // Without bounce the light adds nothing to indirect lighting. It is made to show the
    // difference between being recorded by the manager and being sent to the worker.
    dark->GetWritableLightData().m_BounceIntensity = 0.0f;
    m_Manager->UpdateSceneGIData(kFolder);
    m_Manager->Update();

    // Point, spot and sun are sent. The manager's count has the dark light on top, which makes 4,
    // and the area light is in neither.
    EXPECT_EQ(3u, Worker().GetLightCount()) << "neither the area light nor one without bounce";
    EXPECT_EQ(4u, m_Manager->GetLightCount()) << "the one without bounce is recorded all the same";
    EXPECT_EQ(nullptr, Sent(area));

    const Enlighten::StoredLight* p = Sent(point);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(Enlighten::kLightPoint, p->type);
    EXPECT_EQ(1u, p->point.type);
    EXPECT_EQ(0, p->firstFlag);
    EXPECT_EQ(1, p->secondFlag);
    EXPECT_EQ(0u, p->firstWord);
    EXPECT_EQ(1u, p->secondWord);
    EXPECT_EQ((std::vector<float>{1, 2, 3, 1}), std::vector<float>(p->point.position, p->point.position + 4));
    // Gamma intensity: the channels go through the sRGB curve, alpha does not.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(4.5948f, p->point.colour[c], 1e-3f) << c;
    // An intensity of 2 reaches the colour channels as 4.5948, which is 2 to the power of 2.2,
    // while alpha carries the plain 2.
    EXPECT_EQ(2.0f, p->point.colour[3]);
    EXPECT_EQ(5.0f, p->point.range);
    // Compared by address: the record points at the manager's shared table and does not hold a
    // copy.
    EXPECT_EQ(&m_Manager->GetDefaultFalloffTable().GetKitTable(), p->point.falloff) << "no falloff of its own";

    const Enlighten::StoredLight* s = Sent(spot);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(0u, s->spot.type);
    // The scene's 90 degrees become half of pi in radians.
    EXPECT_NEAR(1.5707963f, s->spot.spotAngle, 1e-6f);
    // The tangent of half the inner angle is 0.71875, where that of half the outer angle is tan 45
    // = 1. The inner cone is therefore about 71.4 degrees wide.
    EXPECT_NEAR(2.0 * std::atan(0.71875), s->spot.innerConeAngle, 1e-6);
    EXPECT_EQ((std::vector<float>{0, 0, 1, 0}), std::vector<float>(s->spot.direction, s->spot.direction + 4));

    const Enlighten::StoredLight* d = Sent(sun);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(2u, d->directional.type);
    EXPECT_EQ(1, d->firstFlag);
    EXPECT_EQ(1, d->secondFlag);
    EXPECT_EQ(-1, d->directional.minusOne);

    // Nothing changed: nothing sent.
    const Hash128 before = m_Manager->GetLights().GetContentHash();
    // A second frame over the same scene must leave the hash of the recorded lights as it was.
    m_Manager->Update();
    EXPECT_EQ(before, m_Manager->GetLights().GetContentHash());

    // Bounce on gives another identifier, sent at the next frame.
    dark->GetWritableLightData().m_BounceIntensity = 1.0f;
    // The worker goes from 3 lights to 4 while the manager stays at 4, since it had the light on
    // record already.
    m_Manager->Update();
    EXPECT_EQ(4u, Worker().GetLightCount());
    EXPECT_NE(nullptr, Sent(dark));
    EXPECT_EQ(4u, m_Manager->GetLightCount());

    // A point light a hundredth further is another light; a sun moved without turning is the same one.
    const Hash128 oldPoint = ComputeLightIdentifierForGI(*point);
    const Hash128 oldSun = ComputeLightIdentifierForGI(*sun);
    // Position is part of a point light's identifier but not of a sun's. The point light is
    // therefore removed under its old identifier and added under the new one, which keeps the
    // total at 4.
    point->GetGameObject().QueryComponent<Transform>()->SetLocalPosition(Vector3f(1.01f, 2, 3));
    sun->GetGameObject().QueryComponent<Transform>()->SetLocalPosition(Vector3f(-3, 0, 4));
    m_Manager->Update();
    EXPECT_EQ(nullptr, Worker().FindLight(Geo::GeoGuid::FromBytes(oldPoint.bytes)));
    EXPECT_NE(nullptr, Sent(point));
    EXPECT_EQ(oldSun, ComputeLightIdentifierForGI(*sun));
    EXPECT_EQ(4u, Worker().GetLightCount());

    // Lights that leave the scene leave the kit.
    DestroyObjectImmediateChecked(&spot->GetGameObject(), true);
    // Zero intensity is stricter than zero bounce: such a light is not even recorded. With the
    // spot destroyed too, the sun and the formerly dark light are left, so both counts are 2.
    point->GetWritableLightData().m_Intensity = 0.0f;
    m_Manager->Update();
    EXPECT_EQ(2u, Worker().GetLightCount());
    EXPECT_EQ(2u, m_Manager->GetLightCount());
}

TEST_F(GIInputsTest, LinearIntensityBouncesTheFinalColour)
{
    // Under this setting the final colour is taken as linear already. It is multiplied by the
    // bounce intensity with no curve applied, alpha included: 0.25 * 2 = 0.5 and 0.75 * 2 = 1.5.
    InstallGraphicsSettings(0).m_LightsUseLinearIntensity = true;
    Light* point = MakeLight(kLightPoint, Vector3f(0, 0, 0));
    SharedLightData& data = point->GetWritableLightData();
    data.m_FinalColor = ColorRGBA(0.25f, 0.5f, 1.0f, 0.75f);
    data.m_BounceIntensity = 2.0f;
    const ColorRGBA colour = GetLightColorForGI(data);
    EXPECT_EQ(0.5f, colour.r);
    EXPECT_EQ(1.0f, colour.g);
    EXPECT_EQ(2.0f, colour.b);
    EXPECT_EQ(1.5f, colour.a);
}

TEST_F(GIInputsTest, TheSkyReachesTheKitAsALinearCubeWhileEnvironmentLightingIsRealtime)
{
    m_Manager->UpdateSceneGIData(kFolder);
    m_Manager->Update();
    const Enlighten::StoredEnvironment* flat = Environment();
    ASSERT_NE(nullptr, flat);
    ASSERT_EQ(8u, flat->resolution);
    // Six faces of 8 x 8 texels with four floats each. The grey of 0.5 is 0.2140411 after the
    // conversion from gamma to linear, and alpha stays 1.
    for (int i = 0; i < 8 * 8 * 6; ++i)
    {
        ASSERT_NEAR(0.2140411f, flat->values[i * 4 + 0], 1e-6f) << i;
        ASSERT_NEAR(0.2140411f, flat->values[i * 4 + 2], 1e-6f) << i;
        ASSERT_EQ(1.0f, flat->values[i * 4 + 3]) << i;
    }
    const Hash128 flatHash = m_Manager->GetEnvironmentHash();
    EXPECT_TRUE(flatHash.IsValid());

    // The intensity takes no part in a flat sky; mode 4 and mode 0 without a skybox give the same cube.
    m_Render->m_AmbientIntensity = 3.0f;
    m_Manager->Update();
    EXPECT_EQ(flatHash, m_Manager->GetEnvironmentHash());
    // The values in the cube do not change, but the hash does, because the mode takes part in it.
    // Equal cubes therefore need not have equal hashes.
    for (int32_t mode : {RenderSettings::kAmbientCustom, RenderSettings::kAmbientSkybox})
    {
        m_Render->m_AmbientMode = mode;
        m_Manager->Update();
        EXPECT_NE(flatHash, m_Manager->GetEnvironmentHash()) << mode;
        ASSERT_NE(nullptr, Environment());
        EXPECT_NEAR(0.2140411f, Environment()->values[100 * 4 + 1], 1e-6f) << mode;
    }

    // Three colours: equator on the sides, sky above, ground below.
    m_Render->m_AmbientMode = RenderSettings::kAmbientTrilight;
    // The three colours differ, so a face filled from the wrong one shows up at once.
    m_Render->m_AmbientEquatorColor = ColorRGBA(0.5f, 0.5f, 0.5f, 1.0f);
    m_Render->m_AmbientSkyColor = ColorRGBA(1.0f, 0.0f, 0.0f, 1.0f);
    m_Render->m_AmbientGroundColor = ColorRGBA(0.0f, 0.0f, 1.0f, 1.0f);
    m_Manager->Update();
    const float* cube = Environment()->values;
    // Steps over whole faces of 64 texels and then 9 more, which is column 1 of row 1. The pointer
    // it reads through was fetched after the Update above, and it is used before the next one.
    const auto texel = [cube](int face, int channel) { return cube[(face * 64 + 9) * 4 + channel]; };
    // In this mode the colours pass through 8 bits: 0.5 becomes 128 / 255, about 0.502, and is
    // converted after that. The exact 0.5 of the flat sky would miss the tolerance.
    EXPECT_NEAR(GammaToLinearSpace(128.0f / 255.0f), texel(0, 0), 1e-6f);
    EXPECT_NEAR(GammaToLinearSpace(128.0f / 255.0f), texel(5, 1), 1e-6f);
    // Face 2 shows the sky's red with no blue, and face 3 the ground's blue. Values of 0 and 1
    // survive the conversion exactly, so they are compared without a tolerance.
    EXPECT_EQ(1.0f, texel(2, 0));
    EXPECT_EQ(0.0f, texel(2, 2));
    EXPECT_EQ(1.0f, texel(3, 2));

    // Baked environment lighting with baked lightmaps on: the kit has no sky.
    m_Settings->m_GISettings.m_EnvironmentLightingMode = 1;
    // Losing the sky clears both sides: the worker drops its cube, and the manager's hash returns
    // to the default value.
    m_Manager->Update();
    EXPECT_EQ(nullptr, Environment());
    EXPECT_EQ(Hash128(), m_Manager->GetEnvironmentHash());
    // The lighting mode is still 1 here. It counts as baked only together with baked lightmaps, so
    // turning those off is enough to bring the sky back.
    m_Settings->m_GISettings.m_EnableBakedLightmaps = false;
    m_Manager->Update();
    EXPECT_NE(nullptr, Environment()) << "realtime again without baked lightmaps";
}

TEST_F(GIInputsTest, ABlackSkyStillHasAHashOfItsMode)
{
    // Black is a real sky and not a missing one, so its hash must be valid and must still tell the
    // modes apart.
    m_Render->m_AmbientSkyColor = ColorRGBA(0, 0, 0, 1);
    m_Manager->UpdateSceneGIData(kFolder);
    m_Manager->Update();
    const Hash128 flat = m_Manager->GetEnvironmentHash();
    EXPECT_TRUE(flat.IsValid());
    m_Render->m_AmbientMode = RenderSettings::kAmbientCustom;
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->GetEnvironmentHash().IsValid());
    EXPECT_NE(flat, m_Manager->GetEnvironmentHash());
}

TEST_F(GIInputsTest, ASkyboxSkyHashesItsMaterialsValuesIntensityAndSunButNotItsTextures)
{
    Shader* shader = Shader::CreateFromCode("Test/Sky");
    Material* sky = Material::CreateMaterial(shader, 0);
    Texture2D* first = static_cast<Texture2D*>(Object::CreateObjectOfType(Texture2D::GetClassTypeRecord(), 0, kMemBaseObject));
    Texture2D* second = static_cast<Texture2D*>(Object::CreateObjectOfType(Texture2D::GetClassTypeRecord(), 0, kMemBaseObject));
    const int32_t tex = FastPropertyName::IDFromString("_Tex");
    // As a loaded material holds it: a saved texture slot.
    sky->GetSavedProperties().GetOrCreateTexEnv(tex);
    sky->SetTexture(tex, first);
    m_Render->m_AmbientMode = RenderSettings::kAmbientSkybox;
    m_Render->m_SkyboxMaterial = sky;
    // Reads the current render settings directly, so no frame of the manager is needed to compare
    // hashes.
    const Hash128 base = ComputeEnvironmentHash();
    // The environment hash covers more than the material, so it must not simply equal the
    // material's own hash.
    EXPECT_NE(base, ComputeMaterialHashForGI(sky));

    sky->SetTexture(tex, second);
    EXPECT_EQ(base, ComputeEnvironmentHash()) << "another texture, same scale and offset";
    // The tiling is a value of the material and counts, unlike the identity of the texture in the
    // slot.
    sky->SetTextureScaleAndOffset(tex, Vector2f(2, 1), Vector2f(0, 0));
    const Hash128 scaled = ComputeEnvironmentHash();
    EXPECT_NE(base, scaled);
    m_Render->m_AmbientIntensity = 2.0f;
    EXPECT_NE(scaled, ComputeEnvironmentHash()) << "the skybox's faces are scaled by the intensity";

    // Without render textures to draw it in, the kit is told there is no sky.
    m_Manager->UpdateSceneGIData(kFolder);
    // The hash describes the scene's settings, not what was delivered, so it is valid here
    // although the worker holds no cube.
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->GetEnvironmentHash().IsValid());
    EXPECT_EQ(nullptr, Environment());

    // The settings let go of the material before it is destroyed, as they live on until TearDown.
    m_Render->m_SkyboxMaterial = nullptr;
    Object::DestroyAndFree(sky);
    Object::DestroyAndFree(shader);
    Object::DestroyAndFree(first);
    Object::DestroyAndFree(second);
}

// The manager normally sends changes alone, so a new kit would stay empty if the manager kept
// trusting its record of what was sent. Each case provokes a new kit in another way and expects
// the full set again.
TEST_F(GIInputsTest, ARecreatedKitGetsEveryLightAndTheSkyAgain)
{
    struct Case
    {
        const char* name;
        bool tierShare; // else the lightmaps mode changes
    };
    for (const Case& c : {Case{"tier share", true}, Case{"lightmaps mode", false}})
    {
        SCOPED_TRACE(c.name);
        // One processor always gets one worker thread.
        if (c.tierShare && GetProcessorCount() < 2)
            continue;
        InstallGraphicsSettings(0);
        // Starts at mode 1 so that the later switch to 0 is a real change.
        m_Settings->SetLightmapsMode(1);
        // Built after the settings above so that it starts from them. The new manager is
        // constructed before reset destroys the old one.
        m_Manager.reset(new EnlightenRuntimeManager());
        Light* point = MakeLight(kLightPoint, Vector3f(1, 0, 0));
        m_Manager->UpdateSceneGIData(kFolder);
        m_Manager->Update();
        ASSERT_NE(nullptr, Sent(point));
        ASSERT_NE(nullptr, Environment());
        // Taken from the kit behind the manager's back: only a new kit gets them again.
        m_Manager->GetUpdateManager()->RemoveLight(Geo::GeoGuid::FromBytes(ComputeLightIdentifierForGI(*point).bytes));
        // Uses the same fixed identifier that Environment() looks up. The manager still believes
        // that both the light and the sky were delivered.
        m_Manager->GetUpdateManager()->RemoveEnvironment(Geo::GeoGuid{0, 8});

        if (c.tierShare)
            SetGIShare(100);
        else
            m_Settings->SetLightmapsMode(0);
        // One frame has to notice the change, make the new kit and fill it.
        m_Manager->Update();
        EXPECT_NE(nullptr, Sent(point));
        // A light from an earlier case lives until TearDown, with the same type, place and values,
        // and the count is still 1: lights with equal data share one identifier.
        EXPECT_EQ(1u, Worker().GetLightCount());
        EXPECT_NE(nullptr, Environment());
    }
}

TEST_F(GIInputsTest, TheDefaultFalloffTableHoldsTheEngineAttenuationAndOutlivesTheManager)
{
    // Held by reference past the manager's end, which works because a light takes its own
    // reference to the table further down.
    LightFalloff::Table& table = m_Manager->GetDefaultFalloffTable();
    EXPECT_EQ(&table, &m_Manager->GetDefaultFalloffTable()) << "made once";
    const FalloffKitTable& kit = table.GetKitTable();
    EXPECT_EQ(0u, kit.header);
    EXPECT_EQ(1.0f, kit.scale);
    // The table has to start on a 16-byte boundary.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(&kit) % 16);
    // Distances of the samples at index 0 and index 12. The index rises as the distance falls, and
    // the attenuation function takes the squared distance.
    const float first = 0.68138516f, last = 0.071428575f;
    EXPECT_EQ(LightAttenuationForTexture(first * first), kit.samples[0]);
    EXPECT_EQ(LightAttenuationForTexture(last * last), kit.samples[12]);
    EXPECT_GT(kit.samples[12], kit.samples[0]) << "nearer samples are brighter";

    // Lights without a description of their own take it while the runtime is there.
    static EnlightenRuntimeManager* s_Runtime;
    // Static, because the query is a lambda without captures and can reach the manager in no other
    // way.
    s_Runtime = m_Manager.get();
    LightFalloff::SetDefaultTableQuery([]() -> LightFalloff::Table* { return &s_Runtime->GetDefaultFalloffTable(); });
    Light* light = MakeLight(kLightPoint, Vector3f(0, 0, 0));
    // Reset runs with the query installed, so the light picks up the manager's table as its
    // default.
    light->GetWritableLightData().Reset();
    EXPECT_EQ(&table, light->GetLightData().m_Falloff.GetTable());
    // One reference is the manager's and one the light's.
    EXPECT_EQ(2, table.GetRefCount());
    // The query follows s_Runtime, so it has to be gone before the manager is: a later call would
    // read a destroyed object.
    LightFalloff::SetDefaultTableQuery(nullptr);
    m_Manager.reset();
    EXPECT_EQ(1, table.GetRefCount()) << "the light keeps it";
    // The samples are read again through the light, which shows that the table itself survived and
    // not just its count.
    EXPECT_EQ(LightAttenuationForTexture(first * first), light->GetLightData().m_Falloff.GetTable()->GetKitTable().samples[0]);
}

// The folder is the scene's directory, then GI, then the file name without its extension:
// Levels/Town.scene gives Levels/GI/Town.
TEST_F(GIInputsTest, TheGIDataFolderComesFromTheBuildListOrTheScenesOwnPath)
{
    auto* build = static_cast<BuildSettings*>(
        Object::CreateObjectOfType(BuildSettings::GetClassTypeRecord(), 0, kMemBaseObject));
    build->scenes.push_back(core::string("Assets/Harbour.scene"));
    SetGameManager(kBuildSettings, build);
    struct Case
    {
        int32_t buildIndex;
        const char* folder;
    };
    // The list holds one scene, so index 0 takes the path from the build list in place of the
    // scene's own. Index -1 and index 3, which is past the end, fall back to the scene's path.
    const Case cases[] = {{-1, "Levels/GI/Town"}, {0, "Assets/GI/Harbour"}, {3, "Levels/GI/Town"}};
    for (const Case& c : cases)
    {
        RuntimeScene* scene =
            RuntimeScene::Create(kMemSceneManager, core::string("Levels/Town.scene"), core::string(), kZeroGUID, c.buildIndex);
        EXPECT_EQ(core::string(c.folder), GetSceneGIDataFolder(*scene)) << c.buildIndex;
        scene->Release();
    }
    // The slot is emptied before the object is destroyed, so the manager table does not keep a
    // dangling pointer.
    SetGameManager(kBuildSettings, nullptr);
    DestroyObjectImmediateChecked(build, true);
}
} // namespace
