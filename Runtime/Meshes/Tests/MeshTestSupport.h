#pragma once

#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What the mesh messages reached, in order: "<user>:<message>".
std::vector<std::string>& MeshMessageLog();

// An object that draws a mesh: linked into its user list, it logs the mesh messages it receives and, when
// asked, unlinks itself while handling one.
class MeshUserRecorder : public Object
{
    PLIMO_DECLARE_OBJECT_CLASS(MeshUserRecorder, Object)
public:
    MeshUserRecorder(MemLabelIdentifier label, ObjectCreationMode mode) : Object(label, mode), link(this) {}
    static void InitializeClass();

    std::string label;
    bool unlinkWhenTold = false;
    SingleObjectLink link;
};

// Keeps the buffers and declarations the meshes ask of the device; can refuse every buffer.
class MeshRecordingDevice final : public RecordingGfxDevice
{
public:
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* data) override
    {
        if (refuseBuffers)
            return nullptr;
        return RecordingGfxDevice::CreateBuffer(desc, data);
    }
    void UpdateBuffer(GfxBuffer* buffer, const void* data, GfxUpdateBufferFlags) override
    {
        ++buffersUpdated;
        std::memcpy(static_cast<Buffer*>(buffer)->bytes.data(), data, buffer->GetBufferSize());
    }
    void SetBufferName(GfxBuffer*, const char* name) override { names.push_back(name); }
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& layout) override
    {
        declarations.push_back(layout);
        return reinterpret_cast<VertexDeclaration*>(uintptr_t(declarations.size()));
    }
    void ReleaseSharedRenderData(ThreadSharedData* data) override
    {
        ++geometryReleases;
        RecordingGfxDevice::ReleaseSharedRenderData(data);
    }

    bool refuseBuffers = false;
    int buffersUpdated = 0;
    int geometryReleases = 0;
    std::vector<std::string> names;
    std::vector<VertexChannelsInfo> declarations;
};

// A recording device made the current device; meshes made in a case are destroyed after it.
class MeshFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Mesh* NewMesh();
    // A mesh of count vertices with positions (i, 2i, -i) and the given extra channels in default formats.
    Mesh* NewMeshWithPositions(uint32_t count, uint32_t extraChannels = 0);
    static void SetIndices(Mesh& mesh, const std::vector<uint16_t>& indices, uint32_t topology);
    static std::vector<uint16_t> BufferIndices(const GfxBuffer* buffer);

    MeshRecordingDevice* m_Device = nullptr;
    std::vector<Mesh*> m_Meshes;
};
