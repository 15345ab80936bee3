// Projectors: their three matrices, the callback node they add to a camera's queue for the renderers in
// their frustum, and its redraw of those renderers with the projector's material.
#include "Runtime/Core/Math/Kernels/MatrixKernels.h"
#include "Runtime/RenderLoops/RenderNodes/ProjectorRendering.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"
#include "Runtime/RenderLoops/Tests/CameraRenderingTestScene.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/Tests/ShaderLabTestBuilders.h"

#include <utility>
#include <vector>

namespace
{
// Checks projectors from their matrices up to the draws they cause. The fixture fills a queue with
// renderer nodes and an empty slot, PrepareProjectorNode fills that slot when some renderer is
// affected, and calling the slot's queue callback redraws the collected renderers. Those redraws
// reach RecordProjectedDraw, which appends to this list. The list is shared by all cases, so SetUp
// clears it, and the slot is taken after the renderers it should serve.
std::vector<std::pair<int, int>> s_ProjectedDraws;

// Serves as the draw callback of each renderer node, so the list shows which node and sub-mesh
// were drawn, in order.
void RecordProjectedDraw(const RenderNodeQueue&, int nodeIndex, uint32_t, int subMesh)
{
    s_ProjectedDraws.push_back({nodeIndex, subMesh});
}

// Multiplies the point as a column vector and divides by w, so the result is comparable for
// perspective and orthographic matrices. A point whose w is 0 has no usable result.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
    const float z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    return Vector3f(x / w, y / w, z / w);
}

// At 90 degrees the frustum's half-width equals the depth, so at z = 5 its sides lie at x = -5 and
// 5. The near-to-far range is 10 units long, which keeps the expected fractions simple.
ProjectorSettings LookingDownZ(float fieldOfView = 90.0f)
{
    ProjectorSettings p;
    p.fieldOfView = fieldOfView;
    p.nearClip = 1.0f;
    p.farClip = 11.0f;
    return p;
}

// Owns the queue, a two-pass projector material and a material whose shader is tagged to ignore
// projectors. The runtime shaders are made and freed here, separately from the Shader objects that
// point to them.
class Projectors : public CameraRenderingScene
{
protected:
    void SetUp() override
    {
        CameraRenderingScene::SetUp();
        ShaderLab::SubShader* subShader =
            shaderlabtest::MakeSubShader({shaderlabtest::MakePass(), shaderlabtest::MakePass()});
        m_Runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
        m_Runtime->AddSubShader(subShader);
        m_Shader = Shader::CreateFromCode("Test/Projector");
        m_Shader->SetShaderLabShader(m_Runtime);
        m_Runtime->PostLoad(m_Shader);
        material = Material::CreateMaterial(m_Shader, 0);
        m_IgnoringRuntime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
        m_IgnoringRuntime->AddSubShader(
            shaderlabtest::MakeSubShader({shaderlabtest::MakePass()}, 0, {{"IgnoreProjector", "True"}}));
        m_IgnoringShader = Shader::CreateFromCode("Test/IgnoresProjectors");
        m_IgnoringShader->SetShaderLabShader(m_IgnoringRuntime);
        m_IgnoringRuntime->PostLoad(m_IgnoringShader);
        ignoring = Material::CreateMaterial(m_IgnoringShader, 0);
        camera = AddCamera("Main");
        // PrepareProjectorNode is given no camera; the culling mask it respects is that of the
        // current one.
        GetCameraRenderList().SetCurrentCamera(camera);
        s_ProjectedDraws.clear();
    }
    void TearDown() override
    {
        // The queue goes first because its nodes hold references to the materials' shared data.
        queue.reset();
        Object::DestroyAndFree(material);
        Object::DestroyAndFree(ignoring);
        // Detached before the delete, so the Shader is not left pointing at a freed runtime shader
        // when it is destroyed.
        m_IgnoringShader->SetShaderLabShader(nullptr);
        PLIMO_DELETE(m_IgnoringRuntime, kMemShader);
        Object::DestroyAndFree(m_IgnoringShader);
        m_Shader->SetShaderLabShader(nullptr);
        PLIMO_DELETE(m_Runtime, kMemShader);
        Object::DestroyAndFree(m_Shader);
        CameraRenderingScene::TearDown();
    }
    // A renderer node of one unit around the point, drawing two sub-meshes; the second one's material may
    // be one whose shader ignores projectors.
    void Renderer(const Vector3f& at, uint32_t layer = 0, bool secondIgnores = false)
    {
        RenderNode& node = *queue->nodes.emplace_back();
        node.worldMatrix.SetTranslate(at);
        node.worldBounds = AABB(at, Vector3f(0.5f, 0.5f, 0.5f));
        node.layer = layer;
        node.materials = static_cast<RenderNodeMaterial*>(queue->payload.Allocate(2 * sizeof(RenderNodeMaterial)));
        // Entries without a material are still redrawn by a projector; only a material whose
        // shader ignores projectors takes its sub-mesh out.
        node.materials[0] = node.materials[1] = RenderNodeMaterial{nullptr, -1};
        if (secondIgnores)
            node.materials[1].sharedMaterial = ignoring->AcquireSharedMaterialData();
        node.materialCount = 2;
        node.drawCallback = &RecordProjectedDraw;
        // Counts the nodes so far, so a slot taken by Room lies past the count until Renderer is
        // called again.
        queue->rendererNodeCount = uint32_t(queue->nodes.size());
    }
    // Appends an empty node and returns its index, the place a projector may fill.
    uint32_t Room()
    {
        queue->nodes.emplace_back();
        return uint32_t(queue->nodes.size() - 1);
    }

    std::unique_ptr<RenderNodeQueue> queue = std::make_unique<RenderNodeQueue>();
    Material* material = nullptr;
    Material* ignoring = nullptr;
    Camera* camera = nullptr;

private:
    Shader* m_Shader = nullptr;
    ShaderLab::RuntimeShader* m_Runtime = nullptr;
    Shader* m_IgnoringShader = nullptr;
    ShaderLab::RuntimeShader* m_IgnoringRuntime = nullptr;
};
} // namespace

TEST(ProjectorMatrices, MapTheFrustumIntoTextureDistanceAndClipSpace)
{
    ProjectorMatrices m;
    ComputeProjectorMatrices(LookingDownZ(), m);
    // The axis lands in the texture's middle, the frustum's side on its edge.
    const Vector3f centre = ProjectPoint(m.projector, Vector3f(0, 0, 5));
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    // With a half-width of 5 at depth 5, x = 5 is the right edge (1) and y = -5 the lower edge
    // (0).
    EXPECT_NEAR(ProjectPoint(m.projector, Vector3f(5, 0, 5)).x, 1.0f, 1e-5f);
    EXPECT_NEAR(ProjectPoint(m.projector, Vector3f(0, -5, 5)).y, 0.0f, 1e-5f);
    // Depth along the axis over the far distance, and through the near-to-far range.
    EXPECT_NEAR(ProjectPoint(m.distance, Vector3f(3, 2, 5)).x, 5.0f / 11.0f, 1e-6f);
    // (5 - 1) / (11 - 1) = 0.4; the sideways offset of 3 and 2 plays no part.
    EXPECT_NEAR(ProjectPoint(m.clip, Vector3f(3, 2, 5)).x, 0.4f, 1e-6f);
    EXPECT_NEAR(ProjectPoint(m.clip, Vector3f(0, 0, 1)).x, 0.0f, 1e-6f);

    // Orthographic: a box of twice the size by twice the size times the aspect, moved with the projector.
    ProjectorSettings box = LookingDownZ();
    box.orthographic = true;
    box.orthographicSize = 2.0f;
    box.aspect = 2.0f;
    box.position = Vector3f(10, 0, 0);
    ComputeProjectorMatrices(box, m);
    // The half-height is 2 and the half-width 2 * 2 = 4, so with the projector at x = 10 the right
    // edge is at 14.
    EXPECT_NEAR(ProjectPoint(m.projector, Vector3f(14, 0, 5)).x, 1.0f, 1e-5f);
    EXPECT_NEAR(ProjectPoint(m.projector, Vector3f(10, 2, 5)).y, 1.0f, 1e-5f);
    EXPECT_NEAR(ProjectPoint(m.distance, Vector3f(10, 0, 5.5f)).x, 0.5f, 1e-6f);
}

TEST_F(Projectors, TheNodeCollectsTheRenderersInsideTheFrustumOffTheIgnoredLayers)
{
    ProjectorSettings projector = LookingDownZ();
    projector.material = material;
    projector.ignoreLayers = 1u << 3;
    // Nodes 0 to 3: inside, far outside to the side, inside but on the ignored layer 3, and inside
    // with a second sub-mesh that ignores projectors.
    Renderer(Vector3f(0, 0, 5));
    Renderer(Vector3f(20, 0, 5));
    Renderer(Vector3f(0, 1, 6), 3);
    Renderer(Vector3f(1, -1, 8), 0, true);
    const uint32_t room = Room();
    ASSERT_TRUE(PrepareProjectorNode(2000, room, projector, *queue, queue->payload));
    const RenderNode& node = queue->nodes[room];
    EXPECT_EQ(node.nodeKind, 1u);
    EXPECT_EQ(node.layer, 2000u);
    ASSERT_NE(node.queueDrawCallback, nullptr);

    // Drawn: each collected renderer, both passes, its sub-meshes but the one whose material ignores
    // projectors, with the three matrices per renderer.
    node.queueDrawCallback(*queue, int(room), *GetDefaultPassContext());
    // Renderer 0 gives two passes of two sub-meshes, renderer 3 two passes of one. All passes of a
    // renderer come before the next renderer.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 1}, {0, 0}, {0, 1}, {3, 0}, {3, 0}};
    EXPECT_EQ(s_ProjectedDraws, expected);
    ProjectorMatrices m;
    ComputeProjectorMatrices(projector, m);
    int index = -1;
    ASSERT_TRUE(FindBuiltinMatrixParam("plimo_ProjectorDistance", &index));
    Matrix4x4f distance;
    // Node 3 is drawn last, so its matrix is the one left on the device. The byte comparison needs
    // the same operand order as the draw: projector matrix times world matrix.
    MultiplyMatrices4x4(m.distance, queue->nodes[3].worldMatrix, distance);
    EXPECT_EQ(0, std::memcmp(&device->GetBuiltinMatrix(index), &distance, sizeof(Matrix4x4f)));
    // The y of node 3's position (1, -1, 8).
    EXPECT_EQ(device->worldMatrices.back().Get(1, 3), -1.0f);

    // The node holds the material's shared data until the queue goes.
    const int32_t held = material->GetSharedMaterialData().GetRefCount();
    // Destroys the nodes too, so the node reference above must not be used from here on.
    queue.reset();
    EXPECT_EQ(material->GetSharedMaterialData().GetRefCount(), held - 1);
}

TEST_F(Projectors, NoNodeWithoutAnAffectedRendererAMaterialOrTheCamerasLayer)
{
    ProjectorSettings projector = LookingDownZ();
    projector.material = material;
    // One lies behind the projector, the other at 30, beyond the far distance of 11.
    Renderer(Vector3f(0, 0, -5));
    Renderer(Vector3f(0, 0, 30));
    EXPECT_FALSE(PrepareProjectorNode(2000, Room(), projector, *queue, queue->payload)) << "behind and past far";

    // This one is inside the frustum, so the two refusals that follow come from the missing
    // material and the masked layer alone.
    Renderer(Vector3f(0, 0, 5));
    const uint32_t room = Room();
    projector.material = nullptr;
    EXPECT_FALSE(PrepareProjectorNode(2000, room, projector, *queue, queue->payload));
    projector.material = material;
    projector.layer = 4;
    // Clears just the bit of layer 4, the projector's own layer.
    camera->SetCullingMask(~(1u << 4));
    EXPECT_FALSE(PrepareProjectorNode(2000, room, projector, *queue, queue->payload));
    EXPECT_EQ(queue->nodes[room].nodeKind, 0u) << "the room is left as it was";
    camera->SetCullingMask(~0u);

    // Registered with the camera renders, the projector answers through the same path.
    ProjectorCallbackSource source(projector);
    // The return value is the number of nodes added. The slot refused above is used again, and the
    // 3000 passed in becomes the node's layer.
    EXPECT_EQ(source.AddCallbackNode(3000, room, *queue, queue->payload), 1);
    EXPECT_EQ(queue->nodes[room].layer, 3000u);
}
