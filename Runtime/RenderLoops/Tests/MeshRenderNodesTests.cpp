/*
 * Runs mesh drawing and render-node building against a recording graphics device and checks the
 * ranges, streams and reference counts that come out. The first fixture makes that device current
 * and builds a small mesh with three sub-meshes; its tests call the drawing functions and node
 * callbacks directly. The derived fixture adds materials and a scene of renderer records, which go
 * either through one builder with a hand-made fill context or through the full preparation with
 * jobs. Builders and callbacks sit in global registries, so tests that register them depend on
 * tear-down to clear them. Reference counts are the main evidence throughout: a node takes
 * references when it is filled and must give them back when its queue is released or destroyed.
 */
#include "Runtime/Cameras/Culling/CullingParameters.h"
#include "Runtime/Cameras/Renderers/MeshRenderer.h"
#include "Runtime/Cameras/Renderers/RendererCullNode.h"
#include "Runtime/Cameras/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/GfxDevice/DrawStreamSet.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/GfxDevice/Testing/RecordingDynamicVBO.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Rendering/MeshDrawing.h"
#include "Runtime/Meshes/Rendering/MeshRenderingData.h"
#include "Runtime/RenderLoops/RenderNodes/MeshRenderNodes.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeBuilding.h"
#include "Runtime/RenderLoops/RenderNodes/ProjectorNodes.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeFill.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/SceneGraph/GameObjects/AddComponent.h"
#include "Runtime/SceneGraph/GameObjects/DestroyObjects.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Testing/ObjectModelTestEnvironment.h"
#include "Runtime/SceneGraph/Transform/Transform.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLab/Pass.h"
#include "Runtime/Shaders/ShaderLab/RuntimeShader.h"
#include "Runtime/Shaders/ShaderLab/SubShader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Registration happens during static initialisation because googletest must know its environments
// before the tests run. googletest takes ownership of the object, so nothing here deletes it.
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);

// Set by the factory lambda when the device is created, which keeps the concrete recording type at
// hand while the rest of the program sees a plain GfxDevice. It is valid only until TearDown
// destroys the device.
DrawRecordingDevice* s_Device = nullptr;

// The recording device made the current one, as the player makes its device.
class MeshNodes : public ::testing::Test
{
protected:
    // The device is made in the constructor, not in SetUp, so the reference can be bound at once
    // and a derived fixture may override SetUp without calling a base version.
    MeshNodes() : device(MakeCurrentDevice()) {}
    void TearDown() override
    {
        // Meshes go before the device because MakeMesh uploaded them to it. Tests release the
        // geometry references they took themselves, so these objects are the last owners here.
        for (Mesh* mesh : meshes)
            Object::DestroyAndFree(mesh);
        DestroyGfxDevice();
        s_Device = nullptr;
        // The factory and the selected API are global settings. Putting them back keeps a later
        // test from creating its device through this fixture's lambda.
        SetGfxDeviceFactory(nullptr);
        SetSelectedRenderingAPI(0);
    }
    static DrawRecordingDevice& MakeCurrentDevice()
    {
        // The factory must be installed before CreateGfxDevice runs, since that call is what fills
        // s_Device; the return below dereferences it. The lambda ignores its argument and makes a
        // recording device whatever it is asked for.
        SetGfxDeviceFactory(
            [](int) -> GfxDevice*
            {
                s_Device = PLIMO_NEW(DrawRecordingDevice, kMemGfxDevice)();
                return s_Device;
            });
        SetSelectedRenderingAPI(3);
        CreateGfxDevice(0);
        return *s_Device;
    }

    // Four vertices with positions and normals; sub-meshes of triangles, a strip and quads, each with a
    // triangle copy after the stored indices.
    Mesh* MakeMesh(const uint32_t streams[kMaxVertexStreams] = nullptr, uint32_t channels = 0x3)
    {
        Mesh* mesh = Mesh::CreateFromCode();
        meshes.push_back(mesh);
        ChannelFormat formats[kVertexChannelCount];
        GetDefaultChannelFormats(formats);
        // By default the requested channels share stream 0 and the other three streams stay empty.
        // A caller that wants several streams passes its own masks, such as {0x1, 0x2, 0, 0} for
        // one channel in each of two streams.
        uint32_t layout[kMaxVertexStreams] = {channels, 0, 0, 0};
        if (streams != nullptr)
            std::memcpy(layout, streams, sizeof(layout));
        mesh->ReshapeVertices(4, channels, 0, formats, layout);
        MeshGeometry& geometry = mesh->GetWritableGeometry();
        // Eleven 16-bit indices in one buffer: three for the triangle, then four for the strip,
        // then four for the quad.
        const uint16_t indices[] = {0, 1, 2, 0, 1, 2, 3, 0, 1, 2, 3};
        geometry.indexBuffer.assign(reinterpret_cast<const uint8_t*>(indices),
                                    reinterpret_cast<const uint8_t*>(indices + 11));
        geometry.subMeshes.resize_initialized(3, SubMesh());
        const uint32_t topologies[] = {kPrimitiveTriangles, kPrimitiveTriangleStrip, kPrimitiveQuads};
        for (uint32_t i = 0; i < 3; ++i)
        {
            SubMesh& subMesh = geometry.subMeshes[i];
            subMesh.topology = topologies[i];
            // Offsets count bytes, not indices. The triangle's 3 indices take 3 * 2 = 6 bytes, so
            // the strip starts at 6; its 4 indices take 8 more, so the quad starts at 14.
            subMesh.firstByte = i == 0 ? 0 : i == 1 ? 6 : 14;
            subMesh.indexCount = i == 0 ? 3 : 4;
            subMesh.vertexCount = 4;
        }
        // The mesh is uploaded before it is handed out, so a test starts with nothing pending.
        // Tests that need a waiting upload call MarkChanged again afterwards.
        mesh->MarkChanged(channels, true);
        mesh->UploadIfDirty();
        return mesh;
    }

    DrawRecordingDevice& device;
    // Owns what MakeMesh returns; tests must not destroy those meshes themselves.
    std::vector<Mesh*> meshes;
};
} // namespace

// PrepareDraw has to settle two things: which sub-mesh an out-of-range number means, and whether
// the stored indices or their triangle copy suit the active shader stages. The table covers both,
// and the end of the test covers a mesh with nothing to choose from.
TEST_F(MeshNodes, PrepareDrawClampsTheSubMeshAndPicksTheTriangleCopyByDevice)
{
    Mesh* mesh = MakeMesh();
    const MeshGeometry& geometry = mesh->GetGeometry();
    MeshRenderingData data;
    data.Init(*mesh, nullptr, 5, nullptr, nullptr);
    // One reference belongs to the mesh and one to the rendering data. The data keeps its own
    // until Release, independent of how many draws it prepares.
    EXPECT_EQ(geometry.GetRefCount(), 2);
    struct Case
    {
        int subMesh;
        uint32_t stages;
        int expected;
        bool fromCopy;
    };
    // Both 7 and -1 land on the last sub-mesh, 2. Quads are read from the triangle copy unless a
    // hull stage is active, when the stored quads are used. The strip is the reverse: stored
    // indices normally, the copy once a hull or domain stage is active. Plain triangles use their
    // stored indices even with a domain stage.
    const Case cases[] = {
        {7, 0, 2, true},
        {-1, 0, 2, true},
        {2, 1u << kShaderHull, 2, false},
        {1, 0, 1, false},
        {1, 1u << kShaderHull, 1, true},
        {1, 1u << kShaderDomain, 1, true},
        {0, 1u << kShaderDomain, 0, false},
    };
    for (const Case& c : cases)
    {
        // The vertex stage is set in each case and the tessellation bit is added to it, so the
        // cases differ only in the sub-mesh and the tessellation stage.
        device.activeStages = (1u << kShaderVertex) | c.stages;
        DrawStreamSet streams;
        DrawBuffersRange range;
        ASSERT_TRUE(data.PrepareDraw(device, 0x3, c.subMesh, streams, range, false)) << c.subMesh;
        const SubMesh& subMesh = geometry.subMeshes[size_t(c.expected)];
        EXPECT_EQ(range.firstIndexByte, c.fromCopy ? subMesh.convertedFirstByte : subMesh.firstByte)
            << c.subMesh;
        EXPECT_EQ(range.indexCount, c.fromCopy ? subMesh.convertedIndexCount : subMesh.indexCount)
            << c.subMesh;
        // Whoever reads the copy must also draw it as triangles; pairing the copy's indices with
        // the strip or quad topology would draw the wrong shape.
        EXPECT_EQ(uint32_t(range.topology), c.fromCopy ? uint32_t(kPrimitiveTriangles) : subMesh.topology);
        EXPECT_EQ(streams.streamCount, 1u);
        EXPECT_NE(streams.declaration, nullptr);
    }

    // No sub-meshes: nothing to draw.
    mesh->GetWritableGeometry().subMeshes.clear();
    // A second object is initialised after the sub-meshes were cleared, so the failure below is
    // about the empty mesh and not about state left in the first one.
    MeshRenderingData empty;
    empty.Init(*mesh, nullptr, 5, nullptr, nullptr);
    DrawStreamSet streams;
    DrawBuffersRange range;
    EXPECT_FALSE(empty.PrepareDraw(device, 0x3, 0, streams, range, false));
    empty.Release();
    data.Release();
    // Release also clears the pointer, so a released object no longer names the geometry it gave
    // up.
    EXPECT_EQ(data.sharedData, nullptr);
}

// A draw has four vertex stream slots, shared by the mesh and the additional mesh. Four streams
// from the first and one from the second ask for five, so one is left out.
TEST_F(MeshNodes, StreamsStopAtFourSlots)
{
    const uint32_t four[kMaxVertexStreams] = {0x1, 0x2, 0x4, 0x8};
    Mesh* mesh = MakeMesh(four, 0xF);
    Mesh* additional = MakeMesh();
    MeshRenderingData data;
    data.Init(*mesh, additional, 5, nullptr, nullptr);
    // The capture starts after Init, so an entry found in it comes from binding the streams.
    LogCapture log;
    DrawStreamSet streams;
    // Running out of slots does not fail the bind: it still returns true with four streams, and
    // the log entry is the only sign that one is missing.
    EXPECT_TRUE(data.BindStreams(device, 0xF, streams, false, false));
    EXPECT_EQ(streams.streamCount, 4u);
    EXPECT_FALSE(log.Entries().empty());
    data.Release();

    // Two of one mesh and one of the other fit.
    const uint32_t two[kMaxVertexStreams] = {0x1, 0x2, 0, 0};
    Mesh* split = MakeMesh(two, 0x3);
    MeshRenderingData both;
    both.Init(*split, additional, 5, nullptr, nullptr);
    DrawStreamSet three;
    EXPECT_TRUE(both.BindStreams(device, 0x3, three, false, false));
    EXPECT_EQ(three.streamCount, 3u);
    both.Release();
}

// Follows one mesh renderer's node from refusal, through filling and drawing, to release, using
// the geometry's reference count to show who holds it.
TEST_F(MeshNodes, RendererNodesHoldTheGeometryUntilCleanedUp)
{
    GameObject* host = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    MeshRenderer* renderer =
        static_cast<MeshRenderer*>(AddComponent(*host, MeshRenderer::GetClassTypeRecord()));
    ASSERT_NE(renderer, nullptr);
    RenderNodeQueue queue;
    // Without a mesh there is nothing to draw, so no node is added and -1 comes back in place of
    // an index. The queue stays empty, which is why the next successful add gets index 0.
    EXPECT_EQ(AddMeshRendererNode(queue, *renderer), -1);

    Mesh* mesh = MakeMesh();
    renderer->AssignCachedMesh(mesh->GetInstanceID());
    const int node = AddMeshRendererNode(queue, *renderer);
    ASSERT_EQ(node, 0);
    // The mesh holds one reference and the node the other, so the geometry outlives a change to
    // the mesh for as long as the node is queued.
    EXPECT_EQ(mesh->GetGeometry().GetRefCount(), 2);
    EXPECT_EQ(queue.nodes[0].meshData->rendererInstanceID, renderer->GetInstanceID());
    // The last argument picks the sub-mesh. Sub-mesh 1 is the strip, whose stored indices begin at
    // byte 6, and that offset is what the recorded range must show.
    queue.nodes[0].drawCallback(queue, node, 0x3, 1);
    ASSERT_EQ(device.draws.size(), 1u);
    ASSERT_EQ(device.draws[0].ranges.size(), 1u);
    EXPECT_EQ(device.draws[0].ranges[0].firstIndexByte, 6u);
    // Releasing runs the node's clean-up, which drops the geometry reference, and empties the
    // queue. It comes before the host is destroyed because the node was built from that host's
    // renderer.
    ReleaseRenderNodes(queue);
    EXPECT_TRUE(queue.nodes.empty());
    EXPECT_EQ(mesh->GetGeometry().GetRefCount(), 1);
    DestroyObjectImmediateChecked(host, true);
}

// A skinned renderer's node draws its deformed vertices in place of the mesh's stream, skinning first
// when it has not been, and holds its buffers until cleaned up.
TEST_F(MeshNodes, SkinnedRendererNodesDrawTheirDeformedVertices)
{
    GameObject* host = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    // The host needs a Transform because it serves below as the skin's only bone.
    AddComponent(*host, Transform::GetClassTypeRecord());
    SkinnedMeshRenderer* renderer =
        static_cast<SkinnedMeshRenderer*>(AddComponent(*host, SkinnedMeshRenderer::GetClassTypeRecord()));
    ASSERT_NE(renderer, nullptr);
    RenderNodeQueue queue;
    EXPECT_EQ(AddSkinnedMeshRendererNode(queue, *renderer), -1);

    Mesh* mesh = MakeMesh();
    Matrix4x4f shift;
    // The bone stays at the origin, so the bind pose alone moves the vertices. A shift of 5 in y
    // is easy to find again in the skinned output.
    shift.SetTranslate(Vector3f(0, 5, 0));
    MeshGeometry& geometry = mesh->GetWritableGeometry();
    geometry.bindPoses.push_back(shift);
    for (int v = 0; v < 4; ++v)
        geometry.skin.push_back(BoneWeights4{{1, 0, 0, 0}, {0, 0, 0, 0}});
    // Bind poses and weights were written straight into the geometry, so anything derived from the
    // earlier skin data has to be dropped before the renderer uses the mesh.
    mesh->ClearSkinCaches();
    const int32_t bones[] = {host->QueryComponent<Transform>()->GetInstanceID()};
    renderer->SetMesh(mesh->GetInstanceID());
    renderer->SetBones(bones, 1);
    renderer->SetQuality(1);
    const int node = AddSkinnedMeshRendererNode(queue, *renderer);
    ASSERT_EQ(node, 0);
    // Nothing had skinned this renderer before, so adding the node had to do it. A zero handle
    // means no write is still pending, and the buffer's bytes can be read below.
    EXPECT_EQ(renderer->GetPendingWriteHandle(), 0u);
    SkinnedVertexBuffer* skinned = renderer->GetSkinnedVertexBuffer();
    ASSERT_NE(skinned, nullptr);
    // One reference is the renderer's and one is the node's. The node needs its own because the
    // renderer may move on to another buffer while the node is still queued.
    EXPECT_EQ(skinned->referenceCount.load(), 2);
    // Every vertex moved up by the bind pose's 5.
    const auto& bytes = static_cast<DrawRecordingDevice::Buffer*>(skinned->buffer)->bytes;
    for (uint32_t v = 0; v < 4; ++v)
    {
        // A vertex takes 24 bytes, three floats of position and three of normal, and y is the
        // second float. For vertex 2 it lies at 2 * 24 + 4 = 52, in the source data and in the
        // skinned buffer alike.
        float y;
        std::memcpy(&y, bytes.data() + v * 24 + 4, 4);
        float sourceY;
        std::memcpy(&sourceY, mesh->GetGeometry().vertexData.GetData() + v * 24 + 4, 4);
        EXPECT_FLOAT_EQ(y, sourceY + 5.0f) << v;
    }
    queue.nodes[0].drawCallback(queue, node, 0x3, 0);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].streams[0].buffer, skinned->buffer);
    // No previous frame yet: the motion-vector draw binds the same streams.
    ASSERT_NE(queue.nodes[0].motionVectorDrawCallback, nullptr);
    // The motion-vector callback must work in the first frame too. With no earlier vertices to
    // offer, it falls back to the streams of the ordinary draw.
    queue.nodes[0].motionVectorDrawCallback(queue, node, 0x3, 0);
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[1].streams.size(), device.draws[0].streams.size());
    EXPECT_EQ(device.draws[1].streams[0].buffer, skinned->buffer);
    ReleaseRenderNodes(queue);
    EXPECT_EQ(skinned->referenceCount.load(), 1);

    // A frame later the last vertices are the previous buffer: only the motion-vector draw reads them,
    // as one more stream after the deformed ones.
    renderer->StorePreviousFrameData();
    // Storing the frame hands the current buffer over as the previous one. The renderer still owns
    // it, which is why the count of 1 above was enough to keep it alive after the node went.
    ASSERT_EQ(renderer->GetPreviousSkinnedVertexBuffer(), skinned);
    const int next = AddSkinnedMeshRendererNode(queue, *renderer);
    ASSERT_EQ(next, 0);
    // Skinning again must write to a different buffer; writing into the old one would overwrite
    // the positions that motion vectors compare against.
    ASSERT_NE(renderer->GetSkinnedVertexBuffer(), skinned);
    queue.nodes[0].drawCallback(queue, next, 0x3, 0);
    queue.nodes[0].motionVectorDrawCallback(queue, next, 0x3, 0);
    ASSERT_EQ(device.draws.size(), 4u);
    EXPECT_EQ(device.draws[2].streams[0].buffer, renderer->GetSkinnedVertexBuffer()->buffer);
    // Finding the old buffer is not enough: its stride must equal that of the deformed stream,
    // since both hold the same vertex layout and a different stride would read the wrong bytes for
    // each vertex after the first.
    const auto readsPrevious = [&](const DrawRecordingDevice::Draw& draw)
    {
        for (const VertexStreamSource& stream : draw.streams)
            if (stream.buffer == skinned->buffer)
                return stream.stride == draw.streams[0].stride;
        return false;
    };
    EXPECT_FALSE(readsPrevious(device.draws[2]));
    EXPECT_TRUE(readsPrevious(device.draws[3]));
    EXPECT_EQ(device.draws[3].streams[0].buffer, renderer->GetSkinnedVertexBuffer()->buffer);
    // Nodes are released before the host is destroyed, so their references to the current and
    // previous buffers are gone by the time the renderer drops its own.
    ReleaseRenderNodes(queue);
    DestroyObjectImmediateChecked(host, true);
}

// An immediate draw sets the device's world matrix for itself and must put the caller's back. The
// two matrices move along different axes, x by 9 and y by 4, so a mix-up between them shows at
// once.
TEST_F(MeshNodes, DrawMeshNowDrawsEverySubMeshAndKeepsTheWorldMatrix)
{
    Mesh* mesh = MakeMesh();
    Matrix4x4f before;
    before.SetIdentity();
    before.Get(0, 3) = 9;
    device.SetWorldMatrix(before);
    Matrix4x4f moved;
    moved.SetIdentity();
    moved.Get(1, 3) = 4;
    // Sub-mesh -1 asks for the whole mesh here, which gives one draw for each of its three
    // sub-meshes. In PrepareDraw the same value meant the last sub-mesh.
    DrawMeshNowMatrix(0x3, *mesh, moved, -1);
    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_EQ(device.transformTypes.back(), 1u);
    EXPECT_EQ(device.worldMatrices.back().Get(1, 3), 4);
    // The device again has x = 9 and y = 0: the caller's matrix was restored whole, not combined
    // with the one used for drawing.
    EXPECT_EQ(device.GetWorldMatrix().Get(0, 3), 9);
    EXPECT_EQ(device.GetWorldMatrix().Get(1, 3), 0);

    // Past the last sub-mesh: the last.
    DrawMeshNow(0x3, *mesh, 8, moved, 0);
    ASSERT_EQ(device.draws.size(), 4u);
    // Sub-mesh 8 is clamped to 2, the quads. No hull stage is active, so the index count is that
    // of the triangle copy and not the 4 stored indices.
    EXPECT_EQ(device.draws[3].ranges[0].indexCount, mesh->GetSubMesh(2).convertedIndexCount);
}

// Capabilities are global, so the test saves the flags, switches instancing off and puts the flags
// back at the end. The draw-call counter shows whether a request reached the device.
TEST_F(MeshNodes, ProceduralDrawsNeedInstancingOnlyForMoreThanOneInstance)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const uint32_t savedFlags = caps.shaderCapsFlags;
    caps.shaderCapsFlags &= ~uint32_t(kShaderCapsInstancing);
    const int32_t calls = device.GetFrameStats().GetDraw().calls;
    LogCapture log;
    // One instance is an ordinary draw, so missing instancing support must not stop it or log
    // anything.
    DrawProcedural(kPrimitiveTriangles, 6, 1);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(device.GetFrameStats().GetDraw().calls, calls + 1);
    EXPECT_EQ(device.GetFrameStats().GetDraw().vertices, 6);
    // With two instances the request is refused: one message is logged and the call counter stays
    // where the first draw left it.
    DrawProcedural(kPrimitiveTriangles, 6, 2);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Can't do instanced Graphics.DrawProcedural");
    EXPECT_EQ(device.GetFrameStats().GetDraw().calls, calls + 1);
    // Compute and random-write support are switched on so that the indirect draw is not turned
    // down for lack of them; what remains to complain about is the buffer, given as 0.
    caps.shaderCapsFlags |= kShaderCapsCompute | kShaderCapsRandomWrite;
    DrawProceduralIndirect(kPrimitiveTriangles, 0, 0);
    EXPECT_EQ(log.Entries().back().message, "Graphics.DrawProceduralIndirect with invalid buffer");
    caps.shaderCapsFlags = savedFlags;
}

// A run of line nodes becomes a single draw with one range for each node. Both run lengths, 99 and
// 100, must give the same shape of result.
TEST_F(MeshNodes, LineBatchesSubmitOneRangePerNode)
{
    for (int count : {99, 100})
    {
        RenderNodeQueue queue;
        LineGeometryNodeData line;
        // The chunk has a 24-byte stride, 4 vertices and 6 indices, and the node data below
        // repeats those two counts because the ranges are made from them.
        ASSERT_TRUE(device.GetDynamicVBO().BeginChunk(24, 4, 6, kPrimitiveTriangles, &line.chunk));
        device.GetDynamicVBO().EndChunk(line.chunk, 4, 6);
        line.vertexCount = 4;
        line.indexCount = 6;
        std::vector<BatchItem> items;
        for (int i = 0; i < count; ++i)
        {
            // Each node holds a pointer to the same local line data, so the data must outlive the
            // batch call. Sharing it also means the expected ranges are identical, whichever node
            // they come from.
            queue.nodes.emplace_back()->lineData = &line;
            items.push_back({i, 0});
        }
        const size_t before = device.Vbo().Draws().size();
        BatchRun run;
        run.items = items.data();
        run.count = size_t(count);
        LineGeometryRenderNodeRenderBatch(queue, run, 0x0D);
        const auto draws = device.Vbo().Draws();
        // The size was taken before the call, so this counts only what the batch added: one draw,
        // even for a hundred nodes.
        ASSERT_EQ(draws.size(), before + 1) << count;
        ASSERT_EQ(draws.back().ranges.size(), size_t(count));
        EXPECT_EQ(draws.back().availableChannels, 0x0Du);
        // Each node draws its own vertices and indices from the chunk's start.
        for (const DrawBuffersRange& range : draws.back().ranges)
        {
            EXPECT_EQ(range.vertexCount, 4u);
            EXPECT_EQ(range.indexCount, 6u);
            EXPECT_EQ(range.baseVertex, 0u);
            EXPECT_EQ(range.firstIndexByte, 0u);
        }
    }
}

namespace
{
// Renderers of a scene in culling records, each on its own game object.
class MeshNodeBuilding : public MeshNodes
{
protected:
    // The job system is made once for the suite and shared by its tests, because the threaded
    // builders need worker jobs while the graphics device is renewed for each test.
    static void SetUpTestSuite() { CreateJobSystemQueue(); }
    static void TearDownTestSuite() { DestroyJobSystemQueue(); }
    // Materials build from a shader of one bare pass.
    void SetUp() override
    {
        shader = Shader::CreateFromCode("Test/NodeMaterial");
        // The fixture owns this object and lends it to the shader. TearDown therefore detaches it
        // and deletes it itself.
        runtime = PLIMO_NEW(ShaderLab::RuntimeShader, kMemShader)();
        ShaderLab::SubShader* subShader = PLIMO_NEW(ShaderLab::SubShader, kMemShader)();
        subShader->AddPass(PLIMO_NEW(ShaderLab::Pass, kMemShader)(ShaderLab::kPassNormal));
        runtime->AddSubShader(subShader);
        shader->SetShaderLabShader(runtime);
    }
    void TearDown() override
    {
        // Order matters here. Callbacks leave the global registry first, then renderers go before
        // the materials they use, materials before their shader, and the base class takes the
        // meshes and the device last.
        ClearRenderNodeCallbacks();
        for (GameObject* host : hosts)
            DestroyObjectImmediateChecked(host, true);
        for (Material* material : materials)
            Object::DestroyAndFree(material);
        // Detaching first keeps the shader from pointing at a deleted object while it is itself
        // being destroyed.
        shader->SetShaderLabShader(nullptr);
        PLIMO_DELETE(runtime, kMemShader);
        Object::DestroyAndFree(shader);
        MeshNodes::TearDown();
    }

    template <typename T>
    T& AddRenderer(uint32_t flags = 0)
    {
        GameObject* host = static_cast<GameObject*>(
            Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
        hosts.push_back(host);
        AddComponent(*host, Transform::GetClassTypeRecord());
        T* renderer = static_cast<T*>(AddComponent(*host, T::GetClassTypeRecord()));
        // A new renderer has one empty slot; the cases give each renderer the materials they draw.
        renderer->SetMaterialCount(0);
        RendererCullNode entry;
        entry.renderer = renderer;
        entry.flags = flags;
        scene.push_back(entry);
        // The index is taken before the push, so entry i of the visible list is i and names
        // scene[i]. Tests rely on this to compare queue order with the order in which renderers
        // were added.
        visible.push_back(int32_t(visible.size()));
        return *renderer;
    }

    Material* MakeMaterial(bool built, int renderQueue = -1)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        materials.push_back(material);
        material->SetCustomRenderQueue(renderQueue);
        // Acquiring the shared data makes sure it exists, and releasing it at once gives back the
        // extra reference. Tests that compare reference counts then start from a baseline this
        // helper did not raise.
        material->AcquireSharedMaterialData()->Release();
        if (!built)
        {
            // A keyword change leaves the pass state to be rebuilt on the main thread.
            ShaderKeywordSet keywords;
            keywords.Enable(1);
            material->SetShaderKeywords(keywords);
        }
        return material;
    }

    static void SetMaterials(Renderer& renderer, std::initializer_list<int32_t> ids)
    {
        const std::vector<int32_t> list(ids);
        // An id of 0 makes an empty slot, which still counts as a slot: {id, 0} gives the renderer
        // two materials' worth of entries.
        renderer.SetMaterialInstanceIDs(list.data(), list.size());
    }

    void StartContext(RenderNodeFillContext& context, RenderNodeQueue& queue)
    {
        // There is one slot for each visible record, the most a builder that makes one node per
        // renderer can need. The resize comes first because it may move the array whose address
        // the context stores. Tests later shrink the queue to the number really filled.
        queue.nodes.resize_initialized(visible.size(), RenderNode());
        context.nodes = queue.nodes.data();
        context.visible = visible.data();
        context.sceneNodes = scene.data();
        context.end = uint32_t(visible.size());
    }

    Shader* shader = nullptr;
    ShaderLab::RuntimeShader* runtime = nullptr;
    std::vector<GameObject*> hosts;
    std::vector<Material*> materials;
    // Contexts and preparation calls are given raw pointers into this vector and the next one, so
    // renderers must be added before those pointers are taken.
    std::vector<RendererCullNode> scene;
    std::vector<int32_t> visible;
};
} // namespace

// The main-thread builder takes its run of mesh renderers, skips those without a mesh or leaving the
// scene, and stops at the first renderer of another type.
TEST_F(MeshNodeBuilding, MainThreadBuilderFillsItsRun)
{
    Material* material = MakeMaterial(false, 2500);
    Mesh* mesh = MakeMesh();
    MeshRenderer& plain = AddRenderer<MeshRenderer>();
    plain.AssignCachedMesh(mesh->GetInstanceID());
    SetMaterials(plain, {material->GetInstanceID(), 0});
    AddRenderer<MeshRenderer>();
    AddRenderer<MeshRenderer>(RendererCullNode::kPendingRemoval).AssignCachedMesh(mesh->GetInstanceID());
    MeshRenderer& batched = AddRenderer<MeshRenderer>();
    batched.AssignCachedMesh(mesh->GetInstanceID());
    batched.SetStaticBatchInfo(StaticBatchInfo{1, 2});
    AddRenderer<SkinnedMeshRenderer>();
    AddRenderer<MeshRenderer>().AssignCachedMesh(mesh->GetInstanceID());
    // The mesh was already uploaded, so marking it again leaves a change waiting for the builder
    // to deal with.
    mesh->MarkChanged(0x3, false);

    RenderNodeQueue queue;
    {
        RenderNodeFillContext context(queue);
        StartContext(context, queue);
        BuildMeshRendererNodes(context);
        // The run covers four records: a plain renderer, one without a mesh, one leaving the scene
        // and a batched one. The skinned renderer at index 4 stops it there, so the mesh renderer
        // after it is not reached. Two of the four give nodes.
        EXPECT_EQ(context.position, 4u);
        ASSERT_EQ(context.outIndex, 2u);
        EXPECT_TRUE(context.deferred.empty());
    }
    // Only the first two of the six slots were filled; the rest are cut off so that releasing the
    // queue deals with real nodes only.
    queue.nodes.resize_uninitialized(2);
    // The pending change was uploaded before the node took the buffers.
    EXPECT_EQ(mesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty), 0);
    // The mesh holds one reference and each of the two nodes another.
    EXPECT_EQ(mesh->GetGeometry().GetRefCount(), 3);

    const RenderNode& first = queue.nodes[0];
    EXPECT_EQ(first.renderer, &plain);
    EXPECT_EQ(first.rendererInstanceID, plain.GetInstanceID());
    EXPECT_EQ(first.meshId, mesh->GetInstanceID());
    EXPECT_EQ(first.batchKind, kRenderNodeBatchable | kRenderNodeNotStaticallyBatched);
    EXPECT_EQ(first.drawCallback, &MeshRenderNodeRender);
    EXPECT_EQ(first.cleanupCallback, &MeshRenderNodeCleanup);
    ASSERT_EQ(first.materialCount, 2);
    EXPECT_NE(first.materials[0].sharedMaterial, nullptr);
    EXPECT_EQ(first.materials[0].customRenderQueue, 2500);
    EXPECT_EQ(first.materials[1].customRenderQueue, -1);
    SharedMaterialData* shared = first.materials[0].sharedMaterial;
    // This count already includes the node's reference, so the release at the end must bring it to
    // one less.
    const int32_t held = shared->GetRefCount();

    const RenderNode& second = queue.nodes[1];
    EXPECT_EQ(second.renderer, &batched);
    EXPECT_EQ(second.batchKind, kRenderNodeBatchable);
    EXPECT_EQ(second.staticBatchSubMeshStart, 1);
    EXPECT_EQ(second.staticBatchSubMeshCount, 2);
    EXPECT_EQ(second.staticBatchId, uint32_t(mesh->GetInstanceID()));
    EXPECT_EQ(second.materialCount, 0);

    queue.nodes[0].drawCallback(queue, 0, 0x3, 0);
    EXPECT_EQ(device.draws.size(), 1u);
    // The run draw of mesh nodes draws the batch they make up.
    ASSERT_EQ(first.drawManyCallback, &MeshRenderNodeRenderMany);
    const BatchItem items[] = {{0, 0}};
    BatchRun run;
    run.items = items;
    run.count = 1;
    first.drawManyCallback(queue, run, 0x3);
    EXPECT_EQ(device.draws.size(), 2u);
    ReleaseRenderNodes(queue);
    EXPECT_EQ(mesh->GetGeometry().GetRefCount(), 1);
    EXPECT_EQ(shared->GetRefCount(), held - 1);
    // The payload pages go back with the nodes, so a released queue keeps no memory from its last
    // use.
    EXPECT_EQ(queue.pages.GetPageCount(), 0u);
}

// The job builder leaves a renderer whose mesh waits for an upload or whose materials are not ready to the
// main thread, holding nothing for it; the preparation fills those after the job's nodes.
TEST_F(MeshNodeBuilding, JobBuilderDefersWhatOnlyTheMainThreadMayDo)
{
    Material* ready = MakeMaterial(true);
    Material* unbuilt = MakeMaterial(false);
    Mesh* dirty = MakeMesh();
    Mesh* clean = MakeMesh();
    MeshRenderer& waitsForUpload = AddRenderer<MeshRenderer>();
    waitsForUpload.AssignCachedMesh(dirty->GetInstanceID());
    MeshRenderer& waitsForMaterial = AddRenderer<MeshRenderer>();
    waitsForMaterial.AssignCachedMesh(clean->GetInstanceID());
    SetMaterials(waitsForMaterial, {ready->GetInstanceID(), unbuilt->GetInstanceID()});
    MeshRenderer& fine = AddRenderer<MeshRenderer>();
    fine.AssignCachedMesh(clean->GetInstanceID());
    SetMaterials(fine, {ready->GetInstanceID()});
    // The mesh is changed after it was assigned, so its renderer reaches the job with an upload
    // still outstanding. Uploading is main-thread work, which is why the job must put this
    // renderer aside.
    dirty->MarkChanged(0x3, false);
    SharedMaterialData* readyShared = &ready->GetSharedMaterialData();
    const int32_t readyRefs = readyShared->GetRefCount();

    {
        RenderNodeQueue queue;
        RenderNodeFillContext context(queue);
        StartContext(context, queue);
        BuildMeshRendererNodesThreaded(context);
        // Deferred entries store positions in the visible list, 0 and 1, so the main thread can
        // find the renderers again. The third renderer takes output slot 0: deferred ones leave no
        // hole within a job.
        ASSERT_EQ(context.deferred.size(), 2u);
        EXPECT_EQ(context.deferred[0].position, 0u);
        EXPECT_EQ(context.deferred[1].position, 1u);
        EXPECT_EQ(context.outIndex, 1u);
        EXPECT_EQ(queue.nodes[0].renderer, &fine);
        // The ready material of the deferred renderer was let go again.
        EXPECT_EQ(readyShared->GetRefCount(), readyRefs + 1);
        EXPECT_NE(dirty->GetStateFlags() & Mesh::kVerticesDirty, 0);
        queue.nodes.resize_uninitialized(context.outIndex);
        ReleaseRenderNodes(queue);
    }

    RegisterRenderNodeCallbacks(Renderer::kRendererMesh, &BuildMeshRendererNodes,
                                &BuildMeshRendererNodesThreaded, nullptr, nullptr);
    RenderNodeQueue queue;
    // The job's one node comes first, then the two deferred renderers in the order they were put
    // aside. The total is again three, so deferring changes the order but loses nothing.
    ASSERT_EQ(PrepareRenderNodes(queue, scene.data(), visible.data(), uint32_t(visible.size()), 0), 3u);
    ASSERT_EQ(queue.nodes.size(), 3u);
    EXPECT_EQ(queue.nodes[0].renderer, &fine);
    EXPECT_EQ(queue.nodes[1].renderer, &waitsForUpload);
    EXPECT_EQ(queue.nodes[2].renderer, &waitsForMaterial);
    ASSERT_EQ(queue.nodes[2].materialCount, 2);
    EXPECT_NE(queue.nodes[2].materials[1].sharedMaterial, nullptr);
    EXPECT_EQ(dirty->GetStateFlags() & Mesh::kVerticesDirty, 0);
    ReleaseRenderNodes(queue);
    EXPECT_EQ(readyShared->GetRefCount(), readyRefs);
    EXPECT_EQ(clean->GetGeometry().GetRefCount(), 1);

    // Without builders for the type the main thread gives each renderer its plain data and materials,
    // nothing to draw with.
    ClearRenderNodeCallbacks();
    ASSERT_EQ(PrepareRenderNodes(queue, scene.data(), visible.data(), uint32_t(visible.size()), 0), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(queue.nodes[i].renderer, scene[i].renderer) << i;
        EXPECT_EQ(queue.nodes[i].drawCallback, nullptr) << i;
        EXPECT_EQ(queue.nodes[i].meshData, nullptr) << i;
    }
    ASSERT_EQ(queue.nodes[1].materialCount, 2);
    // Two of the three renderers use the ready material, so the plain fill takes two references
    // even though these nodes cannot draw.
    EXPECT_EQ(readyShared->GetRefCount(), readyRefs + 2);
    ReleaseRenderNodes(queue);
    EXPECT_EQ(readyShared->GetRefCount(), readyRefs);
}

// Skinned renderers get their nodes on the main thread, jobs or not: with their materials, drawing their
// deformed vertices. One without a mesh or leaving the scene gives none; the run ends at another type.
TEST_F(MeshNodeBuilding, SkinnedRenderersDrawTheirDeformedVerticesWithTheirMaterials)
{
    Material* material = MakeMaterial(true, 2100);
    Mesh* mesh = MakeMesh();
    MeshGeometry& geometry = mesh->GetWritableGeometry();
    Matrix4x4f bind;
    bind.SetIdentity();
    geometry.bindPoses.push_back(bind);
    for (int v = 0; v < 4; ++v)
        geometry.skin.push_back(BoneWeights4{{1, 0, 0, 0}, {0, 0, 0, 0}});
    mesh->ClearSkinCaches();
    // Makes one renderer whose bone is its own Transform. The flags and the mesh are the only
    // things that vary, so a renderer that gives no node does so because of one of those two.
    const auto skinnedOn = [&](uint32_t flags, bool withMesh) -> SkinnedMeshRenderer&
    {
        SkinnedMeshRenderer& renderer = AddRenderer<SkinnedMeshRenderer>(flags);
        const int32_t bones[] = {renderer.GetGameObject().QueryComponent<Transform>()->GetInstanceID()};
        if (withMesh)
            renderer.SetMesh(mesh->GetInstanceID());
        renderer.SetBones(bones, 1);
        renderer.SetQuality(1);
        SetMaterials(renderer, {material->GetInstanceID()});
        return renderer;
    };
    SkinnedMeshRenderer& drawn = skinnedOn(0, true);
    skinnedOn(0, false);
    skinnedOn(RendererCullNode::kPendingRemoval, true);
    AddRenderer<MeshRenderer>().AssignCachedMesh(mesh->GetInstanceID());
    SharedMaterialData* shared = &material->GetSharedMaterialData();
    const int32_t held = shared->GetRefCount();

    {
        RenderNodeQueue queue;
        RenderNodeFillContext context(queue);
        StartContext(context, queue);
        BuildSkinnedMeshRendererNodes(context);
        // Three skinned records are consumed and the mesh renderer at index 3 ends the run. Of the
        // three, the one without a mesh and the one leaving the scene give nothing, which leaves
        // one node.
        EXPECT_EQ(context.position, 3u);
        EXPECT_EQ(context.outIndex, 1u);
        queue.nodes.resize_uninitialized(context.outIndex);
        ReleaseRenderNodes(queue);
        EXPECT_EQ(shared->GetRefCount(), held);
    }

    RegisterRenderNodeCallbacks(Renderer::kRendererMesh, &BuildMeshRendererNodes, &BuildMeshRendererNodesThreaded,
                                nullptr, nullptr);
    // No threaded builder is registered for skinned renderers, so their records are left to the
    // main-thread builder while mesh renderers still go through jobs.
    RegisterRenderNodeCallbacks(Renderer::kRendererSkinnedMesh, &BuildSkinnedMeshRendererNodes, nullptr, nullptr,
                                nullptr);
    RenderNodeQueue queue;
    ASSERT_EQ(PrepareRenderNodes(queue, scene.data(), visible.data(), uint32_t(visible.size()), 0), 2u);
    // Looked up by renderer because jobs' nodes and the main thread's come in separate groups, so
    // the position in the scene does not give the position in the queue.
    const auto skinnedNode =
        std::find_if(queue.nodes.begin(), queue.nodes.end(), [&](const RenderNode& n) { return n.renderer == &drawn; });
    ASSERT_NE(skinnedNode, queue.nodes.end());
    EXPECT_EQ(skinnedNode->rendererKind, int32_t(kRendererSkinned));
    EXPECT_EQ(skinnedNode->meshId, mesh->GetInstanceID());
    ASSERT_EQ(skinnedNode->materialCount, 1);
    EXPECT_EQ(skinnedNode->materials[0].sharedMaterial, shared);
    EXPECT_EQ(skinnedNode->materials[0].customRenderQueue, 2100);
    ASSERT_NE(drawn.GetSkinnedVertexBuffer(), nullptr);
    ASSERT_NE(skinnedNode->drawCallback, nullptr);
    skinnedNode->drawCallback(queue, int(skinnedNode - queue.nodes.begin()), 0x3, 0);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].streams[0].buffer, drawn.GetSkinnedVertexBuffer()->buffer);
    ReleaseRenderNodes(queue);
    EXPECT_EQ(shared->GetRefCount(), held);
}

// Jobs that fill fewer nodes than their range leave gaps that the last nodes of the latest jobs close.
TEST(RenderNodeJobs, CompactionClosesEarlierGapsWithTheLastJobsNodes)
{
    struct Case
    {
        std::vector<uint64_t> rangeCounts;
        std::vector<uint64_t> produced;
        std::vector<int32_t> order;
    };
    // In the first case the jobs filled slots 0, 4 to 7 and 8 to 11. Gaps 1, 2 and 3 take nodes
    // 11, 10 and 9 from the end, leaving nine in a row. In the second only slots 8 and 9 are
    // filled, and they land reversed in slots 0 and 1. A gap at the very end, as in the last case,
    // is simply cut off.
    const Case cases[] = {
        {{4, 4, 4}, {1, 4, 4}, {0, 11, 10, 9, 4, 5, 6, 7, 8}},
        {{4, 4, 4}, {0, 0, 2}, {9, 8}},
        {{4, 4, 4}, {4, 1, 3}, {0, 1, 2, 3, 4, 10, 9, 8}},
        {{4, 4, 3}, {2, 0, 3}, {0, 1, 10, 9, 8}},
        {{4, 4, 4}, {0, 0, 0}, {}},
        {{4}, {2}, {0, 1}},
    };
    for (const Case& c : cases)
    {
        const unsigned jobs = unsigned(c.rangeCounts.size());
        JobRange ranges[kMaxParallelForRanges];
        JobRange produced[kMaxParallelForRanges];
        std::vector<RenderNode> nodes(16);
        uint64_t start = 0;
        for (unsigned i = 0; i < jobs; ++i)
        {
            ranges[i] = JobRange{start, c.rangeCounts[i], jobs};
            produced[i] = JobRange{start, c.produced[i], jobs};
            // A filled slot carries its own index as its id and an empty one carries -1. The
            // output then tells where each node came from, and a gap copied by mistake shows up as
            // -1.
            for (uint64_t k = 0; k < 4; ++k)
                nodes[start + k].rendererInstanceID = k < c.produced[i] ? int32_t(start + k) : -1;
            start += c.rangeCounts[i];
        }
        const uint32_t count = CompactRenderNodeJobOutput(nodes.data(), ranges, produced, jobs);
        ASSERT_EQ(count, c.order.size()) << c.order.size();
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(nodes[i].rendererInstanceID, c.order[i]) << i;
    }
}

// Several jobs over many renderers: those without a mesh leave gaps, one waits for its material and
// one is leaving the scene. The nodes come out contiguous, each renderer once, the main thread's last.
TEST_F(MeshNodeBuilding, ManyJobsGiveContiguousNodesWithTheMainThreadsLast)
{
    RegisterRenderNodeCallbacks(Renderer::kRendererMesh, &BuildMeshRendererNodes,
                                &BuildMeshRendererNodesThreaded, nullptr, nullptr);
    Material* unbuilt = MakeMaterial(false);
    Mesh* mesh = MakeMesh();
    const int kCount = 400, kWithoutMesh = 150, kWaiting = 200, kLeaving = 300;
    for (int i = 0; i < kCount; ++i)
    {
        MeshRenderer& renderer =
            AddRenderer<MeshRenderer>(i == kLeaving ? RendererCullNode::kPendingRemoval : 0);
        if (i >= kWithoutMesh)
            renderer.AssignCachedMesh(mesh->GetInstanceID());
        if (i == kWaiting)
            SetMaterials(renderer, {unbuilt->GetInstanceID()});
    }
    RenderNodeQueue queue;
    // Of 400 renderers, 150 have no mesh, which leaves 250. Taking off the waiting one and the
    // leaving one gives 248 nodes from jobs, and the main thread adds the waiting one back: 249.
    const uint32_t expected = kCount - kWithoutMesh - 2 + 1;
    ASSERT_EQ(PrepareRenderNodes(queue, scene.data(), visible.data(), uint32_t(visible.size()), 0), expected);
    ASSERT_EQ(queue.nodes.size(), expected);
    std::vector<int> seen(kCount, 0);
    for (uint32_t n = 0; n < expected; ++n)
    {
        const BaseRenderer* renderer = queue.nodes[n].renderer;
        const auto at =
            std::find_if(scene.begin(), scene.end(),
                         [&](const RendererCullNode& entry) { return entry.renderer == renderer; });
        ASSERT_NE(at, scene.end()) << n;
        // Counting, not just marking, catches a renderer that compaction moved without dropping
        // the original, as well as one that was lost.
        ++seen[size_t(at - scene.begin())];
    }
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(seen[size_t(i)], i < kWithoutMesh || i == kLeaving ? 0 : 1) << i;
    EXPECT_EQ(queue.nodes[expected - 1].renderer, scene[kWaiting].renderer);
    // Each of the 249 nodes holds the one shared geometry, and the mesh itself adds the last
    // reference, 250 in all.
    EXPECT_EQ(mesh->GetGeometry().GetRefCount(), int32_t(expected) + 1);
    ReleaseRenderNodes(queue);
    EXPECT_EQ(mesh->GetGeometry().GetRefCount(), 1);
}

// Past its page limit the queue hands out no memory and says so; a node that needs a page then fails
// whole, holding nothing.
TEST_F(MeshNodeBuilding, PayloadPagesStopAtTheQueuesLimit)
{
    EXPECT_EQ(RenderNodeQueue().pages.GetMaxPages(), 8192u);
    {
        RenderNodePageAllocator pages("RenderNodeQueue", 2);
        RenderNodePayloadBuffer buffer(pages);
        LogCapture log;
        // A page is 32 KB, as the messages below show, so one request of 30000 bytes fits but two
        // do not. The second request opens the second page and uses up the limit of 2.
        EXPECT_NE(buffer.Allocate(30000), nullptr);
        EXPECT_NE(buffer.Allocate(30000), nullptr);
        EXPECT_TRUE(log.Entries().empty());
        // 40000 bytes need a further page, which the limit forbids. The result is null and one
        // message is logged, while the pages already handed out stay usable.
        EXPECT_EQ(buffer.Allocate(40000), nullptr);
        // What still fits the current page is served from it.
        EXPECT_NE(buffer.Allocate(16), nullptr);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].message,
                  "RenderNodeQueue Page Allocator out of memory. Maximum allowed memory: 64.0 KB");
        EXPECT_EQ(pages.GetPageCount(), 2u);
    }

    Material* material = MakeMaterial(true);
    Mesh* mesh = MakeMesh();
    MeshRenderer& renderer = AddRenderer<MeshRenderer>();
    renderer.AssignCachedMesh(mesh->GetInstanceID());
    SetMaterials(renderer, {material->GetInstanceID()});
    SharedMaterialData* shared = &material->GetSharedMaterialData();
    const int32_t refs = shared->GetRefCount();
    RenderNodeQueue queue(1);
    // Taking a full page uses up the queue's only one, so the next node must ask for another and
    // be refused.
    ASSERT_NE(queue.payload.Allocate(RenderNodePageAllocator::kPageSize), nullptr);
    LogCapture log;
    // The failure comes in the middle of a fill, so whatever was taken by then must be given back:
    // no node remains, and the material and geometry counts are what they were before.
    EXPECT_EQ(AddMeshRendererNode(queue, renderer), -1);
    EXPECT_TRUE(queue.nodes.empty());
    EXPECT_EQ(shared->GetRefCount(), refs);
    EXPECT_EQ(mesh->GetGeometry().GetRefCount(), 1);
    EXPECT_TRUE(
        log.Contains("RenderNodeQueue Page Allocator out of memory. Maximum allowed memory: 32.0 KB"));
}

// Nodes carry their renderer's lightmaps; asked for lighting, they sample probes at the anchor when one
// is loaded, else around their world box, find no tetrahedron without probes, and a renderer that asks
// for a proxy volume blends probes instead.
TEST_F(MeshNodeBuilding, LightingDataFollowsLightmapsAnchorsAndProbeUsage)
{
    RegisterRenderNodeCallbacks(Renderer::kRendererMesh, &BuildMeshRendererNodes,
                                &BuildMeshRendererNodesThreaded, nullptr, nullptr);
    Mesh* mesh = MakeMesh();
    GameObject* anchorHost = static_cast<GameObject*>(
        Object::CreateObjectOfType(GameObject::GetClassTypeRecord(), 0, kMemBaseObject));
    // The anchor's host joins the list for destruction but not the scene, so it is cleaned up like
    // the others without becoming a record to build.
    hosts.push_back(anchorHost);
    Transform* anchor = static_cast<Transform*>(AddComponent(*anchorHost, Transform::GetClassTypeRecord()));
    anchor->SetPosition(Vector3f(5, 6, 7));

    struct Case
    {
        int lightmapIndex;
        bool anchored;
        int usage;
        uint16_t storedIndex;
        int nodeUsage;
        bool logged;
    };
    // Nodes store the lightmap index in 16 bits, with 0xFFFF for none. Index 3 is kept, and -1
    // becomes 0xFFFF. 65535 is 0xFFFF already and passes silently, while 70000 does not fit, so it
    // is logged and stored as none. Probe usage 2, the proxy volume, arrives in the node as 1,
    // blended probes.
    const Case cases[] = {
        {3, false, 1, 3, 1, false},
        {-1, true, 2, 0xFFFF, 1, false},
        {70000, false, 0, 0xFFFF, 0, true},
        {65535, true, 1, 0xFFFF, 1, false},
    };
    for (const Case& c : cases)
    {
        MeshRenderer& renderer = AddRenderer<MeshRenderer>();
        renderer.AssignCachedMesh(mesh->GetInstanceID());
        LogCapture log;
        renderer.SetLightmapIndex(c.lightmapIndex, 0);
        EXPECT_EQ(log.Contains("Lightmap index must be less than 65535"), c.logged) << c.lightmapIndex;
        renderer.SetLightmapST(Vector4f(2, 2, 0.5f, 0.25f), 0);
        renderer.SetLightProbeUsage(c.usage);
        renderer.SetProbeAnchor(c.anchored ? anchor->GetInstanceID() : 0);
    }
    RenderNodeQueue queue;
    // Probe data is filled only on request, through this flag. No renderer here is deferred, so
    // the nodes keep scene order and can be matched with the cases by index.
    ASSERT_EQ(PrepareRenderNodes(queue, scene.data(), visible.data(), uint32_t(visible.size()),
                                 RenderNodeFillContext::kFillLightingData),
              4u);
    for (size_t i = 0; i < 4; ++i)
    {
        const Case& c = cases[i];
        const RenderNode& node = queue.nodes[i];
        ASSERT_EQ(node.renderer, scene[i].renderer) << i;
        EXPECT_EQ(node.lightmapIndex, c.storedIndex) << i;
        EXPECT_EQ(node.dynamicLightmapIndex, 0xFFFF) << i;
        EXPECT_EQ(node.lightmapST.z, 0.5f) << i;
        // The flags word packs several values: bits 16 and 17 hold the probe usage and the low six
        // bits the renderer type.
        EXPECT_EQ(int(node.rendererFlags >> 16 & 3u), c.nodeUsage) << i;
        EXPECT_EQ(int(node.rendererFlags & 0x3F), int(Renderer::kRendererMesh)) << i;
        // An anchor moves only the centre of the sampled box, here to x = 5; the extent stays that
        // of the renderer's world box.
        EXPECT_EQ(node.probeSampleBounds.m_Center.x, c.anchored ? 5.0f : node.worldBounds.m_Center.x) << i;
        EXPECT_EQ(node.probeSampleBounds.m_Extent.x, node.worldBounds.m_Extent.x) << i;
        EXPECT_EQ(node.probeInterpolation.tetrahedronIndex, -1) << i;
        EXPECT_EQ(node.lightProbeProxyVolumeIndex, -1) << i;
    }
    ReleaseRenderNodes(queue);
}

namespace
{
// A projector that appends one callback node at its key, and counts the builds that asked it.
class CountingProjector : public ProjectorCallbackNode
{
public:
    int AddCallbackNode(int32_t key, uint32_t nodeIndex, RenderNodeQueue& queue, RenderNodePayloadBuffer&) override
    {
        ++calls;
        // The slot must already exist when this is called; the projector only writes into it and
        // returns how many nodes it filled.
        RenderNode& node = queue.nodes[nodeIndex];
        node = RenderNode();
        node.nodeKind = 1;
        // The key is stored in the layer so that the test can recognise, in the finished queue,
        // which registration produced the node.
        node.layer = uint32_t(key);
        return 1;
    }
    int calls = 0;
};

// The five renderer sources over the fixture's records: entry i of the fixture goes to source
// sourceOf[i], in order.
struct FiveSources
{
    CullingRendererSource sources[kRendererSourceCount];
    VisibleIndexList lists[kRendererSourceCount];
    std::vector<int32_t> indices[kRendererSourceCount];
    std::vector<RendererCullNode> nodes[kRendererSourceCount];

    FiveSources(const std::vector<RendererCullNode>& scene, const std::vector<int>& sourceOf)
    {
        for (size_t i = 0; i < scene.size(); ++i)
        {
            std::vector<RendererCullNode>& into = nodes[sourceOf[i]];
            // The position is read before the push, so indices count within a source, not within
            // the fixture's scene. Two entries sent to source 1 get 0 and 1 there.
            indices[sourceOf[i]].push_back(int32_t(into.size()));
            into.push_back(scene[i]);
        }
        for (int k = 0; k < kRendererSourceCount; ++k)
        {
            // Addresses are taken only after all the records are in place, since a growing vector
            // may move its contents.
            sources[k].nodes = nodes[k].data();
            sources[k].count = nodes[k].size();
            lists[k].indices = indices[k].data();
            lists[k].size = int32_t(indices[k].size());
        }
    }
    RenderNodeSourceSet Set() const
    {
        // The set only points at this object's arrays, so the object must stay alive until the
        // preparation that uses the set has ended.
        RenderNodeSourceSet set;
        set.sources = sources;
        set.visible = lists;
        return set;
    }
};
} // namespace

// Nodes come from every source in source order, jobs' nodes first and the main thread's after them; an
// empty material slot takes the fallback with queue -1; projectors
// append their callback nodes last, and nothing visible builds nothing at all.
TEST_F(MeshNodeBuilding, TheQueueIsBuiltFromEverySourceWithCallbackNodesLast)
{
    RegisterRenderNodeCallbacks(Renderer::kRendererMesh, &BuildMeshRendererNodes,
                                &BuildMeshRendererNodesThreaded, nullptr, nullptr);
    Material* ready = MakeMaterial(true, 2000);
    Material* unbuilt = MakeMaterial(false);
    Mesh* mesh = MakeMesh();
    const int32_t readyID = ready->GetInstanceID();
    std::vector<int> sourceOf;
    for (int source : {1, 1, 4, 2, 0})
    {
        MeshRenderer& renderer = AddRenderer<MeshRenderer>();
        renderer.AssignCachedMesh(mesh->GetInstanceID());
        SetMaterials(renderer, {readyID});
        sourceOf.push_back(source);
    }
    // An empty slot takes the fallback, which a job takes only once it is built: the main thread fills it.
    SetMaterials(static_cast<MeshRenderer&>(*scene[3].renderer), {readyID, 0});
    // Job-safe fills fail for this one; the main thread takes it after the jobs' nodes.
    SetMaterials(static_cast<MeshRenderer&>(*scene[1].renderer), {unbuilt->GetInstanceID(), 0});
    // A type without builders is left to the main thread's plain fill.
    SetMaterials(AddRenderer<SkinnedMeshRenderer>(), {readyID});
    sourceOf.push_back(3);
    FiveSources five(scene, sourceOf);
    CountingProjector projector;
    ProjectorNodeRegistry& projectors = GetProjectorNodeRegistry();
    // The registry is global and refers to this local projector, which is why it must be removed
    // again before the test returns.
    projectors.Add(3000, projector);
    {
        RenderNodeQueue queue;
        ASSERT_TRUE(EndPrepareRenderNodeQueue(BeginPrepareRenderNodeQueue(
            queue, five.Set(), RenderNodeFillContext::kAppendCallbackNodes)));
        // By source, the jobs fill scene[4] from 0, scene[0] from 1 and scene[2] from 4. The main
        // thread then adds, also by source, scene[1] from 1, scene[3] from 2 and scene[5] from 3.
        const BaseRenderer* expected[] = {scene[4].renderer, scene[0].renderer, scene[2].renderer,
                                          scene[1].renderer, scene[3].renderer, scene[5].renderer};
        ASSERT_EQ(queue.nodes.size(), 7u);
        EXPECT_EQ(queue.rendererNodeCount, 6u);
        EXPECT_EQ(queue.callbackNodeCount, 1u);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(queue.nodes[i].renderer, expected[i]) << i;
        EXPECT_EQ(queue.nodes[6].nodeKind, 1u);
        EXPECT_EQ(queue.nodes[6].layer, 3000u);
        ASSERT_EQ(queue.nodes[4].materialCount, 2);
        EXPECT_EQ(queue.nodes[4].materials[0].customRenderQueue, 2000);
        EXPECT_EQ(queue.nodes[4].materials[1].customRenderQueue, -1);
        EXPECT_EQ(queue.nodes[0].materials[0].customRenderQueue, 2000);
        // This is the skinned renderer, for which no builder is registered: it gets a node with
        // its material but nothing to draw with.
        EXPECT_EQ(queue.nodes[5].drawCallback, nullptr);
    }

    // Nothing visible: no preparation, and the projector is not asked.
    FiveSources none({}, {});
    RenderNodeQueue empty;
    EXPECT_EQ(BeginPrepareRenderNodeQueue(empty, none.Set(), RenderNodeFillContext::kAppendCallbackNodes), nullptr);
    // Ending accepts the null that beginning returns for an empty view and reports false, so the
    // two calls can be chained without a check between them.
    EXPECT_FALSE(EndPrepareRenderNodeQueue(nullptr));
    EXPECT_TRUE(empty.nodes.empty());
    // The single call is from the first queue; the empty one returned before asking any projector.
    EXPECT_EQ(projector.calls, 1);
    projectors.Remove(3000);
    EXPECT_EQ(projectors.GetCount(), 0u);
}

// A job fill that fails hands its entry to the main thread holding nothing: the renderer's sheet and the
// materials it had taken are let go, so the sheet is not counted as shared (and cloned on every later
// write). The finished queue holds exactly one reference per node on the sheet and per material entry,
// and its destruction drops them and cleans each node up once.
TEST_F(MeshNodeBuilding, NodesHoldOneReferencePerSheetAndMaterialAndAFailedJobFillHoldsNone)
{
    Material* ready = MakeMaterial(true);
    Material* unbuilt = MakeMaterial(false);
    Mesh* mesh = MakeMesh();
    MeshRenderer& waits = AddRenderer<MeshRenderer>();
    waits.AssignCachedMesh(mesh->GetInstanceID());
    SetMaterials(waits, {ready->GetInstanceID(), unbuilt->GetInstanceID()});
    const float tint[4] = {1, 0, 0, 1};
    // Writing a property gives the renderer a sheet of its own. Its reference count decides
    // whether later writes can change it in place, so a reference left behind by a failed fill
    // would cost a copy.
    waits.GetWritableCustomProperties().SetVector(1234, tint);
    const ShaderPropertySheet* sheet = waits.GetCustomProperties();
    MeshRenderer& fine = AddRenderer<MeshRenderer>();
    fine.AssignCachedMesh(mesh->GetInstanceID());
    SetMaterials(fine, {ready->GetInstanceID()});
    SharedMaterialData* readyShared = &ready->GetSharedMaterialData();
    const int32_t readyRefs = readyShared->GetRefCount();

    {
        RenderNodeQueue queue;
        RenderNodeFillContext context(queue);
        StartContext(context, queue);
        BuildMeshRendererNodesThreaded(context);
        ASSERT_EQ(context.deferred.size(), 1u);
        EXPECT_EQ(sheet->GetRefCount(), 1) << "the failed fill let the sheet go";
        // The extra reference is the finished node's alone; the one taken for the deferred
        // renderer before its second material proved unready is already gone.
        EXPECT_EQ(readyShared->GetRefCount(), readyRefs + 1);
        // The queue is not released by hand here: leaving the block destroys it, and the count
        // checked after the block shows that the destructor dropped the node's reference.
        queue.nodes.resize_uninitialized(context.outIndex);
    }
    EXPECT_EQ(readyShared->GetRefCount(), readyRefs);

    RegisterRenderNodeCallbacks(Renderer::kRendererMesh, &BuildMeshRendererNodes,
                                &BuildMeshRendererNodesThreaded, nullptr, nullptr);
    {
        RenderNodeQueue queue;
        ASSERT_EQ(PrepareRenderNodes(queue, scene.data(), visible.data(), uint32_t(visible.size()), 0), 2u);
        ASSERT_EQ(queue.nodes[1].renderer, &waits);
        EXPECT_EQ(queue.nodes[1].customProperties, sheet);
        // One reference is the renderer's and one the node's, so the sheet now counts as shared,
        // which makes the write below go to a copy.
        EXPECT_EQ(sheet->GetRefCount(), 2);
        EXPECT_EQ(readyShared->GetRefCount(), readyRefs + 2);
        EXPECT_EQ(mesh->GetGeometry().GetRefCount(), 3);
        // The renderer writing now gets a sheet of its own; the node keeps the values it drew with.
        EXPECT_NE(&waits.GetWritableCustomProperties(), sheet);
        // Only the node still holds the old sheet. It goes when the queue is destroyed, so the
        // pointer must not be read after this block; the last check asks the renderer for its
        // present sheet instead.
        EXPECT_EQ(sheet->GetRefCount(), 1);
    }
    EXPECT_EQ(readyShared->GetRefCount(), readyRefs);
    EXPECT_EQ(mesh->GetGeometry().GetRefCount(), 1) << "each node's clean-up ran once";
    EXPECT_EQ(waits.GetCustomProperties()->GetRefCount(), 1);
}
