#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/Testing/RecordingDynamicVBO.h"
#include "Runtime/GfxDevice/VertexChannelsInfo.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <deque>

#include <atomic>
#include <string>
#include <vector>

// A device that keeps what drawing code asks of it: draws with their ranges, world matrices, property
// sheets, markers and buffer writes, over a recording dynamic VBO. Vertex declarations are the 1-based
// number of the layout asked for.
class DrawRecordingDevice : public NullGfxDevice
{
public:
    struct Draw
    {
        GfxBuffer* indexBuffer;
        std::vector<VertexStreamSource> streams;
        std::vector<DrawBuffersRange> ranges;
        VertexDeclaration* declaration;
        uint32_t channelMask;
    };
    // A buffer whose writes land in its bytes.
    class Buffer final : public GfxBuffer
    {
    public:
        explicit Buffer(const GfxBufferDesc& desc) : GfxBuffer(desc), bytes(desc.size) {}
        std::vector<unsigned char> bytes;
    };

    DrawRecordingDevice();
    ~DrawRecordingDevice() override;

    DynamicVBO* CreateDynamicVBO() override;
    bool IsShaderActive(ShaderType stage) override { return (activeStages & (1u << stage)) != 0; }
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& layout) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     uint32_t channelMask) override;
    void SetWorldMatrixAndType(const Matrix4x4f& world, uint32_t transformType) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShaderPropertiesShared(const SharedShaderProperties& properties) override;
    void SetDrawSourceMarker(int kind) override;
    void SetInvertWinding(bool invert) override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    bool AreGraphicsJobsEnabled() override { return graphicsJobs; }
    void OnEndOfFrameCallbacks() override { ++endOfFrameCallbacks; }

    RecordingDynamicVBO& Vbo() { return static_cast<RecordingDynamicVBO&>(GetDynamicVBO()); }

    // Bits by shader stage; the vertex stage is active unless a test says otherwise.
    uint32_t activeStages = 1u << kShaderVertex;
    bool graphicsJobs = false;
    bool refuseBufferWrites = false;
    int endOfFrameCallbacks = 0;

    std::vector<Draw> draws;
    std::vector<VertexChannelsInfo> layouts;
    std::vector<Matrix4x4f> worldMatrices;
    std::vector<uint32_t> transformTypes;
    // Copies of the sheets handed over, which their owners may free at once.
    std::deque<ShaderPropertySheet> sharedSheets;
    std::deque<ShaderPropertySheet> copiedSheets;
    std::vector<int> markers;
    std::vector<bool> windings;
    // "begin:<offset>:<size>" and "end:<bytes>", in order.
    std::vector<std::string> bufferWrites;
    // Every step above in order: "draw", "world", "shared", "copied", "marker:<kind>", "winding:<0|1>".
    std::vector<std::string> events;
};
