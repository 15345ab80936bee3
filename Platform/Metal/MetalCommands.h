#pragma once

// Command queues, command buffers and encoders of the Metal-shaped layer. Encoders append every call to
// their device's command log; blits and mip generation run on the CPU when the command buffer completes.

#include "Platform/Metal/MetalPipeline.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace mtl
{
class CommandBuffer;
class Device;

// A drawable of the display layer: a texture to render into and present.
class Drawable : public Object
{
public:
    explicit Drawable(Texture* texture) : m_Texture(Retain(texture)) {}
    ~Drawable() override { Release(m_Texture); }
    Texture* texture() const { return m_Texture; }
    bool presented() const { return m_Presented.load(std::memory_order_acquire); }
    void markPresented() { m_Presented.store(true, std::memory_order_release); }
    const char* kindName() const override { return "Drawable"; }

private:
    Texture* m_Texture;
    std::atomic<bool> m_Presented{false};
};

// The display's layer: hands out drawables of its size and format, cycling through three textures.
class DrawableLayer : public Object
{
public:
    DrawableLayer(Device* device, PixelFormat format, size_t width, size_t height);
    ~DrawableLayer() override;
    // Autoreleased.
    Drawable* nextDrawable();
    int drawablesTaken() const { return m_Taken; }
    PixelFormat pixelFormat() const { return m_Format; }
    const char* kindName() const override { return "DrawableLayer"; }

private:
    Texture* m_Textures[3];
    PixelFormat m_Format;
    int m_Taken = 0;
};

class CommandQueue : public Object
{
public:
    explicit CommandQueue(Device* device) : m_Device(device) {}
    // Autoreleased.
    CommandBuffer* commandBuffer();
    Device* device() const { return m_Device; }
    const char* kindName() const override { return "CommandQueue"; }

private:
    Device* m_Device;
};

class CommandEncoder : public Object
{
public:
    explicit CommandEncoder(CommandBuffer* buffer);
    ~CommandEncoder() override;
    void endEncoding();
    bool isEnded() const { return m_Ended; }
    CommandBuffer* commandBuffer() const { return m_Buffer; }

protected:
    // False, with a violation reported, once the encoder has ended.
    bool CheckOpen(const char* call) const;
    bool CheckBufferIndex(const char* call, size_t index) const;
    void Log(const std::string& line) const;

    CommandBuffer* m_Buffer;
    bool m_Ended = false;
};

// The highest texture index an encoder takes.
const uint32_t kMaxTextureIndex = 30;

// What a render encoder has bound when it draws. Pointers are valid during the observer's call only.
struct DrawSnapshot
{
    struct BufferBinding
    {
        const Buffer* buffer;
        size_t offset;
    };
    uint32_t primitiveType;
    // Vertices, or indices for indexed draws; 0 for indirect draws, whose counts the GPU reads.
    size_t count;
    size_t instanceCount;
    bool indexed;
    bool indirect;
    const RenderPipelineState* pipeline;
    BufferBinding vertexBuffers[kMaxBufferIndex + 1];
    BufferBinding fragmentBuffers[kMaxBufferIndex + 1];
    const Texture* vertexTextures[kMaxTextureIndex + 1];
    const Texture* fragmentTextures[kMaxTextureIndex + 1];
};

class RenderCommandEncoder : public CommandEncoder
{
public:
    RenderCommandEncoder(CommandBuffer* buffer, const RenderPassDescriptor& pass);
    ~RenderCommandEncoder() override;

    void setRenderPipelineState(RenderPipelineState* state);
    void setDepthStencilState(DepthStencilState* state);
    void setVertexBuffer(Buffer* buffer, size_t offset, size_t index);
    void setFragmentBuffer(Buffer* buffer, size_t offset, size_t index);
    void setVertexBufferOffset(size_t offset, size_t index);
    void setFragmentBufferOffset(size_t offset, size_t index);
    void setVertexTexture(Texture* texture, size_t index);
    void setFragmentTexture(Texture* texture, size_t index);
    void setVertexSamplerState(SamplerState* sampler, size_t index);
    void setFragmentSamplerState(SamplerState* sampler, size_t index);
    void setViewport(double x, double y, double width, double height, double znear, double zfar);
    void setScissorRect(size_t x, size_t y, size_t width, size_t height);
    void setCullMode(uint32_t mode);
    void setFrontFacingWinding(uint32_t winding);
    void setDepthBias(float bias, float slopeScale, float clamp);
    void setStencilReferenceValue(uint32_t value);
    void setTriangleFillMode(uint32_t mode);
    void drawPrimitives(uint32_t type, size_t start, size_t count, size_t instanceCount);
    void drawIndexedPrimitives(uint32_t type, size_t indexCount, uint32_t indexType, Buffer* indexBuffer,
                               size_t indexBufferOffset, size_t instanceCount, intptr_t baseVertex);
    // Arguments read by the GPU from the buffer at the offset.
    void drawPrimitives(uint32_t type, Buffer* indirectBuffer, size_t indirectBufferOffset);
    void drawIndexedPrimitives(uint32_t type, uint32_t indexType, Buffer* indexBuffer, size_t indexBufferOffset,
                               Buffer* indirectBuffer, size_t indirectBufferOffset);
    const AttachmentFormats& passFormats() const { return m_PassFormats; }
    const char* kindName() const override { return "RenderCommandEncoder"; }

private:
    bool CheckDraw(const char* call) const;
    bool CheckTextureIndex(const char* call, size_t index) const;
    void NotifyDraw(uint32_t type, size_t count, size_t instanceCount, bool indexed, bool indirect) const;

    AttachmentFormats m_PassFormats;
    RenderPipelineState* m_Pipeline = nullptr;
    Buffer* m_VertexBuffers[kMaxBufferIndex + 1] = {};
    Buffer* m_FragmentBuffers[kMaxBufferIndex + 1] = {};
    size_t m_VertexOffsets[kMaxBufferIndex + 1] = {};
    size_t m_FragmentOffsets[kMaxBufferIndex + 1] = {};
    Texture* m_VertexTextures[kMaxTextureIndex + 1] = {};
    Texture* m_FragmentTextures[kMaxTextureIndex + 1] = {};
};

class BlitCommandEncoder : public CommandEncoder
{
public:
    using CommandEncoder::CommandEncoder;
    void copyFromTexture(Texture* source, size_t sourceSlice, size_t sourceLevel, Origin sourceOrigin,
                         Size size, Texture* destination, size_t destinationSlice, size_t destinationLevel,
                         Origin destinationOrigin);
    void copyFromBuffer(Buffer* source, size_t sourceOffset, Buffer* destination, size_t destinationOffset,
                        size_t size);
    void generateMipmapsForTexture(Texture* texture);
    void fillBuffer(Buffer* buffer, Range range, uint8_t value);
    const char* kindName() const override { return "BlitCommandEncoder"; }
};

class ComputeCommandEncoder : public CommandEncoder
{
public:
    using CommandEncoder::CommandEncoder;
    ~ComputeCommandEncoder() override { Release(m_Pipeline); }
    void setComputePipelineState(ComputePipelineState* state);
    void setBuffer(Buffer* buffer, size_t offset, size_t index);
    void setBufferOffset(size_t offset, size_t index);
    void setTexture(Texture* texture, size_t index);
    void setSamplerState(SamplerState* sampler, size_t index);
    void dispatchThreadgroups(Size groups, Size threadsPerGroup);
    void dispatchThreadgroupsWithIndirectBuffer(Buffer* indirectBuffer, size_t indirectBufferOffset,
                                                Size threadsPerGroup);
    const char* kindName() const override { return "ComputeCommandEncoder"; }

private:
    ComputePipelineState* m_Pipeline = nullptr;
};

class CommandBuffer : public Object
{
public:
    typedef std::function<void(CommandBuffer*)> Handler;

    explicit CommandBuffer(CommandQueue* queue);
    ~CommandBuffer() override;

    // Autoreleased encoders; one may be open at a time.
    RenderCommandEncoder* renderCommandEncoderWithDescriptor(const RenderPassDescriptor* pass);
    BlitCommandEncoder* blitCommandEncoder();
    ComputeCommandEncoder* computeCommandEncoder();

    void enqueue();
    void commit();
    // Blocks until completed; on a device whose GPU clock the test drives, the wait completes it.
    void waitUntilCompleted();
    void addCompletedHandler(Handler handler);
    void presentDrawable(Drawable* drawable);
    CommandBufferStatus status() const { return m_Status.load(std::memory_order_acquire); }
    CommandQueue* commandQueue() const { return m_Queue; }
    Device* device() const { return m_Queue->device(); }
    const char* kindName() const override { return "CommandBuffer"; }

    // For encoders: the open encoder, work to run at completion, and the log.
    void EncoderEnded(CommandEncoder* encoder);
    void AddCompletionWork(std::function<void()> work);
    void Log(const std::string& line) const;
    // For the device: runs the work and the handlers, then marks the buffer completed.
    void Complete();

private:
    bool BeginEncoder(const char* what);

    CommandQueue* m_Queue;
    CommandEncoder* m_OpenEncoder = nullptr;
    std::atomic<CommandBufferStatus> m_Status{kCommandBufferStatusNotEnqueued};
    std::vector<Handler> m_Handlers;
    std::vector<std::function<void()>> m_Work;
    std::vector<Drawable*> m_Drawables;
};

// Formats a command-log argument: an object's log name, or "nil".
std::string LogName(const Object* object);
} // namespace mtl
