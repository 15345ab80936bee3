// Cubes on Mesa's OpenGL ES device: a camera inside a box of six coloured quads renders its faces into a
// 32 x 32 cube render texture, whose mips are then blurred, and which is blended half-way with a grey cube.
// Each face is read back; the strips of six faces are the goldens.
#include "Runtime/Cameras/Camera/Camera.h"
#include "Runtime/Cameras/RenderList/CameraRenderList.h"
#include "Runtime/Cameras/Culling/VisibleIndexList.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Runtime/Images/Image.h"
#include "Runtime/RenderLoops/Camera/CopyBlits.h"
#include "Runtime/RenderLoops/Camera/GraphicsBlit.h"
#include "Runtime/RenderLoops/Camera/CubemapFiltering.h"
#include "Runtime/RenderLoops/Camera/CubemapRendering.h"
#include "Runtime/RenderLoops/Camera/CameraStacks.h"
#include "Runtime/RenderLoops/Tests/SampleQuadsOnMesa.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderLab/ShaderLabRuntime.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

#include <array>
#include <atomic>
#include <cmath>
#include <set>

namespace
{
const int kFace = 32;

// Face i of the box, in cube face order (+X, -X, +Y, -Y, +Z, -Z).
const std::array<uint8_t, 4> kFaceColours[6] = {{255, 0, 0, 255},   {0, 255, 255, 255}, {0, 255, 0, 255},
                                                {255, 0, 255, 255}, {0, 0, 255, 255},   {255, 255, 0, 255}};

class CubemapsOnMesa : public SampleQuadsOnMesa
{
protected:
    void SetUp() override
    {
        SampleQuadsOnMesa::SetUp();
        if (HasFatalFailure())
            return;
        ShaderLab::InitializeRuntime();
        InstallRenderTextureServices();
        m_Mapper = static_cast<ScriptMapper*>(
            Object::CreateObjectOfType(ScriptMapper::GetClassTypeRecord(), 0, kMemShader));
        SetGameManager(kScriptMapper, m_Mapper);
        // The hidden shaders as the built-in resources hold them.
        const std::pair<int64_t, const char*> hidden[] = {
            {75, "Hidden/BlitCopy"}, {14800, "Hidden/CubeBlend"}, {14801, "Hidden/CubeCopy"}, {14802, "Hidden/CubeBlur"}};
        for (const auto& [id, name] : hidden)
            m_Mapper->AddShader(LoadShader(id, "plimo default resources"), core::string(name, kMemTempAlloc));
        ForgetCopyBlitMaterials();
        ForgetCubemapFilterMaterials();
        dynamic_array<Object*> materials(kMemTempAlloc);
        Object::FindObjectsOfType(Material::GetClassTypeRecord(), materials);
        for (Object* object : materials)
            m_MaterialsBefore.insert(object->GetInstanceID());
    }
    void TearDown() override
    {
        GetCameraRenderList().ClearCameras();
        GetCameraRenderList().SetCurrentCamera(nullptr);
        SetCurrentCameraStackState(nullptr);
        dynamic_array<Object*> materials(kMemTempAlloc);
        Object::FindObjectsOfType(Material::GetClassTypeRecord(), materials);
        // Only the blit and filter materials the cases made: the engine's own materials with the same hide
        // flags (the missing material among them) outlive every case.
        for (Object* object : materials)
            if (static_cast<Material*>(object)->GetHideFlags() == kHiddenBuiltinMaterialFlags &&
                object != Material::GetMissingMaterial() && m_MaterialsBefore.count(object->GetInstanceID()) == 0)
                Object::DestroyAndFree(object);
        ForgetGraphicsBlitMaterials();
        ForgetCubemapFilterMaterials();
        SetGameManager(kScriptMapper, nullptr);
        Object::DestroyAndFree(m_Mapper);
        RemoveRenderTextureServices();
        SampleQuadsOnMesa::TearDown();
        ShaderLab::CleanupRuntime();
    }

    Material* Solid(const std::array<uint8_t, 4>& colour)
    {
        Texture2D* texture = Texture2D::CreateFromCode();
        m_Objects.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0));
        const ColorRGBA8 pixels[4] = {{colour[0], colour[1], colour[2], colour[3]},
                                      {colour[0], colour[1], colour[2], colour[3]},
                                      {colour[0], colour[1], colour[2], colour[3]},
                                      {colour[0], colour[1], colour[2], colour[3]}};
        texture->SetPixels32(0, pixels, 4);
        texture->Apply(false, false);
        Material* material = Material::CreateMaterial(opaqueShader, 0);
        m_Objects.push_back(material);
        material->SetTexture(FastPropertyName::IDFromString("_MainTex"), texture);
        return material;
    }

    // A quad of the sample facing the origin, its back turned to the direction it is placed in.
    void AddFacingQuad(Material* material, const Vector3f& position, const Quaternionf& rotation, float size)
    {
        GameObject* host = AddHost();
        Transform* transform = host->QueryComponent<Transform>();
        transform->SetPosition(position);
        transform->SetRotation(rotation);
        transform->SetLocalScale(Vector3f(size, size, size));
        MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*host, MeshRenderer::GetClassTypeRecord()));
        const int32_t materials[] = {material->GetInstanceID()};
        renderer->SetMaterialInstanceIDs(materials, 1);
        renderer->AssignCachedMesh(quad->GetInstanceID());
        host->Activate();
        const TransformRef changed[] = {transform->GetTransformAccess()};
        RendererBoundsJobData firstFrame{nullptr, 1};
        MeshRenderer::UpdateWorldBounds(&firstFrame, 0, changed, 1);
    }

    // The box: a 3-unit square 2 units out along each axis, with white markers towards +X and +Y on the +Z
    // and +Y faces, so that flips within a face show.
    void BuildBox()
    {
        const float h = std::sqrt(0.5f);
        const Quaternionf rotations[6] = {{0, h, 0, h}, {0, -h, 0, h}, {-h, 0, 0, h},
                                          {h, 0, 0, h}, {0, 0, 0, 1},  {0, 1, 0, 0}};
        const Vector3f axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (int i = 0; i < 6; ++i)
            AddFacingQuad(Solid(kFaceColours[i]), axes[i] * 2.0f, rotations[i], 3.0f);
        Material* white = Solid({255, 255, 255, 255});
        AddFacingQuad(white, Vector3f(0.8f, 0.8f, 1.9f), rotations[4], 0.6f);
        AddFacingQuad(white, Vector3f(0.8f, 1.9f, 0.0f), rotations[2], 0.6f);

        GameObject* host = AddHost();
        host->SetName("Probe");
        m_Camera = static_cast<Camera*>(AddComponent(*host, Camera::GetClassTypeRecord()));
        m_Camera->SetNearClipPlane(0.1f);
        m_Camera->SetFarClipPlane(20);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBA(0.25f, 0.25f, 0.25f, 1));
        host->Activate();
    }

    RenderTexture* MakeCube(int size, bool mipMaps)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemTexture));
        m_Objects.push_back(texture);
        texture->ResetDefaults();
        RenderTextureDesc desc;
        desc.width = desc.height = size;
        desc.dimension = kTexDimCUBE;
        desc.depthFormat = 0;
        desc.flags = kRTFlagAllowVerticalFlip | (mipMaps ? kRTFlagMipMap : 0u);
        texture->SetRenderTextureDesc(desc);
        texture->PostLoad(kPostLoadDefault);
        EXPECT_TRUE(texture->Create());
        return texture;
    }

    // One mip of the six faces side by side, rows as read (the first row is a face's t = 0).
    std::vector<uint8_t> ReadFaces(RenderTexture* cube, int mip)
    {
        const int size = cube->GetDataWidth() >> mip;
        std::vector<uint8_t> strip(size_t(size) * 6 * size * 4);
        for (int face = 0; face < 6; ++face)
        {
            EXPECT_TRUE(RenderTexture::SetActive(cube, mip, face, 0, 0));
            Image image(size, size, kTexFormatRGBA32);
            EXPECT_TRUE(device->ReadbackImage(image, 0, 0, size, size, 0, 0));
            for (int y = 0; y < size; ++y)
                std::memcpy(&strip[(size_t(y) * 6 * size + size_t(face) * size) * 4], &image.data[size_t(y) * size * 4],
                            size_t(size) * 4);
        }
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        return strip;
    }
    static std::array<uint8_t, 4> StripPixel(const std::vector<uint8_t>& strip, int size, int face, int x, int y)
    {
        const uint8_t* p = &strip[(size_t(y) * 6 * size + size_t(face) * size + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    static void ExpectNear(const std::array<uint8_t, 4>& actual, const std::array<uint8_t, 4>& expected, int tolerance,
                           const char* what, int face)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual[c], expected[c], tolerance) << what << ", face " << face << ", channel " << c;
    }

    Camera* m_Camera = nullptr;

private:
    ScriptMapper* m_Mapper = nullptr;
    std::set<int32_t> m_MaterialsBefore;
};

TEST_F(CubemapsOnMesa, ACameraRendersTheBoxAroundItIntoTheFaces)
{
    BuildBox();
    RenderTexture* cube = MakeCube(kFace, false);
    ASSERT_TRUE(RenderToCubemap(*m_Camera, cube, 0x3F, nullptr, nullptr, 1));
    std::vector<uint8_t> faces = ReadFaces(cube, 0);
    for (int face = 0; face < 6; ++face)
    {
        ExpectNear(StripPixel(faces, kFace, face, kFace / 2 - 4, kFace / 2 + 4), kFaceColours[face], 2, "centre", face);
        ExpectNear(StripPixel(faces, kFace, face, 1, 1), {64, 64, 64, 255}, 2, "corner", face);
    }
    // As the device samples a cube: on +Z, s runs with x and t against y; on +Y, s with x and t with z.
    ExpectNear(StripPixel(faces, kFace, 4, kFace * 3 / 4, kFace / 4), {255, 255, 255, 255}, 2, "marker", 4);
    ExpectNear(StripPixel(faces, kFace, 2, kFace * 3 / 4, kFace / 2), {255, 255, 255, 255}, 2, "marker", 2);
    EXPECT_TRUE(MatchesGoldenImage("CubeFacesOfTheBox", faces.data(), kFace * 6, kFace));
}

// The caller's culling callback decides for every face: without the quads beyond z = 1, the +Z face shows
// only the background and the others are as before.
TEST_F(CubemapsOnMesa, TheCallersCullingCallbackChoosesWhatEachFaceDraws)
{
    BuildBox();
    RenderTexture* cube = MakeCube(kFace, false);
    std::atomic<int> calls{0};
    CullingCallback dropPositiveZ = [](const RendererCullNode*, const AABB* bounds, VisibleIndexList& visible,
                                       void* user) {
        ++*static_cast<std::atomic<int>*>(user);
        CompactVisibleIndices(visible, [bounds](int32_t index) { return bounds[index].m_Center.z <= 1.0f; });
    };
    ASSERT_TRUE(RenderToCubemap(*m_Camera, cube, 0x3F, dropPositiveZ, &calls, 1));
    EXPECT_GE(calls.load(), 6);
    std::vector<uint8_t> faces = ReadFaces(cube, 0);
    for (int face = 0; face < 6; ++face)
        ExpectNear(StripPixel(faces, kFace, face, kFace / 2 - 4, kFace / 2 + 4),
                   face == 4 ? std::array<uint8_t, 4>{64, 64, 64, 255} : kFaceColours[face], 2, "centre", face);
}

TEST_F(CubemapsOnMesa, FilteringBlursTheMipChainOfTheBox)
{
    BuildBox();
    RenderTexture* source = MakeCube(kFace, true);
    RenderTexture* work = MakeCube(kFace, true);
    ASSERT_TRUE(RenderToCubemap(*m_Camera, source, 0x3F, nullptr, nullptr, 1));
    const std::vector<uint8_t> before = ReadFaces(source, 0);
    EXPECT_EQ(FilterCubemapMips(source, work, 0, 0x3F, 1, 5, true), 1);
    // Mip 0 stays; work's copy of it, drawn through the face corners, is the same picture.
    EXPECT_TRUE(ReadFaces(source, 0) == before);
    const std::vector<uint8_t> copied = ReadFaces(work, 0);
    int worst = 0;
    for (size_t i = 0; i < before.size(); ++i)
        worst = std::max(worst, std::abs(int(before[i]) - int(copied[i])));
    EXPECT_LE(worst, 2) << "the copy through the face corners flips or shifts the face";
    // Each smaller mip is blurrier; the 1 x 1 mip is each face's colour mixed with its neighbours'.
    for (int mip = 1; mip <= 5; ++mip)
    {
        const int size = kFace >> mip;
        std::vector<uint8_t> faces = ReadFaces(source, mip);
        const std::string name = "CubeFilteredMip" + std::to_string(mip);
        EXPECT_TRUE(MatchesGoldenImage(name.c_str(), faces.data(), size * 6, size)) << mip;
    }
    std::vector<uint8_t> smallest = ReadFaces(source, 5);
    for (int face = 0; face < 6; ++face)
    {
        const std::array<uint8_t, 4> p = StripPixel(smallest, 1, face, 0, 0);
        EXPECT_FALSE(p == kFaceColours[face]) << "face " << face << " is blurred";
    }
}

TEST_F(CubemapsOnMesa, BlendingHalfWayMixesEveryFace)
{
    BuildBox();
    RenderTexture* box = MakeCube(kFace, false);
    RenderTexture* grey = MakeCube(kFace, false);
    RenderTexture* target = MakeCube(kFace, false);
    ASSERT_TRUE(RenderToCubemap(*m_Camera, box, 0x3F, nullptr, nullptr, 1));
    for (int face = 0; face < 6; ++face)
    {
        ASSERT_TRUE(RenderTexture::SetActive(grey, 0, face, 0, 0));
        device->Clear(kGfxClearAll, ColorRGBA(0.5f, 0.5f, 0.5f, 1), 1.0f, 0);
    }
    ASSERT_TRUE(BlendCubemaps(box, grey, target, 0.5f));
    const std::vector<uint8_t> boxFaces = ReadFaces(box, 0);
    const std::vector<uint8_t> blended = ReadFaces(target, 0);
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < kFace; y += 5)
            for (int x = 0; x < kFace; x += 5)
            {
                const std::array<uint8_t, 4> a = StripPixel(boxFaces, kFace, face, x, y);
                const std::array<uint8_t, 4> b = StripPixel(blended, kFace, face, x, y);
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(b[c], (a[c] + 128) / 2, 2) << "face " << face << " at " << x << ", " << y;
            }
    EXPECT_TRUE(MatchesGoldenImage("CubeBlendedHalfWay", blended.data(), kFace * 6, kFace));
}
} // namespace
