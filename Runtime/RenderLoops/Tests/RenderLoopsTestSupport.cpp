/*
 * Builds throwaway meshes and nodes in memory and records their single draws as text. A mesh has
 * to be added before the nodes that use it, since each node keeps a pointer to its mesh's
 * rendering data. The log is one static list shared by all scenes, so constructing a second scene
 * wipes what the first one logged.
 */
#include "Runtime/RenderLoops/Tests/RenderLoopsTestSupport.h"

#include <cstring>
#include <string>

namespace
{
void LogSingle(const RenderNodeQueue&, int nodeIndex, uint32_t, int)
{
    RenderNodeScene::Log().push_back("single:" + std::to_string(nodeIndex));
}
} // namespace

std::vector<std::string>& RenderNodeScene::Log()
{
    static std::vector<std::string> log;
    return log;
}

RenderNodeScene::RenderNodeScene()
{
    Log().clear();
}

RenderNodeScene::~RenderNodeScene()
{
    for (MeshGeometry* geometry : m_Geometry)
        geometry->Release();
}

int RenderNodeScene::AddMesh(const MeshShape& shape)
{
    MeshGeometry* geometry = MeshGeometry::Create(kMemVertexData);
    ChannelFormat formats[kVertexChannelCount];
    GetDefaultChannelFormats(formats);
    const uint32_t streamMasks[kMaxVertexStreams] = {0x3, 0, 0, 0};
    // Vertices before firstVertex are allocated and filled too: firstVertex 2 with 3 vertices
    // makes 5, and the submesh starts at position (2, 4, 6).
    geometry->vertexData.Resize(shape.firstVertex + shape.vertices, 0x3, 0, streamMasks, formats);
    StrideIterator position = geometry->vertexData.MakeStrideIterator(kVertexChannelPosition);
    StrideIterator normal = geometry->vertexData.MakeStrideIterator(kVertexChannelNormal);
    for (uint32_t i = 0; i < shape.firstVertex + shape.vertices; ++i)
    {
        const float p[3] = {float(i), 2.0f * i, 3.0f * i};
        const float n[3] = {0.0f, 1.0f, 0.0f};
        std::memcpy(position.pointer + i * position.stride, p, sizeof(p));
        std::memcpy(normal.pointer + i * normal.stride, n, sizeof(n));
    }
    // Bytes ahead of firstByte stay zero; firstByte 4 with three 16-bit indices gives 10 bytes.
    geometry->indexBuffer.resize_initialized(shape.firstByte + shape.indices.size() * 2, 0);
    if (!shape.indices.empty())
        std::memcpy(geometry->indexBuffer.data() + shape.firstByte, shape.indices.data(),
                    shape.indices.size() * 2);
    SubMesh sub;
    sub.firstByte = shape.firstByte;
    sub.indexCount = uint32_t(shape.indices.size());
    sub.topology = shape.topology;
    sub.firstVertex = shape.firstVertex;
    sub.vertexCount = shape.vertices;
    geometry->subMeshes.push_back(sub);
    m_Geometry.push_back(geometry);

    MeshRenderingData data;
    data.sharedData = geometry;
    // Made-up addresses that serve only as identities and must not be dereferenced; equal stream
    // ids yield equal pointers.
    data.indexBuffer = reinterpret_cast<GfxBuffer*>(uintptr_t(0x1000 + shape.streams));
    data.streams[0] = VertexStreamSource{reinterpret_cast<GfxBuffer*>(uintptr_t(0x2000 + shape.streams)),
                                         geometry->vertexData.GetStream(0).stride};
    data.streamCount = 1;
    // Appending to a deque leaves existing elements in place, so pointers held by earlier nodes
    // stay valid.
    m_Data.push_back(data);
    return int(m_Data.size()) - 1;
}

int RenderNodeScene::AddNode(int mesh, float position)
{
    RenderNode node;
    node.worldMatrix.SetTranslate(Vector3f(position, 0.0f, 0.0f));
    // The index is not checked; it must come from AddMesh on this scene.
    node.meshData = &m_Data[size_t(mesh)];
    node.meshId = mesh + 1;
    node.drawCallback = LogSingle;
    queue.nodes.push_back(node);
    return int(queue.nodes.size()) - 1;
}

std::vector<BatchItem> RenderNodeScene::Items(int first, int count) const
{
    std::vector<BatchItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back(BatchItem{first + i, 0});
    return items;
}

BatchRun RenderNodeScene::Run(const std::vector<BatchItem>& items, bool dynamic) const
{
    BatchRun run;
    // The run borrows the vector's storage, so the items must outlive it and not be resized
    // meanwhile.
    run.items = items.data();
    run.count = items.size();
    run.allowDynamicBatching = dynamic;
    return run;
}
