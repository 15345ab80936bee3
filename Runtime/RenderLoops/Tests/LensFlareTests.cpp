// Lens flares: how their visibility fades per camera, what the occlusion ray asks, and the quads of their
// elements drawn one run per texture on the recording device.
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/RenderLoops/Culling/CullResults.h"
#include "Runtime/RenderLoops/Effects/EffectGeometry.h"
#include "Runtime/RenderLoops/Effects/Flare.h"
#include "Runtime/RenderLoops/Effects/FlareLayer.h"
#include "Runtime/RenderLoops/Effects/LensFlareRegistry.h"
#include "Runtime/RenderLoops/Tests/CameraRenderingTestScene.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <cmath>
#include <vector>

namespace
{
// Filled by SetUp, because the shader's instance id is known only once the shader has been
// created.
BuiltinShaderSettings s_FlareSetting;
float s_FlareDeltaTime = 0.1f;

// The services take plain function pointers, which cannot carry state, so the answers come from
// statics. Other shader indices get an empty setting.
BuiltinShaderSettings FlareShaders(int32_t index)
{
    return index == kBuiltinShaderLensFlare ? s_FlareSetting : BuiltinShaderSettings{0, 0};
}

float FlareDeltaTime()
{
    return s_FlareDeltaTime;
}

// Zero means no fog. A test raises it between two renders, and SetUp puts it back.
float s_FogDensity = 0.0f;
float FogDensity()
{
    return s_FogDensity;
}

// Answers every ray with a hit when blocked is set, and keeps the last ray asked.
class RecordingRaycast final : public IRaycast
{
public:
    // The hit is left unwritten even when the answer is true, so this suits callers that only need
    // to know whether something is in the way.
    bool RaycastClosest(const Ray& r, float maxDistance, uint32_t layerMask, int32_t, Hit&) override
    {
        ray = r;
        distance = maxDistance;
        mask = layerMask;
        ++calls;
        return blocked;
    }
    void RaycastAll(const Ray&, float, uint32_t, int32_t, dynamic_array<Hit>&) override {}
    Object* GetHitGameObject(const Hit&) override { return nullptr; }

    bool blocked = false;
    Ray ray{};
    float distance = 0.0f;
    uint32_t mask = 0;
    int calls = 0;
};

// Sets up a scene with one camera, a shader for the flares and three one-element assets. The
// member registry serves the tests that step visibility directly, while RenderFlares works on the
// one from GetLensFlareRegistry, so drawing tests have to fill that one and add the camera to it
// themselves.
class LensFlares : public CameraRenderingScene
{
protected:
    // The job queue is made once for the suite and shared by its tests, so a test must not destroy
    // it.
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }
    void SetUp() override
    {
        // The base scene comes first, since the camera and the device used below belong to it.
        CameraRenderingScene::SetUp();
        ShaderLab::SubShader* subShader = shaderlabtest::MakeSubShader({shaderlabtest::MakePass()});
        m_Runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
        m_Runtime->AddSubShader(subShader);
        m_Shader = Shader::CreateFromCode("Test/Flare");
        m_Shader->SetShaderLabShader(m_Runtime);
        // Runs last in the chain: the pass is in its subshader, the subshader in the runtime
        // shader, and the runtime shader is attached to m_Shader.
        m_Runtime->PostLoad(m_Shader);
        s_FlareSetting = BuiltinShaderSettings{1, m_Shader->GetInstanceID()};
        LightingServices lighting;
        lighting.builtinShaderSettings = &FlareShaders;
        lighting.fogDensity = &FogDensity;
        s_FogDensity = 0.0f;
        SetLightingServices(lighting);
        CullingTimeSource time;
        time.deltaTime = &FlareDeltaTime;
        // Read before the test's source is installed. In the other order TearDown would restore
        // the test's own clock.
        m_SavedTime = GetCullingTimeSource();
        SetCullingTimeSource(time);
        s_FlareDeltaTime = 0.1f;
        // Orthographic, two units high and four wide, looking down +z from z = -10.
        camera = AddCamera("Main");
        GetCameraRenderList().SetCurrentCamera(camera);
        flares.AddCamera(camera);
        for (Texture2D*& texture : textures)
        {
            texture = Texture2D::CreateFromCode();
            // Width and height differ, so half a texel is 0.5/64 across and 0.5/32 down, and
            // swapping the axes would show in the texture coordinates.
            texture->InitTexture(64, 32, kTexFormatRGBA32, 0);
        }
        // Assets 0 and 1 are separate objects with the same texture, which lets a test tell
        // grouping by texture from grouping by asset.
        asset[0].texture = asset[1].texture = textures[0];
        asset[2].texture = textures[1];
        for (FlareAsset& a : asset)
        {
            FlareElement element;
            element.imageIndex = 3;
            a.elements.push_back(element);
        }
    }
    void TearDown() override
    {
        // This registry outlives the test, and its entries may point at the fixture's assets and
        // camera, so it is emptied while those still exist.
        GetLensFlareRegistry().Clear();
        // The ray caster of a test is a local variable, so the global pointer to it must not be
        // kept for the next test.
        SetIRaycast(nullptr);
        SetCullingTimeSource(m_SavedTime);
        for (Texture2D* texture : textures)
            DestroyObjectImmediateChecked(texture, true);
        // Detached first, so that the shader object no longer refers to the runtime shader when
        // that is deleted below.
        m_Shader->SetShaderLabShader(nullptr);
        PLIMO_DELETE(m_Runtime, kMemShader);
        Object::DestroyAndFree(m_Shader);
        CameraRenderingScene::TearDown();
    }

    // The last number is the fade speed: 3.0 over a step of 0.1 raises visibility by 0.3. The 6 is
    // the mask of layers that do not block the ray. Without an asset the entry is enough for
    // visibility tests but has nothing to draw.
    int32_t Add(LensFlareRegistry& registry, const Vector3f& at, const FlareAsset* flareAsset = nullptr)
    {
        const int32_t handle = registry.AddFlare();
        registry.UpdateFlare(handle, 0, nullptr, false, ColorRGBA(1, 1, 1, 1), 1, 6, 1.0f, 3.0f);
        registry.SetFlareAsset(handle, flareAsset);
        // The position is written after UpdateFlare, so it is the one that counts.
        Move(registry, handle, at);
        return handle;
    }
    static void Move(LensFlareRegistry& registry, int32_t handle, const Vector3f& at)
    {
        // Find hands out a const entry, and the cast allows writing just the position without
        // going through UpdateFlare. The handle has to be a live one, since the result is not
        // checked.
        const_cast<FlareEntry*>(registry.Find(handle))->position = at;
    }
    // One step of 0.1 on the fixture's registry. The handle doubles as the index into the camera's
    // visibility array, and the camera needs an entry there or the array is null.
    float Step(int32_t handle)
    {
        flares.UpdateFlareVisibility(*camera, 0.1f);
        return flares.GetVisibilities(camera)[handle];
    }

    LensFlareRegistry flares;
    Camera* camera = nullptr;
    Texture2D* textures[2] = {};
    FlareAsset asset[3];

private:
    Shader* m_Shader = nullptr;
    ShaderLab::RuntimeShader* m_Runtime = nullptr;
    CullingTimeSource m_SavedTime;
};
} // namespace

TEST_F(LensFlares, VisibilityFadesInAndOutAtHalfSpeed)
{
    const int32_t flare = Add(flares, Vector3f(0, 0, 0));
    // Rises by 3.0 x 0.1 = 0.3 a step. The fourth would reach 1.2 and is held at 1.
    for (float expected : {0.3f, 0.6f, 0.9f, 1.0f})
        EXPECT_NEAR(Step(flare), expected, 1e-6f);
    Move(flares, flare, Vector3f(100, 0, 0));
    // Off screen it falls by half the step, 0.15, so full visibility goes to 0.85 and then 0.7.
    EXPECT_NEAR(Step(flare), 0.85f, 1e-6f);
    EXPECT_NEAR(Step(flare), 0.7f, 1e-6f);

    // A freed slot comes back hidden for every camera.
    flares.RemoveFlare(flare);
    // The slot was at 0.7 when freed and the same handle is given out again, so a value left
    // behind would make the new flare appear at once.
    EXPECT_EQ(flares.AddFlare(), flare);
    EXPECT_EQ(flares.GetVisibilities(camera)[flare], 0.0f);
}

TEST_F(LensFlares, FlaresOnTheViewportEdgeOrPastTheFarPlaneAreHidden)
{
    struct
    {
        const char* what;
        Vector3f at;
        float after;
    } cases[] = {
        {"x = 0", Vector3f(-2, 0, 0), 0.85f},
        {"x = 1", Vector3f(2, 0, 0), 0.85f},
        {"y = 1", Vector3f(0, 1, 0), 0.85f},
        {"beyond the far plane", Vector3f(0, 0, 45), 0.85f},
        {"just inside", Vector3f(1.9f, 0.9f, 39), 1.0f},
    };
    for (const auto& c : cases)
    {
        // A fresh registry per case, so that no case starts from the visibility another one left.
        LensFlareRegistry registry;
        registry.AddCamera(camera);
        const int32_t flare = Add(registry, Vector3f(0, 0, 0));
        // Four steps bring the flare to full visibility. One more then leaves 1.0 if it is shown
        // and 0.85 if it is hidden.
        for (int i = 0; i < 4; ++i)
            registry.UpdateFlareVisibility(*camera, 0.1f);
        Move(registry, flare, c.at);
        registry.UpdateFlareVisibility(*camera, 0.1f);
        EXPECT_NEAR(registry.GetVisibilities(camera)[flare], c.after, 1e-6f) << c.what;
        registry.Clear();
    }
    // A camera without an entry changes nothing.
    Camera* other = AddCamera("Other");
    flares.UpdateFlareVisibility(*other, 0.1f);
    // Updating does not add the camera by itself; that takes AddCamera.
    EXPECT_EQ(flares.GetVisibilities(other), nullptr);
}

TEST_F(LensFlares, TheOcclusionRayRunsFromTheCameraToTheFlare)
{
    const int32_t flare = Add(flares, Vector3f(0, 0, 2));
    EXPECT_NEAR(Step(flare), 0.3f, 1e-6f) << "without a ray-cast interface every flare on screen shows";

    RecordingRaycast raycast;
    SetIRaycast(&raycast);
    EXPECT_NEAR(Step(flare), 0.6f, 1e-6f);
    EXPECT_EQ(raycast.calls, 1);
    // From z = -10 to z = 2 is 12 units. The ray ends at the flare, so things behind it cannot
    // hide it.
    EXPECT_FLOAT_EQ(raycast.distance, 12.0f);
    EXPECT_FLOAT_EQ(raycast.ray.direction.z, 1.0f);
    EXPECT_FLOAT_EQ(raycast.ray.origin.z, -10.0f);
    // The flare was added with 6, binary 110, and the ray gets the complement.
    EXPECT_EQ(raycast.mask, ~6u) << "layers 1 and 2 never block";
    raycast.blocked = true;
    // A blocked flare fades like one off screen: 0.6 - 0.15 = 0.45.
    EXPECT_NEAR(Step(flare), 0.45f, 1e-6f);
}

TEST(LensFlareLayouts, ImageRectanglesFollowTheLayout)
{
    struct
    {
        int layout, image;
        // Low u, low v, high u, high v. Layout 5 is a grid of four by four: image 6 is column 2 of
        // row 1, so u runs from 0.5 to 0.75 and v from 0.25 to 0.5.
        float rect[4];
    } cases[] = {
        {0, 0, {0, 0, 1, 0.5f}},      {0, 3, {0, 0.75f, 0.5f, 1}},        {0, 4, {0.5f, 0.75f, 1, 1}},
        {1, 2, {0, 0.75f, 0.5f, 1}},  {1, 10, {0.75f, 0.875f, 1, 1}},     {2, 0, {0, 0, 1, 1}},
        {3, 3, {0.5f, 0.5f, 1, 1}},   {5, 6, {0.5f, 0.25f, 0.75f, 0.5f}},
    };
    for (const auto& c : cases)
    {
        float rect[4];
        GetFlareImageRect(c.layout, c.image, rect);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(rect[i], c.rect[i]) << "layout " << c.layout << " image " << c.image << " " << i;
    }
}

// An element's quad lies in the view plane around its centre; for a stereo camera it is placed in the
// world facing the camera, upright with the camera's up axis, or with the world's when it rotates.
TEST(LensFlareQuads, WorldSpaceQuadsFaceTheCameraFromTheCentre)
{
    // Compares by component with a small tolerance, as the corners come out of rotations. The
    // label tells which group of corners failed.
    auto near = [](const Vector3f& got, const Vector3f& want, const char* what)
    {
        EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
        EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
    };
    Matrix4x4f unused;
    unused.SetIdentity();
    Vector3f corners[4];
    // The two sizes form one offset that is turned by quarter turns around the centre. With (0.5,
    // 0.25), corner 2 is centre + (0.5, 0.25), corner 3 is centre + (-0.25, 0.5), and corners 0
    // and 1 lie opposite them.
    GetFlareQuadCorners(unused, false, false, Vector3f(1, 2, -5), 0.5f, 0.25f, corners);
    const Vector3f inView[4] = {Vector3f(0.5f, 1.75f, -5), Vector3f(1.25f, 1.5f, -5), Vector3f(1.5f, 2.25f, -5),
                                Vector3f(0.75f, 2.5f, -5)};
    for (int i = 0; i < 4; ++i)
        near(corners[i], inView[i], "view space");

    // On the view axis of a turned camera the world quad is the view quad carried out by the camera.
    Matrix4x4f cameraToWorld;
    // A quarter turn around y together with a translation, so that leaving out either part would
    // move the corners.
    cameraToWorld.SetTR(Vector3f(10, 1, 0), Quaternionf(0, 0.7071068f, 0, 0.7071068f));
    // The view-space corners are computed first and carried to the world by hand, which gives the
    // expected values for the world-space call.
    GetFlareQuadCorners(cameraToWorld, false, false, Vector3f(0, 0, -5), 0.5f, 0.25f, corners);
    Vector3f carried[4];
    for (int i = 0; i < 4; ++i)
        carried[i] = cameraToWorld.MultiplyPoint3(corners[i]);
    GetFlareQuadCorners(cameraToWorld, true, false, Vector3f(0, 0, -5), 0.5f, 0.25f, corners);
    for (int i = 0; i < 4; ++i)
        near(corners[i], carried[i], "world space on the axis");

    // A camera rolled a quarter turn: its own up axis turns the quad, the world's keeps a rotating one upright.
    cameraToWorld.SetTR(Vector3f(0, 0, 0), Quaternionf(0, 0, 0.7071068f, 0.7071068f));
    // The roll turns the offset (0.5, 0.25) into (-0.25, 0.5).
    GetFlareQuadCorners(cameraToWorld, true, false, Vector3f(0, 0, -5), 0.5f, 0.25f, corners);
    near(corners[2], Vector3f(-0.25f, 0.5f, -5), "rolled with the camera");
    // The second flag takes the world's up axis instead, so the roll has no effect and the offset
    // stays (0.5, 0.25).
    GetFlareQuadCorners(cameraToWorld, true, true, Vector3f(0, 0, -5), 0.5f, 0.25f, corners);
    near(corners[2], Vector3f(0.5f, 0.25f, -5), "upright with the world");

    // Off the axis the quad turns to face the camera.
    cameraToWorld.SetIdentity();
    GetFlareQuadCorners(cameraToWorld, true, false, Vector3f(3, 0, -4), 0.5f, 0.5f, corners);
    // The camera is at the origin, so this direction is (-0.6, 0, 0.8). A corner in the plane
    // facing the camera has no part along it, hence the zero dot products.
    const Vector3f toCamera = Normalize(Vector3f(-3, 0, 4));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(Dot(corners[i] - Vector3f(3, 0, -4), toCamera), 0.0f, 1e-5f) << "corner " << i;
}

TEST_F(LensFlares, EachRunOfOneTextureIsOneDraw)
{
    LensFlareRegistry& registry = GetLensFlareRegistry();
    registry.AddCamera(camera);
    // Same, same, other texture: two draws.
    Add(registry, Vector3f(0.5f, 0.5f, 0), &asset[0]);
    // A different asset from the first flare's but the same texture, so the two still share a
    // draw.
    Add(registry, Vector3f(-0.5f, 0, 0), &asset[1]);
    Add(registry, Vector3f(0, -0.5f, 0), &asset[2]);
    RenderFlares(camera->GetWorldToCameraMatrix(), *GetDefaultPassContext());
    std::vector<RecordingDynamicVBO::Draw> draws = device->Vbo().Draws();
    ASSERT_EQ(draws.size(), 2u);
    // A quad takes 4 vertices and 6 indices, so the two flares of the first run give 8 and 12.
    EXPECT_EQ(draws[0].ranges[0].vertexCount, 8u);
    EXPECT_EQ(draws[0].ranges[0].indexCount, 12u);
    // The second draw goes on in the same index data: 12 indices of 2 bytes come before it.
    EXPECT_EQ(draws[1].ranges[0].firstIndexByte, 24u);
    EXPECT_EQ(draws[1].ranges[0].indexCount, 6u);

    // Layout 0 image 3 with half-texel insets, v flipped; the first flare at full visibility 0.3.
    const std::vector<EffectVertex> vertices = device->Vbo().Vertices<EffectVertex>(draws[0].chunkId);
    // The chunk holds the quads of both draws, 3 x 4 vertices, not only the 8 of the first.
    ASSERT_EQ(vertices.size(), 12u);
    EXPECT_FLOAT_EQ(vertices[0].uv[0], 0.5f - 0.5f / 64);
    // The lower edge of the image, 0.75 plus half a texel of 1/64, is 0.765625 and becomes
    // 0.234375 when flipped.
    EXPECT_FLOAT_EQ(vertices[0].uv[1], 1.0f - (0.75f + 0.5f / 32));
    EXPECT_FLOAT_EQ(vertices[1].uv[0], 0.0f + 0.5f / 64);
    EXPECT_FLOAT_EQ(vertices[2].uv[1], 1.0f - (1.0f - 0.5f / 32));
    // Drawn in view space: the element sits on the flare's view position.
    const Vector3f centre((vertices[0].position.x + vertices[2].position.x) / 2,
                          (vertices[0].position.y + vertices[2].position.y) / 2, vertices[0].position.z);
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    // View space looks down -z, so a flare 10 units in front of the camera has z = -10.
    EXPECT_NEAR(centre.z, -10.0f, 1e-5f);
    EXPECT_LT(vertices[0].color.r, 255) << "faded in by its visibility";

    // Alternating textures cost a draw each.
    registry.SetFlareAsset(1, &asset[2]);
    registry.SetFlareAsset(2, &asset[0]);
    // The recorder keeps earlier draws, so the new ones are counted as a difference.
    const size_t before = device->Vbo().Draws().size();
    RenderFlares(camera->GetWorldToCameraMatrix(), *GetDefaultPassContext());
    EXPECT_EQ(device->Vbo().Draws().size() - before, 3u);
}

TEST_F(LensFlares, AFlareDrawsWithTheAssetItsReferenceNamesAndFogDimsIt)
{
    LensFlareRegistry& registry = GetLensFlareRegistry();
    registry.AddCamera(camera);
    Flare* flare = static_cast<Flare*>(Object::CreateObjectOfType(Flare::GetClassTypeRecord(), 0, kMemRenderer));
    flare->GetData().elements.push_back(FlareElement());
    const int32_t handle = Add(registry, Vector3f(0.5f, 0.5f, 0));
    // Here the asset is named by instance id instead of by pointer. The speed of 30 over 0.1 gives
    // 3, held at 1, so the flare has full brightness in its first frame and the colour checks need
    // no fading.
    registry.UpdateFlare(handle, flare->GetInstanceID(), nullptr, false, ColorRGBA(1, 1, 1, 1), 1, 6, 1.0f, 30.0f);
    // Set again after UpdateFlare, so that the distance used for the fog below is known.
    Move(registry, handle, Vector3f(0.5f, 0.5f, 0));

    // Without a texture the asset has nothing to draw with.
    RenderFlares(camera->GetWorldToCameraMatrix(), *GetDefaultPassContext());
    EXPECT_TRUE(device->Vbo().Draws().empty());

    // Setting the texture on the asset is enough; the registry entry is not touched again before
    // the next render.
    flare->SetTextureInstanceID(textures[1]->GetInstanceID());
    RenderFlares(camera->GetWorldToCameraMatrix(), *GetDefaultPassContext());
    std::vector<RecordingDynamicVBO::Draw> draws = device->Vbo().Draws();
    ASSERT_EQ(draws.size(), 1u);
    // Red of the first vertex stands for the brightness, as the flare is white.
    const uint8_t clear = device->Vbo().Vertices<EffectVertex>(draws[0].chunkId)[0].color.r;
    EXPECT_EQ(clear, 255);

    // The flare sits 10 units away: exp(-(0.05 x 10)^2) = 0.78 of its brightness.
    s_FogDensity = 0.05f;
    RenderFlares(camera->GetWorldToCameraMatrix(), *GetDefaultPassContext());
    draws = device->Vbo().Draws();
    // The draw without fog is still in the list, so the fogged one is at index 1.
    ASSERT_EQ(draws.size(), 2u);
    const uint8_t fogged = device->Vbo().Vertices<EffectVertex>(draws[1].chunkId)[0].color.r;
    // The fog factor is applied to linear light and the result is sRGB encoded: 0.7788 becomes
    // about 0.896, or 228 of 255. Multiplying the encoded byte directly would give 199, far
    // outside the tolerance.
    EXPECT_NEAR(fogged, 255.0f * (1.055f * std::pow(std::exp(-0.25f), 1.0f / 2.4f) - 0.055f), 1.0f);
    // Fog density stays at 0.05, so the return to 255 comes from the asset's own switch.
    flare->GetData().useFog = false;
    RenderFlares(camera->GetWorldToCameraMatrix(), *GetDefaultPassContext());
    EXPECT_EQ(device->Vbo().Vertices<EffectVertex>(device->Vbo().Draws().back().chunkId)[0].color.r, 255);

    // A destroyed asset leaves the entry drawing nothing.
    const size_t before = device->Vbo().Draws().size();
    // The entry keeps the instance id, which no longer leads to an object, so rendering has to
    // skip it.
    DestroyObjectImmediateChecked(flare, true);
    RenderFlares(camera->GetWorldToCameraMatrix(), *GetDefaultPassContext());
    EXPECT_EQ(device->Vbo().Draws().size(), before);
}

TEST_F(LensFlares, TheFlareLayerKeepsItsCameraInTheRegistryWhileEnabled)
{
    LensFlareRegistry& registry = GetLensFlareRegistry();
    // One flare is needed so that the visibility array has an element 0 to read.
    registry.AddFlare();
    EXPECT_FALSE(HasEnabledFlareLayer(*camera));
    FlareLayer* layer =
        static_cast<FlareLayer*>(AddComponent(camera->GetGameObject(), FlareLayer::GetClassTypeRecord()));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(HasEnabledFlareLayer(*camera));
    // Adding the layer registered the camera, although the test never calls AddCamera. It is an
    // ASSERT because the next line reads through the pointer.
    ASSERT_NE(registry.GetVisibilities(camera), nullptr);
    EXPECT_EQ(registry.GetVisibilities(camera)[0], 0.0f) << "a new camera starts with every flare hidden";
    layer->SetEnabled(false);
    EXPECT_FALSE(HasEnabledFlareLayer(*camera));
    // Disabling drops the camera's entry altogether, so the lookup gives null, not an array of
    // zeros.
    EXPECT_EQ(registry.GetVisibilities(camera), nullptr);
    layer->SetEnabled(true);
    EXPECT_NE(registry.GetVisibilities(camera), nullptr);
}
