#pragma once

#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"
#include "Runtime/Meshes/Mesh/MeshGeometry.h"
#include "Runtime/Meshes/Rendering/MeshRenderingData.h"
#include "Runtime/RenderLoops/RenderNodes/RenderNodeQueue.h"

#include <deque>
#include <memory>
#include <vector>

// Meshes, nodes and a recording device for drawing cases. Meshes have positions (i, 2i, 3i) and normals
// (0, 1, 0) for vertex i; every node's own draw is logged as "single:<node>".
class RenderNodeScene
{
public:
    struct MeshShape
    {
        uint32_t vertices;
        std::vector<uint16_t> indices;
        GfxPrimitiveType topology = kPrimitiveTriangles;
        // Identifies the device buffers: meshes of one stream id share their streams.
        int streams = 0;
        uint32_t firstVertex = 0;
        uint32_t firstByte = 0;
    };

    RenderNodeScene();
    ~RenderNodeScene();

    // Returns the mesh's index for AddNode.
    int AddMesh(const MeshShape& shape);
    // A mesh node at x = position.
    int AddNode(int mesh, float position = 0.0f);
    std::vector<BatchItem> Items(int first, int count) const;
    BatchRun Run(const std::vector<BatchItem>& items, bool dynamic = true) const;
    MeshGeometry& Geometry(int mesh) { return *m_Geometry[size_t(mesh)]; }

    DrawRecordingDevice device;
    RenderNodeQueue queue;
    static std::vector<std::string>& Log();

private:
    std::vector<MeshGeometry*> m_Geometry;
    std::deque<MeshRenderingData> m_Data;
};
