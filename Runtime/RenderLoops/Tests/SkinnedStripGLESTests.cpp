// A strip of quads built in code, drawn on Mesa's OpenGL ES device with the sample material: through a
// plain mesh renderer, and skinned by two bones with the far half bent up, against golden frames.
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererUpdateManager.h"
#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/GfxDevice/Testing/GoldenImage.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/RenderLoops/RenderNodes/MeshRenderNodes.h"
#include "Runtime/RenderLoops/Tests/MotionVectorPicture.h"
#include "Runtime/RenderLoops/Tests/SampleBundleOnMesa.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Columns of two vertices from x = -0.75 to 0.75 in quarters, 0.3 high, as the one sub-mesh's triangles.
const int kColumns = 7;
const int kVertexCount = kColumns * 2;

// SetUp leaves the sample's material, a 14-vertex strip mesh and a host with nothing but a
// Transform. Each test adds the renderer it needs, updates it, queues a render node and draws that
// node through its callback; the node may be released only after the draw, which reads it from the
// queue.
class SkinnedStripOnMesa : public SampleBundleOnMesa
{
protected:
    void SetUp() override
    {
        SampleBundleOnMesa::SetUp();
        // A fatal failure in the base SetUp only returns from that call, so it is checked here
        // before anything is loaded.
        if (HasFatalFailure())
            return;
        Shader* shader = Load<Shader>(5);
        shader->ThreadedPostLoad();
        shader->PostLoad();
        material = Load<Material>(6);
        Texture2D* texture = Load<Texture2D>(4);
        texture->PostLoad(kPostLoadFromFile);
        material->SetShader(shader);
        material->SetTexture(FastPropertyName::IDFromString("_MainTex"), texture);
        material->PostLoad(kPostLoadFromFile);

        mesh = Mesh::CreateFromCode();
        m_Objects.push_back(mesh);
        Vector3f positions[kVertexCount], normals[kVertexCount];
        float uvs[kVertexCount * 2];
        for (int c = 0; c < kColumns; ++c)
            for (int row = 0; row < 2; ++row)
            {
                // Even numbers are the bottom row, odd ones the top: column 3 holds vertices 6 and
                // 7, both at x = 0.
                const int v = c * 2 + row;
                positions[v] = Vector3f(-0.75f + 0.25f * float(c), row == 0 ? -0.15f : 0.15f, 0);
                normals[v] = Vector3f(0, 0, -1);
                uvs[v * 2] = float(c) / float(kColumns - 1);
                uvs[v * 2 + 1] = float(row);
            }
        std::vector<uint16_t> indices;
        for (uint16_t c = 0; c + 1 < kColumns; ++c)
        {
            // For c = 0 these are 0 bottom left, 1 top left, 2 bottom right and 3 top right; the
            // triangles 0 1 2 and 1 3 2 both wind clockwise, seen with x to the right and y up.
            const uint16_t a = uint16_t(c * 2), b = uint16_t(a + 1), d = uint16_t(a + 2), e = uint16_t(a + 3);
            for (uint16_t i : {a, b, d, b, e, d})
                indices.push_back(i);
        }
        ASSERT_TRUE(mesh->SetPositions(positions, kVertexCount));
        mesh->SetNormals(normals, kVertexCount);
        mesh->SetTexCoords(0, uvs, 2, kVertexCount);
        ASSERT_TRUE(mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, true));

        host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        AddComponent(*host, Transform::GetClassTypeRecord());
    }
    void TearDown() override
    {
        // host is still null when SetUp stopped early, as gtest runs TearDown even then. It goes
        // before the base class's teardown, so its renderer is gone by that time.
        if (host != nullptr)
            DestroyObjectImmediateChecked(host, true);
        SampleBundleOnMesa::TearDown();
    }

    // Draws the node on a cleared target under an orthographic view and answers the frame, rows top-down.
    std::vector<uint8_t> DrawNode(RenderNodeQueue& queue, int node)
    {
        Matrix4x4f projection, identity;
        // One unit is half the frame, so a point at x lands on pixel column (x + 1) * kSize / 2:
        // the strip's left edge, x = -0.75, on column kSize / 8.
        projection.SetOrtho(-1, 1, -1, 1, -1, 100);
        identity.SetIdentity();
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(identity);
        const GfxRasterState noCulling = {0, 0, 0.0f};
        device->SetRasterState(device->CreateRasterState(noCulling));
        ClearTarget(0, 0, 0.25f, 1);
        ShaderPassContext context;
        // Starts before SetPass, so that messages from the pass as well as from the draw fail the
        // check below.
        ConsoleCapture console;
        const int channels = material->SetPass(0, context, 0);
        EXPECT_GE(channels, 0);
        device->SetWorldMatrix(queue.nodes[size_t(node)].worldMatrix);
        queue.nodes[size_t(node)].drawCallback(queue, node, uint32_t(channels), 0);
        EXPECT_EQ(console.Get(), "");
        std::vector<uint8_t> frame = ReadTarget();
        // After the flip row 0 is the top, so a point further up has a smaller y in Lit.
        FlipRows(frame.data(), kSize, kSize);
        return frame;
    }
    // True where the pixel differs from DrawNode's clear colour, whose blue of 0.25 * 255 = 63.75
    // is stored as 64. Alpha is not looked at, and x and y must lie inside the frame.
    static bool Lit(const std::vector<uint8_t>& frame, int x, int y)
    {
        const uint8_t* p = frame.data() + (size_t(y) * kSize + size_t(x)) * 4;
        return !(p[0] == 0 && p[1] == 0 && p[2] == 64);
    }

    // Bone 0 sits half a unit left of the renderer and bone 1, returned, at its centre: the left columns
    // follow bone 0, the right ones bone 1 and the middle column both by half.
    Transform* AddTwoBoneSkin(SkinnedMeshRenderer*& renderer)
    {
        Transform* hostTransform = host->QueryComponent<Transform>();
        Transform* bones[2];
        for (int b = 0; b < 2; ++b)
        {
            GameObject* bone = static_cast<GameObject*>(
                Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
            bones[b] = static_cast<Transform*>(AddComponent(*bone, Transform::GetClassTypeRecord()));
            bones[b]->SetParent(hostTransform, false);
        }
        bones[0]->SetLocalPosition(Vector3f(-0.5f, 0, 0));
        MeshGeometry& geometry = mesh->GetWritableGeometry();
        Matrix4x4f bind;
        // Each bind pose undoes its bone's rest position: a vertex at x = -0.75 becomes -0.25
        // relative to bone 0, and the bone at -0.5 brings it back to -0.75. Unturned bones
        // therefore leave the strip as it was built.
        bind.SetTranslate(Vector3f(0.5f, 0, 0));
        geometry.bindPoses.push_back(bind);
        bind.SetIdentity();
        geometry.bindPoses.push_back(bind);
        for (int v = 0; v < kVertexCount; ++v)
        {
            // Undoes v = c * 2 + row of SetUp; columns 0 to 2 lie left of the middle one, 4 to 6
            // right of it.
            const int column = v / 2;
            if (column == kColumns / 2)
                geometry.skin.push_back(BoneWeights4{{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}});
            else
                geometry.skin.push_back(BoneWeights4{{1, 0, 0, 0}, {column < kColumns / 2 ? 0 : 1, 0, 0, 0}});
        }
        // The skin and bind poses were written straight into the geometry, so the mesh is told by
        // hand, before the renderer takes it, to drop its skin caches and note the change.
        mesh->ClearSkinCaches();
        mesh->MarkChanged(0, false);

        renderer = static_cast<SkinnedMeshRenderer*>(AddComponent(*host, SkinnedMeshRenderer::GetClassTypeRecord()));
        const int32_t materials[] = {material->GetInstanceID()};
        renderer->SetMaterialInstanceIDs(materials, 1);
        renderer->SetMesh(mesh->GetInstanceID());
        // The order must be that of the bind poses and of the bone indices in the weights: entry 0
        // is the left bone.
        const int32_t boneIDs[] = {bones[0]->GetInstanceID(), bones[1]->GetInstanceID()};
        renderer->SetBones(boneIDs, 2);
        renderer->SetQuality(2);
        return bones[1];
    }
    static Quaternionf TurnAboutZ(float degrees)
    {
        // A unit quaternion holds the sine and cosine of half the angle: 40 degrees give (0, 0,
        // 0.342, 0.940), a turn from +x towards +y.
        const float half = 0.5f * degrees * 3.14159265f / 180.0f;
        return Quaternionf{0, 0, std::sin(half), std::cos(half)};
    }

    Material* material = nullptr;
    Mesh* mesh = nullptr;
    GameObject* host = nullptr;
};
} // namespace

TEST_F(SkinnedStripOnMesa, MeshRendererDrawsTheStripBuiltInCode)
{
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*host, MeshRenderer::GetClassTypeRecord()));
    const int32_t materials[] = {material->GetInstanceID()};
    renderer->SetMaterialInstanceIDs(materials, 1);
    renderer->AssignCachedMesh(mesh->GetInstanceID());
    const TransformRef changed[] = {host->QueryComponent<Transform>()->GetTransformAccess()};
    RendererBoundsJobData firstFrame{nullptr, 1};
    // No frame loop runs here, so the renderer's world bounds are brought up to date by hand
    // before its node is made.
    MeshRenderer::UpdateWorldBounds(&firstFrame, 0, changed, 1);
    RenderNodeQueue queue;
    const int node = AddMeshRendererNode(queue, *renderer);
    ASSERT_EQ(node, 0);
    const std::vector<uint8_t> frame = DrawNode(queue, node);
    ReleaseRenderNodes(queue);
    // The strip spans the middle rows from x = -0.75 to 0.75.
    EXPECT_TRUE(Lit(frame, kSize / 2, kSize / 2));
    // Two pixels inside the left edge, which lies at kSize / 8.
    EXPECT_TRUE(Lit(frame, kSize / 8 + 2, kSize / 2));
    // Row kSize / 8 is y = 0.75, far above the strip's top at 0.15.
    EXPECT_FALSE(Lit(frame, kSize / 2, kSize / 8));
}

// Bone 1 turned 40 degrees about z: the left columns stay, the right ones swing up about the centre.
TEST_F(SkinnedStripOnMesa, StripBentByTwoBonesMatchesItsGoldenFrame)
{
    SkinnedMeshRenderer* renderer = nullptr;
    Transform* bent = AddTwoBoneSkin(renderer);
    bent->SetLocalRotation(TurnAboutZ(40));
    renderer->UpdateTransformInfo(1);

    RenderNodeQueue queue;
    const int node = AddSkinnedMeshRendererNode(queue, *renderer);
    ASSERT_EQ(node, 0);
    const std::vector<uint8_t> frame = DrawNode(queue, node);
    ReleaseRenderNodes(queue);

    // The left half where it was; the right end turned up about the centre, no longer on the axis.
    EXPECT_TRUE(Lit(frame, kSize / 4, kSize / 2));
    // The 40 degrees take the middle of the right end from (0.75, 0) to about (0.57, 0.48), off
    // the axis.
    EXPECT_TRUE(Lit(frame, 46, 20));
    EXPECT_FALSE(Lit(frame, 54, kSize / 2));
    EXPECT_TRUE(MatchesGoldenImage("SkinnedStripBent", frame.data(), kSize, kSize));
}

// The default motion shader over a strip bent up since the last frame, renderer and view still: the
// turned end moves up and to the left by what its last-frame vertices say, the still end not at all.
TEST_F(SkinnedStripOnMesa, MotionVectorsOfABentStripComeFromItsLastFrameVertices)
{
    SkinnedMeshRenderer* renderer = nullptr;
    Transform* bent = AddTwoBoneSkin(renderer);
    renderer->UpdateTransformInfo(1);
    RenderNodeQueue queue;
    // This node is not drawn: it stands for the last frame, with the strip still straight.
    // StorePreviousFrameData has to come after it and before the bone turns, or the two frames
    // would not differ as the test expects.
    ASSERT_EQ(AddSkinnedMeshRendererNode(queue, *renderer), 0);
    ReleaseRenderNodes(queue);
    renderer->StorePreviousFrameData();
    bent->SetLocalRotation(TurnAboutZ(40));
    renderer->UpdateTransformInfo(2);
    ASSERT_EQ(AddSkinnedMeshRendererNode(queue, *renderer), 0);
    // Refers into the queue, so the nodes are released only after the draw below.
    const RenderNode& node = queue.nodes[0];
    ASSERT_NE(node.skinnedBuffers[1], nullptr);

    RenderTexture* target = static_cast<RenderTexture*>(
        Object::CreateObjectOfType(RenderTexture::GetClassTypeRecord(), 0, kMemBaseObject));
    m_Objects.push_back(target);
    // Motion is signed and fractional, which half floats can hold; the target is cleared to 0, no
    // motion.
    target->SetColorFormat(kRTFormatRGHalf);
    target->SetWidth(kSize);
    target->SetHeight(kSize);
    ASSERT_TRUE(target->Create());
    RenderTexture::SetActive(target, 0, -1, 0, 0);
    device->SetViewport(RectInt{0, 0, kSize, kSize});
    ClearTarget(0, 0, 0, 0);

    Shader* shader = Load<Shader>(13102, "plimo default resources");
    shader->ThreadedPostLoad();
    shader->PostLoad();
    Material* motion = Material::CreateMaterial(shader, 0);
    m_Objects.push_back(motion);
    Matrix4x4f projection, identity;
    projection.SetOrtho(-1, 1, -1, 1, -1, 100);
    identity.SetIdentity();
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(identity);
    const GfxRasterState noCulling = {0, 0, 0.0f};
    device->SetRasterState(device->CreateRasterState(noCulling));
    ShaderPassContext context;
    ConsoleCapture console;
    const int channels = motion->SetPass(0, context, 0);
    ASSERT_GE(channels, 0);
    ShaderPropertySheet values(kMemTempAlloc);
    values.SetFloat(FastPropertyName::IDFromString("_HasLastPositionData"), 1.0f);
    values.SetFloat(FastPropertyName::IDFromString("_ForceNoMotion"), 0.0f);
    values.SetFloat(FastPropertyName::IDFromString("_MotionVectorDepthBias"), 0.0f);
    // The view is the identity, so the projection alone is the view-projection. Giving both frames
    // the same view-projection and world matrix leaves the vertices as the only source of motion.
    values.SetMatrix(FastPropertyName::IDFromString("_NonJitteredVP"), projection);
    values.SetMatrix(FastPropertyName::IDFromString("_PreviousVP"), projection);
    values.SetMatrix(FastPropertyName::IDFromString("_PreviousM"), node.worldMatrix);
    device->SetShaderPropertiesCopied(values);
    device->SetWorldMatrix(node.worldMatrix);
    node.motionVectorDrawCallback(queue, 0, uint32_t(channels), 0);
    EXPECT_EQ(console.Get(), "");
    const std::vector<uint8_t> picture = MotionVectorPicture(*device, *target, kSize);
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    ReleaseRenderNodes(queue);

    const auto at = [&](int x, int y) { return picture.data() + (size_t(y) * kSize + size_t(x)) * 4; };
    // Where the turned end is now it was lower and further right a frame ago.
    EXPECT_LT(at(46, 20)[0], 100) << "moved left";
    // Channel 0 is horizontal and channel 1 vertical, with 128 for no motion. The middle of the
    // right end went from (0.75, 0) to about (0.57, 0.48), by -0.18 and +0.48, so the upward
    // motion shows more strongly than the one to the left.
    EXPECT_GT(at(46, 20)[1], 200) << "moved up";
    // Column kSize / 4 is x = -0.5, which follows bone 0 alone, and that bone is not turned; the 2
    // leaves room for rounding.
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR(at(kSize / 4, kSize / 2)[c], 128, 2) << "the still end, channel " << c;
}
