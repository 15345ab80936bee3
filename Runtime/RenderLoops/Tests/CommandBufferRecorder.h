/*
 * Serialises commands by appending raw bytes to a borrowed buffer's stream. Each command method
 * calls Begin for the id and then the typed field writers, which all end in Put, where padding and
 * copying happen. No lengths or field tags are written, so the order and width of those calls are
 * the format itself. The stream's size is the only write position, so records can only be
 * appended.
 */
#pragma once

// Writes command-buffer records the way the executor reads them, for tests only: the program itself has
// no recorder. Node-drawing commands count themselves into the buffer, and property blocks are
// registered before a draw names them.
#include "Runtime/Cameras/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/RenderLoops/CommandBuffers/RenderingCommand.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

#include <cstdint>
#include <cstring>

class CommandBufferRecorder
{
public:
    // Keeps a plain reference and takes no count on the buffer, so the buffer must outlive the
    // recorder.
    explicit CommandBufferRecorder(RenderingCommandBuffer& buffer) : m_Buffer(buffer) {}

    // A record's id; pointer records put their first pointer 8-byte aligned after it.
    void Begin(uint32_t id)
    {
        Align(4);
        UInt32(id);
        // The count rises only here, so a draw id written straight through UInt32 would leave
        // nodeDrawCount too low.
        if (id == kRenderCommandDrawRenderer || id == kRenderCommandDrawMesh ||
            id == kRenderCommandDrawMeshInstanced || id == kRenderCommandDrawMeshInstancedIndirect)
            ++m_Buffer.nodeDrawCount;
    }
    void Int32(int32_t value) { Put(&value, 4, 4); }
    void UInt32(uint32_t value) { Put(&value, 4, 4); }
    void Float(float value) { Put(&value, 4, 4); }
    void Int16(int16_t value) { Put(&value, 2, 2); }
    void Byte(uint8_t value) { Put(&value, 1, 1); }
    // Padding depends on where the record starts: an id at offset 0 is followed by four zero
    // bytes, while an id at offset 4 has its pointer directly behind it at 8.
    void Pointer(const void* value) { Put(&value, sizeof(value), 8); }
    void Matrix(const Matrix4x4f& value) { Put(value.m_Data, sizeof(value.m_Data), 4); }
    void TextureRef(int32_t instance, int32_t type, int32_t name)
    {
        Int32(instance);
        Int32(type);
        Int32(name);
    }

    // Takes a reference for the buffer; the index is what draws name.
    int AddPropertyBlock(ShaderPropertySheet& sheet)
    {
        // Adding the same sheet twice takes two references and yields two indices; the first block
        // added to an empty list gets 0.
        sheet.AddRef();
        m_Buffer.propertyBlocks.push_back(&sheet);
        return int(m_Buffer.propertyBlocks.size()) - 1;
    }

    void DrawMesh(const Matrix4x4f& matrix, int32_t mesh, int32_t material, int16_t subMesh, int16_t pass,
                  int32_t block = -1)
    {
        Begin(kRenderCommandDrawMesh);
        Matrix(matrix);
        Int32(mesh);
        Int32(material);
        // The two 16-bit fields fill one 4-byte word together, so the block index after them needs
        // no padding.
        Int16(subMesh);
        Int16(pass);
        Int32(block);
    }
    void DrawRenderer(int32_t renderer, int32_t material, int16_t subMesh, int16_t pass)
    {
        Begin(kRenderCommandDrawRenderer);
        Int32(renderer);
        Int32(material);
        Int16(subMesh);
        Int16(pass);
    }
    void DrawMeshInstancedIndirect(int32_t mesh, int32_t material, int16_t subMesh, int16_t pass,
                                   uint32_t arguments, int32_t offset, int32_t block)
    {
        Begin(kRenderCommandDrawMeshInstancedIndirect);
        Int32(mesh);
        Int32(material);
        Int16(subMesh);
        Int16(pass);
        UInt32(arguments);
        Int32(offset);
        Int32(block);
    }
    // Has the indirect record's layout without arguments and offset: 20 bytes against 28.
    void DrawMeshInstanced(int32_t mesh, int32_t material, int16_t subMesh, int16_t pass, int32_t block)
    {
        Begin(kRenderCommandDrawMeshInstanced);
        Int32(mesh);
        Int32(material);
        Int16(subMesh);
        Int16(pass);
        Int32(block);
    }
    void SetRenderTarget(int32_t instance, int32_t type, int32_t name)
    {
        Begin(kRenderCommandSetRenderTarget);
        TextureRef(instance, type, name);
        Int32(0);
        Int32(-1);
        Int32(0);
    }
    void ClearTargets(uint32_t flags, float r, float g, float b, float a)
    {
        // Field order differs from parameter order: the colour comes first and the flags follow
        // it.
        Begin(kRenderCommandClearTargets);
        Float(r);
        Float(g);
        Float(b);
        Float(a);
        UInt32(flags);
        Float(1.0f);
        UInt32(0);
    }
    // A 32-bit colour texture with no depth buffer.
    void AcquireTemporary(int32_t name, int32_t width, int32_t height)
    {
        Begin(kRenderCommandAcquireTemporaryTexture);
        Int32(name);
        for (int32_t value : {width, height, 1, 1, 0, 0, 2, 2, 0})
            Int32(value);
        UInt32(0);
        Int32(0);
        Int32(1);
        // This single byte ends the record at 57 bytes, so the next Begin pads to 60.
        Byte(0);
    }
    void ReleaseTemporary(int32_t name)
    {
        Begin(kRenderCommandReleaseTemporaryTexture);
        Int32(name);
    }
    void SetGlobalFloat(int32_t name, float value)
    {
        Begin(kRenderCommandSetGlobalFloat);
        Int32(name);
        Float(value);
    }
    void SetShaderKeyword(int32_t keyword, bool enable)
    {
        Begin(kRenderCommandSetShaderKeyword);
        Int32(keyword);
        Byte(enable ? 1 : 0);
    }
    void SetGlobalDepthBias(float bias, float slope)
    {
        Begin(kRenderCommandSetGlobalDepthBias);
        Float(bias);
        Float(slope);
    }
    void SetViewMatrix(const Matrix4x4f& view)
    {
        Begin(kRenderCommandSetCameraMatrices);
        Matrix4x4f identity;
        identity.SetIdentity();
        // The caller's matrix is the second of the two; the identity fills the first place.
        Matrix(identity);
        Matrix(view);
        Byte(0);
        Byte(1);
    }
    void PluginEvent(void (*callback)(int), int32_t eventId)
    {
        Begin(kRenderCommandPluginEvent);
        // Stores the function's address itself, so the stream is meaningful only within this
        // process.
        Pointer(reinterpret_cast<const void*>(callback));
        Int32(eventId);
    }

private:
    // Offsets count from the start of the stream, not from a memory address. The alignment must
    // not be zero.
    void Align(uint32_t alignment)
    {
        while (m_Buffer.stream.size() % alignment != 0)
            m_Buffer.stream.push_back(0);
    }
    // Pads before the value, never after it: with 6 bytes in the stream, a 4-byte value gets two
    // zeros and lands at 8. Bytes keep the host's order.
    void Put(const void* data, size_t size, uint32_t alignment)
    {
        Align(alignment);
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            m_Buffer.stream.push_back(bytes[i]);
    }

    RenderingCommandBuffer& m_Buffer;
};
