/*
 * Notes each drawing call in a typed list and, for most of them, also as a word in events, so a
 * test can check both the arguments and the order across kinds of call. Buffers are real memory
 * that writes land in, and their begin and end calls go to bufferWrites instead of events.
 */
#include "Runtime/GfxDevice/Testing/DrawRecordingDevice.h"

#include "Runtime/Core/Memory/MemoryManager.h"

DrawRecordingDevice::DrawRecordingDevice() = default;

DrawRecordingDevice::~DrawRecordingDevice()
{
    // Virtual calls reach this class's overrides only until its destructor ends, so the releases
    // run here and not in the base.
    ReleaseDeviceResources();
    ReleaseDynamicVBO();
}

DynamicVBO* DrawRecordingDevice::CreateDynamicVBO()
{
    return PLIMO_NEW(RecordingDynamicVBO, kMemGfxDevice)();
}

VertexDeclaration* DrawRecordingDevice::GetVertexDeclaration(const VertexChannelsInfo& layout)
{
    // The handle is the count after the push: the first layout gives 1, so a handle is not null,
    // and handle n stands for layouts[n - 1]. It is a number and must not be dereferenced. Asking
    // for an equal layout again gives a new handle.
    layouts.push_back(layout);
    return reinterpret_cast<VertexDeclaration*>(layouts.size());
}

void DrawRecordingDevice::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams,
                                      int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                                      VertexDeclaration* declaration, uint32_t channelMask)
{
    // Streams and ranges are copied, so the caller's arrays may go after the call; the index
    // buffer stays a plain pointer.
    draws.push_back({indexBuffer, std::vector<VertexStreamSource>(streams, streams + streamCount),
                     std::vector<DrawBuffersRange>(ranges, ranges + rangeCount), declaration, channelMask});
    events.push_back("draw");
}

void DrawRecordingDevice::SetWorldMatrixAndType(const Matrix4x4f& world, uint32_t transformType)
{
    NullGfxDevice::SetWorldMatrixAndType(world, transformType);
    worldMatrices.push_back(world);
    transformTypes.push_back(transformType);
    events.push_back("world");
}

void DrawRecordingDevice::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    copiedSheets.emplace_back(properties, kMemTempAlloc);
    events.push_back("copied");
}

void DrawRecordingDevice::SetShaderPropertiesShared(const SharedShaderProperties& properties)
{
    // A null sheet still leaves a "shared" event, so sharedSheets can hold fewer entries than
    // there are such events.
    if (properties.properties != nullptr)
        sharedSheets.emplace_back(*properties.properties, kMemTempAlloc);
    events.push_back("shared");
}

void DrawRecordingDevice::SetDrawSourceMarker(int kind)
{
    markers.push_back(kind);
    events.push_back("marker:" + std::to_string(kind));
}

void DrawRecordingDevice::SetInvertWinding(bool invert)
{
    windings.push_back(invert);
    events.push_back(invert ? "winding:1" : "winding:0");
}

GfxBuffer* DrawRecordingDevice::CreateBuffer(const GfxBufferDesc& desc, const void*)
{
    // The initial data is not kept: the bytes start as desc.size zeros.
    Buffer* buffer = PLIMO_NEW(Buffer, kMemGfxDevice)(desc);
    LinkBuffer(buffer);
    return buffer;
}

void DrawRecordingDevice::DeleteBuffer(GfxBuffer* buffer)
{
    UnlinkBuffer(buffer);
    PLIMO_DELETE(buffer, kMemGfxDevice);
}

void* DrawRecordingDevice::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    // Noted before the check, so a refused write leaves its "begin" entry too.
    bufferWrites.push_back("begin:" + std::to_string(offset) + ":" + std::to_string(size));
    Buffer* b = static_cast<Buffer*>(buffer);
    // In a buffer of 16 bytes, offset 8 with size 8 ends at 16 and is granted, while size 9 is
    // refused with null.
    if (refuseBufferWrites || offset + size > b->bytes.size())
        return nullptr;
    return b->bytes.data() + offset;
}

void DrawRecordingDevice::EndBufferWrite(GfxBuffer*, size_t bytesWritten)
{
    bufferWrites.push_back("end:" + std::to_string(bytesWritten));
}
