/*
 * Records Metal-style commands as log lines, checks them against the API's usage rules and carries
 * out copies and fills on the CPU. A queue makes command buffers, and a command buffer makes one
 * encoder at a time, which must end before the next begins or the buffer is committed. Encoder
 * calls validate and log at once, but blit work is queued as closures and touches memory only when
 * Complete runs after the commit. Draws and dispatches render nothing: they are checked and
 * logged, and draws are also shown to an optional observer. Broken rules go to ReportViolation,
 * after which a call either stops or carries on, as each method decides.
 */
#include "Platform/Metal/MetalCommands.h"

#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalValidation.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace mtl
{
namespace
{
// Declared separately so the format attribute can be attached, which lets the compiler check
// arguments against the format string.
std::string Args(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Args(const char* format, ...)
{
    // Longer text is cut to 255 characters plus the terminator, so object names, which can be of
    // any length, are joined on outside this helper in the log lines.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// Averages 2 x 2 texels per byte for formats of 8-bit channels; other formats take the top-left texel.
void DownsampleLevel(const Texture& texture, size_t slice, size_t level)
{
    const PixelFormatLayout layout = GetPixelFormatLayout(texture.pixelFormat());
    // Block-compressed formats have no single texels to average, so their smaller levels are left
    // as they were.
    if (layout.blockWidth != 1 || layout.blockHeight != 1)
        return;
    const size_t bpp = layout.blockBytes;
    const bool bytewise =
        texture.pixelFormat() == 70 || texture.pixelFormat() == 71 || texture.pixelFormat() == 80 ||
        texture.pixelFormat() == 81 || texture.pixelFormat() == 10 || texture.pixelFormat() == 11 ||
        texture.pixelFormat() == 1 || texture.pixelFormat() == 30 || texture.pixelFormat() == 31;
    // The source is the next larger level, so level must be at least 1 and the level before it
    // must already be filled.
    const size_t sw = texture.levelWidth(level - 1), sh = texture.levelHeight(level - 1);
    const size_t dw = texture.levelWidth(level), dh = texture.levelHeight(level);
    const uint8_t* source = texture.imageBytes(slice, level - 1);
    uint8_t* destination = texture.imageBytes(slice, level);
    for (size_t y = 0; y < dh; ++y)
        for (size_t x = 0; x < dw; ++x)
        {
            // Clamping to the last texel covers a side that is already 1 wide: x0 and x1 are then
            // both 0 and the texel counts twice. With a source width of 5 and a target of 2, x = 1
            // reads columns 2 and 3, and column 4 goes unused.
            const size_t x0 = std::min(2 * x, sw - 1), x1 = std::min(2 * x + 1, sw - 1);
            const size_t y0 = std::min(2 * y, sh - 1), y1 = std::min(2 * y + 1, sh - 1);
            uint8_t* out = destination + (y * dw + x) * bpp;
            for (size_t b = 0; b < bpp; ++b)
            {
                if (!bytewise)
                {
                    out[b] = source[(y0 * sw + x0) * bpp + b];
                    continue;
                }
                const unsigned sum = source[(y0 * sw + x0) * bpp + b] + source[(y0 * sw + x1) * bpp + b] +
                                     source[(y1 * sw + x0) * bpp + b] + source[(y1 * sw + x1) * bpp + b];
                // Adding 2 rounds to nearest: texels 10, 11, 11 and 11 sum to 43, and 45 / 4 gives
                // 11 where plain division would give 10.
                out[b] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
}
} // namespace

// Lets log lines name an unbound slot without each caller testing for null.
std::string LogName(const Object* object)
{
    return object != nullptr ? object->logName() : std::string("nil");
}

DrawableLayer::DrawableLayer(Device* device, PixelFormat format, size_t width, size_t height)
    : m_Format(format)
{
    TextureDescriptor descriptor;
    descriptor.pixelFormat = format;
    descriptor.width = width;
    descriptor.height = height;
    // Shader read is asked for beside render target, so a drawable's contents can be sampled as
    // well as drawn to.
    descriptor.usage = kTextureUsageRenderTarget | kTextureUsageShaderRead;
    for (int i = 0; i < 3; ++i)
    {
        m_Textures[i] = device->newTextureWithDescriptor(&descriptor);
        // Creation may give null, and such a slot stays empty; the destructor's loop passes over
        // the same three slots.
        if (m_Textures[i] != nullptr)
            m_Textures[i]->setLabel(("Drawable" + std::to_string(i)).c_str());
    }
}

DrawableLayer::~DrawableLayer()
{
    for (Texture* texture : m_Textures)
        Release(texture);
}

Drawable* DrawableLayer::nextDrawable()
{
    // The three textures go round in turn: calls 0, 1, 2 and 3 give textures 0, 1, 2 and 0.
    // Nothing waits for an earlier drawable to be presented.
    Texture* texture = m_Textures[m_Taken % 3];
    ++m_Taken;
    // The caller gets an autoreleased object and must retain it to keep it beyond the current
    // pool, as presentDrawable does.
    return static_cast<Drawable*>((new Drawable(texture))->autorelease());
}

CommandBuffer* CommandQueue::commandBuffer()
{
    return static_cast<CommandBuffer*>((new CommandBuffer(this))->autorelease());
}

// The reference keeps the command buffer alive for as long as the encoder can log to it or tell it
// that encoding ended.
CommandEncoder::CommandEncoder(CommandBuffer* buffer) : m_Buffer(Retain(buffer))
{
}

CommandEncoder::~CommandEncoder()
{
    if (!m_Ended)
        ReportViolation("command encoder released without endEncoding");
    Release(m_Buffer);
}

void CommandEncoder::endEncoding()
{
    if (!CheckOpen("endEncoding"))
        return;
    // Marked ended before the buffer is told, and from here on CheckOpen turns every later call on
    // this encoder into a violation, a second endEncoding included.
    m_Ended = true;
    Log("endEncoding");
    m_Buffer->EncoderEnded(this);
}

bool CommandEncoder::CheckOpen(const char* call) const
{
    if (!m_Ended)
        return true;
    ReportViolation("%s called on %s after endEncoding", call, kindName());
    return false;
}

// The limit is the highest allowed index, not a count, so an index equal to it passes. Callers
// must stop on false, because the index goes straight into fixed arrays.
bool CommandEncoder::CheckBufferIndex(const char* call, size_t index) const
{
    if (index <= kMaxBufferIndex)
        return true;
    ReportViolation("%s: buffer index %zu above %u", call, index, kMaxBufferIndex);
    return false;
}

// Lines pass through the command buffer to its queue's device, so encoders of different buffers
// write to one log in call order.
void CommandEncoder::Log(const std::string& line) const
{
    m_Buffer->Log(line);
}

// The pass formats are taken once here, and each pipeline set later is compared with them.
RenderCommandEncoder::RenderCommandEncoder(CommandBuffer* buffer, const RenderPassDescriptor& pass)
    : CommandEncoder(buffer), m_PassFormats(pass.formats())
{
}

RenderCommandEncoder::~RenderCommandEncoder()
{
    // The binding slots hold references for the whole pass, so objects bound by the caller can be
    // released by it before the encoder goes.
    Release(m_Pipeline);
    for (Buffer* buffer : m_VertexBuffers)
        Release(buffer);
    for (Buffer* buffer : m_FragmentBuffers)
        Release(buffer);
    for (Texture* texture : m_VertexTextures)
        Release(texture);
    for (Texture* texture : m_FragmentTextures)
        Release(texture);
}

bool RenderCommandEncoder::CheckTextureIndex(const char* call, size_t index) const
{
    if (index <= kMaxTextureIndex)
        return true;
    ReportViolation("%s: texture index %zu above %u", call, index, kMaxTextureIndex);
    return false;
}

// Hands the observer the complete binding state as it stands at this draw. Indirect draws pass
// zero for both counts, because their real counts lie in the argument buffer, which isn't read
// here.
void RenderCommandEncoder::NotifyDraw(uint32_t type, size_t count, size_t instanceCount, bool indexed,
                                      bool indirect) const
{
    const std::function<void(const DrawSnapshot&)>& observer = m_Buffer->device()->settings().drawObserver;
    // Without an observer the snapshot is never built, which spares each draw the copying of every
    // slot.
    if (!observer)
        return;
    DrawSnapshot snapshot;
    snapshot.primitiveType = type;
    snapshot.count = count;
    snapshot.instanceCount = instanceCount;
    snapshot.indexed = indexed;
    snapshot.indirect = indirect;
    snapshot.pipeline = m_Pipeline;
    // Both limits are highest indices, hence the inclusive loops.
    for (uint32_t i = 0; i <= kMaxBufferIndex; ++i)
    {
        snapshot.vertexBuffers[i] = {m_VertexBuffers[i], m_VertexOffsets[i]};
        snapshot.fragmentBuffers[i] = {m_FragmentBuffers[i], m_FragmentOffsets[i]};
    }
    for (uint32_t i = 0; i <= kMaxTextureIndex; ++i)
    {
        snapshot.vertexTextures[i] = m_VertexTextures[i];
        snapshot.fragmentTextures[i] = m_FragmentTextures[i];
    }
    observer(snapshot);
}

void RenderCommandEncoder::setRenderPipelineState(RenderPipelineState* state)
{
    if (!CheckOpen("setRenderPipelineState"))
        return;
    // Setting null is allowed and unbinds the pipeline; the next draw then reports it.
    if (state != nullptr)
    {
        const AttachmentFormats& want = state->formats();
        // Every attachment is compared, unused ones too, so a pipeline that expects a colour
        // target the pass lacks is reported just like a wrong format. Each mismatch gets its own
        // report, and the pipeline is bound all the same.
        for (int i = 0; i < kMaxColorAttachments; ++i)
            if (want.colors[i] != m_PassFormats.colors[i])
                ReportViolation("pipeline %s colour attachment %d format %u, pass has %u",
                                state->logName().c_str(), i, want.colors[i], m_PassFormats.colors[i]);
        if (want.depth != m_PassFormats.depth || want.stencil != m_PassFormats.stencil)
            ReportViolation("pipeline %s depth/stencil formats %u/%u, pass has %u/%u",
                            state->logName().c_str(), want.depth, want.stencil, m_PassFormats.depth,
                            m_PassFormats.stencil);
        if (want.sampleCount != m_PassFormats.sampleCount)
            ReportViolation("pipeline %s sample count %zu, pass has %zu", state->logName().c_str(),
                            want.sampleCount, m_PassFormats.sampleCount);
    }
    Assign(m_Pipeline, state);
    Log("setRenderPipelineState " + LogName(state));
}

// The state is logged but not kept, so it doesn't appear in draw snapshots.
void RenderCommandEncoder::setDepthStencilState(DepthStencilState* state)
{
    if (CheckOpen("setDepthStencilState"))
        Log("setDepthStencilState " + LogName(state));
}

void RenderCommandEncoder::setVertexBuffer(Buffer* buffer, size_t offset, size_t index)
{
    if (!CheckOpen("setVertexBuffer") || !CheckBufferIndex("setVertexBuffer", index))
        return;
    // An offset equal to the length is accepted; one beyond it is reported, yet the binding still
    // takes place so that the log and snapshots show what the caller asked for.
    if (buffer != nullptr && offset > buffer->length())
        ReportViolation("setVertexBuffer: offset %zu past buffer %s of %zu bytes", offset,
                        buffer->logName().c_str(), buffer->length());
    Assign(m_VertexBuffers[index], buffer);
    m_VertexOffsets[index] = offset;
    Log("setVertexBuffer " + LogName(buffer) + Args(" %zu %zu", offset, index));
}

void RenderCommandEncoder::setFragmentBuffer(Buffer* buffer, size_t offset, size_t index)
{
    if (!CheckOpen("setFragmentBuffer") || !CheckBufferIndex("setFragmentBuffer", index))
        return;
    if (buffer != nullptr && offset > buffer->length())
        ReportViolation("setFragmentBuffer: offset %zu past buffer %s of %zu bytes", offset,
                        buffer->logName().c_str(), buffer->length());
    Assign(m_FragmentBuffers[index], buffer);
    m_FragmentOffsets[index] = offset;
    Log("setFragmentBuffer " + LogName(buffer) + Args(" %zu %zu", offset, index));
}

void RenderCommandEncoder::setVertexBufferOffset(size_t offset, size_t index)
{
    if (!CheckOpen("setVertexBufferOffset") || !CheckBufferIndex("setVertexBufferOffset", index))
        return;
    // Changing only the offset makes sense for a slot that already has a buffer. An empty slot is
    // reported, but the offset is stored regardless.
    if (m_VertexBuffers[index] == nullptr)
        ReportViolation("setVertexBufferOffset: no buffer at index %zu", index);
    m_VertexOffsets[index] = offset;
    Log(Args("setVertexBufferOffset %zu %zu", offset, index));
}

void RenderCommandEncoder::setFragmentBufferOffset(size_t offset, size_t index)
{
    if (!CheckOpen("setFragmentBufferOffset") || !CheckBufferIndex("setFragmentBufferOffset", index))
        return;
    if (m_FragmentBuffers[index] == nullptr)
        ReportViolation("setFragmentBufferOffset: no buffer at index %zu", index);
    m_FragmentOffsets[index] = offset;
    Log(Args("setFragmentBufferOffset %zu %zu", offset, index));
}

void RenderCommandEncoder::setVertexTexture(Texture* texture, size_t index)
{
    if (!CheckOpen("setVertexTexture") || !CheckTextureIndex("setVertexTexture", index))
        return;
    // Null is a valid argument here and empties the slot.
    Assign(m_VertexTextures[index], texture);
    Log("setVertexTexture " + LogName(texture) + Args(" %zu", index));
}

void RenderCommandEncoder::setFragmentTexture(Texture* texture, size_t index)
{
    if (!CheckOpen("setFragmentTexture") || !CheckTextureIndex("setFragmentTexture", index))
        return;
    Assign(m_FragmentTextures[index], texture);
    Log("setFragmentTexture " + LogName(texture) + Args(" %zu", index));
}

// Samplers are logged only; unlike textures they take no slot in the encoder and no part in
// snapshots.
void RenderCommandEncoder::setVertexSamplerState(SamplerState* sampler, size_t index)
{
    if (CheckOpen("setVertexSamplerState"))
        Log("setVertexSamplerState " + LogName(sampler) + Args(" %zu", index));
}

void RenderCommandEncoder::setFragmentSamplerState(SamplerState* sampler, size_t index)
{
    if (CheckOpen("setFragmentSamplerState"))
        Log("setFragmentSamplerState " + LogName(sampler) + Args(" %zu", index));
}

void RenderCommandEncoder::setViewport(double x, double y, double width, double height, double znear,
                                       double zfar)
{
    if (CheckOpen("setViewport"))
        Log(Args("setViewport %g %g %g %g %g %g", x, y, width, height, znear, zfar));
}

void RenderCommandEncoder::setScissorRect(size_t x, size_t y, size_t width, size_t height)
{
    if (CheckOpen("setScissorRect"))
        Log(Args("setScissorRect %zu %zu %zu %zu", x, y, width, height));
}

void RenderCommandEncoder::setCullMode(uint32_t mode)
{
    if (CheckOpen("setCullMode"))
        Log(Args("setCullMode %u", mode));
}

void RenderCommandEncoder::setFrontFacingWinding(uint32_t winding)
{
    if (CheckOpen("setFrontFacingWinding"))
        Log(Args("setFrontFacingWinding %u", winding));
}

void RenderCommandEncoder::setDepthBias(float bias, float slopeScale, float clamp)
{
    if (CheckOpen("setDepthBias"))
        Log(Args("setDepthBias %g %g %g", bias, slopeScale, clamp));
}

void RenderCommandEncoder::setStencilReferenceValue(uint32_t value)
{
    if (CheckOpen("setStencilReferenceValue"))
        Log(Args("setStencilReferenceValue %u", value));
}

void RenderCommandEncoder::setTriangleFillMode(uint32_t mode)
{
    if (CheckOpen("setTriangleFillMode"))
        Log(Args("setTriangleFillMode %u", mode));
}

// Shared gate of the four draw calls: false means the violation has been reported already and the
// caller just returns, with neither a log line nor a notification.
bool RenderCommandEncoder::CheckDraw(const char* call) const
{
    if (!CheckOpen(call))
        return false;
    if (m_Pipeline == nullptr)
    {
        ReportViolation("%s without a render pipeline state", call);
        return false;
    }
    return true;
}

void RenderCommandEncoder::drawPrimitives(uint32_t type, size_t start, size_t count, size_t instanceCount)
{
    if (!CheckDraw("drawPrimitives"))
        return;
    // The line is written before the observer runs, so an observer that reads the log finds its
    // own draw as the last entry.
    Log(Args("drawPrimitives %u %zu %zu %zu", type, start, count, instanceCount));
    NotifyDraw(type, count, instanceCount, false, false);
}

void RenderCommandEncoder::drawIndexedPrimitives(uint32_t type, size_t indexCount, uint32_t indexType,
                                                 Buffer* indexBuffer, size_t indexBufferOffset,
                                                 size_t instanceCount, intptr_t baseVertex)
{
    if (!CheckDraw("drawIndexedPrimitives"))
        return;
    // An index takes 4 bytes for the 32-bit type and 2 for any other value.
    const size_t indexBytes = indexType == kIndexTypeUInt32 ? 4 : 2;
    if (indexBuffer == nullptr)
    {
        ReportViolation("drawIndexedPrimitives without an index buffer");
        return;
    }
    // The offset must be a multiple of the index size and lie inside the buffer; testing that
    // first keeps the unsigned subtraction from wrapping, and dividing avoids the overflow that
    // multiplying the count could cause. A 12-byte buffer at offset 4 has room for (12 - 4) / 2 =
    // 4 short indices, so 5 are refused.
    if (indexBufferOffset % indexBytes != 0 || indexBufferOffset > indexBuffer->length() ||
        indexCount > (indexBuffer->length() - indexBufferOffset) / indexBytes)
    {
        ReportViolation(
            "drawIndexedPrimitives: %zu indices at offset %zu outside index buffer %s of %zu bytes",
            indexCount, indexBufferOffset, indexBuffer->logName().c_str(), indexBuffer->length());
        return;
    }
    Log("drawIndexedPrimitives " + Args("%u %zu %u ", type, indexCount, indexType) + LogName(indexBuffer) +
        Args(" %zu %zu %ld", indexBufferOffset, instanceCount, static_cast<long>(baseVertex)));
    NotifyDraw(type, indexCount, instanceCount, true, false);
}

void RenderCommandEncoder::drawPrimitives(uint32_t type, Buffer* indirectBuffer, size_t indirectBufferOffset)
{
    if (!CheckDraw("drawPrimitives"))
        return;
    // The arguments need 16 bytes from the offset on: a 64-byte buffer takes offsets up to 48,
    // while 49 leaves 15 and is refused. The range test comes first so that the subtraction can't
    // wrap.
    if (indirectBuffer == nullptr || indirectBufferOffset > indirectBuffer->length() ||
        indirectBuffer->length() - indirectBufferOffset < 16)
    {
        ReportViolation("drawPrimitives: indirect arguments outside their buffer");
        return;
    }
    Log(Args("drawPrimitives %u indirect ", type) + LogName(indirectBuffer) +
        Args(" %zu", indirectBufferOffset));
    NotifyDraw(type, 0, 0, false, true);
}

void RenderCommandEncoder::drawIndexedPrimitives(uint32_t type, uint32_t indexType, Buffer* indexBuffer,
                                                 size_t indexBufferOffset, Buffer* indirectBuffer,
                                                 size_t indirectBufferOffset)
{
    if (!CheckDraw("drawIndexedPrimitives"))
        return;
    // Works like the non-indexed form but needs 20 bytes of arguments. The index buffer is only
    // tested for null, since the number of indices isn't known at encoding time.
    if (indexBuffer == nullptr || indirectBuffer == nullptr ||
        indirectBufferOffset > indirectBuffer->length() ||
        indirectBuffer->length() - indirectBufferOffset < 20)
    {
        ReportViolation("drawIndexedPrimitives: indirect arguments or index buffer missing");
        return;
    }
    Log("drawIndexedPrimitives " + Args("%u indirect %u ", type, indexType) + LogName(indexBuffer) +
        Args(" %zu ", indexBufferOffset) + LogName(indirectBuffer) + Args(" %zu", indirectBufferOffset));
    NotifyDraw(type, 0, 0, true, true);
}

void BlitCommandEncoder::copyFromTexture(Texture* source, size_t sourceSlice, size_t sourceLevel,
                                         Origin sourceOrigin, Size size, Texture* destination,
                                         size_t destinationSlice, size_t destinationLevel,
                                         Origin destinationOrigin)
{
    if (!CheckOpen("copyFromTexture"))
        return;
    if (source == nullptr || destination == nullptr)
    {
        ReportViolation("copyFromTexture with a nil texture");
        return;
    }
    if (GetPixelFormatLayout(source->pixelFormat()).blockBytes !=
        GetPixelFormatLayout(destination->pixelFormat()).blockBytes)
        ReportViolation("copyFromTexture between %s and %s of different texel sizes",
                        source->logName().c_str(), destination->logName().c_str());
    // Both regions are checked now, at the call, although the copy itself happens later; a failed
    // check drops the copy and its log line.
    if (!source->CheckAccess({sourceOrigin, size}, sourceLevel, sourceSlice, "copyFromTexture source") ||
        !destination->CheckAccess({destinationOrigin, size}, destinationLevel, destinationSlice,
                                  "copyFromTexture destination"))
        return;
    Log("copyFromTexture " + LogName(source) +
        Args(" %zu %zu (%zu %zu %zu) (%zu %zu %zu) ", sourceSlice, sourceLevel, sourceOrigin.x,
             sourceOrigin.y, sourceOrigin.z, size.width, size.height, size.depth) +
        LogName(destination) +
        Args(" %zu %zu (%zu %zu %zu)", destinationSlice, destinationLevel, destinationOrigin.x,
             destinationOrigin.y, destinationOrigin.z));
    // The closure captures raw pointers, so these references must hold both textures until the
    // work has run; the closure gives them back itself.
    Retain(source);
    Retain(destination);
    m_Buffer->AddCompletionWork(
        [=]()
        {
            const size_t rowBytes = PixelFormatRowBytes(source->pixelFormat(), size.width);
            const size_t imageBytes = PixelFormatImageBytes(source->pixelFormat(), size.width, size.height);
            // A depth of 0 is counted as one slice, so the buffer has room for at least one image.
            std::vector<uint8_t> bytes(imageBytes * std::max<size_t>(size.depth, 1));
            // The whole region is read into the temporary buffer before any of it is written, so
            // source and destination may be overlapping regions of one texture.
            source->getBytes(bytes.data(), rowBytes, imageBytes, {sourceOrigin, size}, sourceLevel,
                             sourceSlice);
            destination->replaceRegion({destinationOrigin, size}, destinationLevel, destinationSlice,
                                       bytes.data(), rowBytes, imageBytes);
            Release(source);
            Release(destination);
        });
}

void BlitCommandEncoder::copyFromBuffer(Buffer* source, size_t sourceOffset, Buffer* destination,
                                        size_t destinationOffset, size_t size)
{
    if (!CheckOpen("copyFromBuffer"))
        return;
    // Each offset is checked before it is subtracted from its length, so no sum can overflow. With
    // 100-byte buffers, offset 90 and size 10 fit exactly, and size 11 is refused.
    if (source == nullptr || destination == nullptr || sourceOffset > source->length() ||
        size > source->length() - sourceOffset || destinationOffset > destination->length() ||
        size > destination->length() - destinationOffset)
    {
        ReportViolation("copyFromBuffer: %zu bytes outside a buffer", size);
        return;
    }
    Log("copyFromBuffer " + LogName(source) + Args(" %zu ", sourceOffset) + LogName(destination) +
        Args(" %zu %zu", destinationOffset, size));
    // Held for the deferred copy, which reads the source bytes as they are when Complete runs, not
    // as they were at this call.
    Retain(source);
    Retain(destination);
    m_Buffer->AddCompletionWork(
        [=]()
        {
            // memmove and not memcpy, because source and destination may be the same buffer with
            // overlapping ranges.
            std::memmove(static_cast<uint8_t*>(destination->contents()) + destinationOffset,
                         static_cast<const uint8_t*>(source->contents()) + sourceOffset, size);
            Release(source);
            Release(destination);
        });
}

void BlitCommandEncoder::generateMipmapsForTexture(Texture* texture)
{
    // A null texture is passed over silently, without a violation or a log line.
    if (!CheckOpen("generateMipmapsForTexture") || texture == nullptr)
        return;
    Log("generateMipmapsForTexture " + LogName(texture));
    Retain(texture);
    m_Buffer->AddCompletionWork(
        [texture]()
        {
            for (size_t slice = 0; slice < texture->sliceCount(); ++slice)
                for (size_t level = 1; level < texture->mipmapLevelCount(); ++level)
                    if (texture->imageBytes(slice, level) != nullptr)
                        DownsampleLevel(*texture, slice, level);
            Release(texture);
        });
}

void BlitCommandEncoder::fillBuffer(Buffer* buffer, Range range, uint8_t value)
{
    if (!CheckOpen("fillBuffer"))
        return;
    // An empty range at the very end is valid: location equal to the length leaves 0 bytes, and a
    // length of 0 fits.
    if (buffer == nullptr || range.location > buffer->length() ||
        range.length > buffer->length() - range.location)
    {
        ReportViolation("fillBuffer outside the buffer");
        return;
    }
    Log("fillBuffer " + LogName(buffer) + Args(" %zu %zu %u", range.location, range.length, value));
    Retain(buffer);
    m_Buffer->AddCompletionWork(
        [=]()
        {
            // The fill takes its turn among the other queued work, so a copy encoded before it
            // sees the old bytes and one encoded after it sees the new ones.
            std::memset(static_cast<uint8_t*>(buffer->contents()) + range.location, value, range.length);
            Release(buffer);
        });
}

void ComputeCommandEncoder::setComputePipelineState(ComputePipelineState* state)
{
    if (!CheckOpen("setComputePipelineState"))
        return;
    // Kept, unlike the other compute bindings, because both dispatch methods need it: they refuse
    // to go on without a pipeline, and the direct one also reads its thread limit.
    Assign(m_Pipeline, state);
    Log("setComputePipelineState " + LogName(state));
}

// Buffers, offsets and textures for compute are written to the log only; no slot holds them, so
// the caller's references are unaffected.
void ComputeCommandEncoder::setBuffer(Buffer* buffer, size_t offset, size_t index)
{
    if (CheckOpen("setBuffer") && CheckBufferIndex("setBuffer", index))
        Log("setBuffer " + LogName(buffer) + Args(" %zu %zu", offset, index));
}

void ComputeCommandEncoder::setBufferOffset(size_t offset, size_t index)
{
    if (CheckOpen("setBufferOffset") && CheckBufferIndex("setBufferOffset", index))
        Log(Args("setBufferOffset %zu %zu", offset, index));
}

void ComputeCommandEncoder::setTexture(Texture* texture, size_t index)
{
    if (CheckOpen("setTexture"))
        Log("setTexture " + LogName(texture) + Args(" %zu", index));
}

void ComputeCommandEncoder::setSamplerState(SamplerState* sampler, size_t index)
{
    if (CheckOpen("setSamplerState"))
        Log("setSamplerState " + LogName(sampler) + Args(" %zu", index));
}

void ComputeCommandEncoder::dispatchThreadgroups(Size groups, Size threadsPerGroup)
{
    if (!CheckOpen("dispatchThreadgroups"))
        return;
    if (m_Pipeline == nullptr)
    {
        ReportViolation("dispatchThreadgroups without a compute pipeline state");
        return;
    }
    const size_t threads = threadsPerGroup.width * threadsPerGroup.height * threadsPerGroup.depth;
    // The product is what counts, not each side: 8 x 8 x 1 makes 64 threads a group. Too many are
    // reported, but the dispatch is still logged.
    if (threads > m_Pipeline->maxTotalThreadsPerThreadgroup())
        ReportViolation("dispatchThreadgroups: %zu threads a group, the pipeline takes %zu", threads,
                        m_Pipeline->maxTotalThreadsPerThreadgroup());
    Log(Args("dispatchThreadgroups %zu %zu %zu %zu %zu %zu", groups.width, groups.height, groups.depth,
             threadsPerGroup.width, threadsPerGroup.height, threadsPerGroup.depth));
}

void ComputeCommandEncoder::dispatchThreadgroupsWithIndirectBuffer(Buffer* indirectBuffer,
                                                                   size_t indirectBufferOffset,
                                                                   Size threadsPerGroup)
{
    if (!CheckOpen("dispatchThreadgroupsWithIndirectBuffer"))
        return;
    if (m_Pipeline == nullptr)
    {
        ReportViolation("dispatchThreadgroupsWithIndirectBuffer without a compute pipeline state");
        return;
    }
    // Here 12 bytes of arguments must remain after the offset. They give the group counts at run
    // time, so the log line shows the buffer and offset in their place.
    if (indirectBuffer == nullptr || indirectBufferOffset > indirectBuffer->length() ||
        indirectBuffer->length() - indirectBufferOffset < 12)
    {
        ReportViolation("dispatchThreadgroupsWithIndirectBuffer: arguments outside their buffer");
        return;
    }
    Log("dispatchThreadgroupsWithIndirectBuffer " + LogName(indirectBuffer) +
        Args(" %zu %zu %zu %zu", indirectBufferOffset, threadsPerGroup.width, threadsPerGroup.height,
             threadsPerGroup.depth));
}

// Holding the queue keeps the path to the device open for logging, committing and waiting.
CommandBuffer::CommandBuffer(CommandQueue* queue) : m_Queue(Retain(queue))
{
}

CommandBuffer::~CommandBuffer()
{
    for (Drawable* drawable : m_Drawables)
        Release(drawable);
    Release(m_Queue);
}

// Each encoder factory asks here first and returns null on refusal, so callers must be ready for a
// null encoder. The comparison relies on the status values growing from not enqueued through
// enqueued and committed to completed.
bool CommandBuffer::BeginEncoder(const char* what)
{
    if (status() >= kCommandBufferStatusCommitted)
    {
        ReportViolation("%s on a committed command buffer", what);
        return false;
    }
    if (m_OpenEncoder != nullptr)
    {
        ReportViolation("%s while %s is still encoding", what, m_OpenEncoder->kindName());
        return false;
    }
    return true;
}

RenderCommandEncoder* CommandBuffer::renderCommandEncoderWithDescriptor(const RenderPassDescriptor* pass)
{
    if (pass == nullptr || !BeginEncoder("renderCommandEncoderWithDescriptor"))
        return nullptr;
    RenderCommandEncoder* encoder = new RenderCommandEncoder(this, *pass);
    // A plain pointer without a reference, used to name the encoder in reports and to block a
    // second one; endEncoding clears it.
    m_OpenEncoder = encoder;
    std::string line = "renderCommandEncoder";
    // Only attachments with a texture add to the line, as in "renderCommandEncoder color0=NAME
    // load2 store1 depth=NAME load2 store0".
    for (int i = 0; i < kMaxColorAttachments; ++i)
        if (const Texture* texture = pass->colorAttachment(i)->texture())
        {
            line += Args(" color%d=", i) + texture->logName() +
                    Args(" load%u store%u", pass->colorAttachment(i)->loadAction,
                         pass->colorAttachment(i)->storeAction);
            if (const Texture* resolve = pass->colorAttachment(i)->resolveTexture())
                line += " resolve=" + resolve->logName();
        }
    if (const Texture* texture = pass->depthAttachment()->texture())
        line += " depth=" + texture->logName() +
                Args(" load%u store%u", pass->depthAttachment()->loadAction,
                     pass->depthAttachment()->storeAction);
    if (const Texture* texture = pass->stencilAttachment()->texture())
        line += " stencil=" + texture->logName();
    Log(line);
    return static_cast<RenderCommandEncoder*>(encoder->autorelease());
}

BlitCommandEncoder* CommandBuffer::blitCommandEncoder()
{
    if (!BeginEncoder("blitCommandEncoder"))
        return nullptr;
    BlitCommandEncoder* encoder = new BlitCommandEncoder(this);
    m_OpenEncoder = encoder;
    Log("blitCommandEncoder");
    return static_cast<BlitCommandEncoder*>(encoder->autorelease());
}

ComputeCommandEncoder* CommandBuffer::computeCommandEncoder()
{
    if (!BeginEncoder("computeCommandEncoder"))
        return nullptr;
    ComputeCommandEncoder* encoder = new ComputeCommandEncoder(this);
    m_OpenEncoder = encoder;
    Log("computeCommandEncoder");
    return static_cast<ComputeCommandEncoder*>(encoder->autorelease());
}

void CommandBuffer::EncoderEnded(CommandEncoder* encoder)
{
    // Only the encoder that is currently open can clear the mark.
    if (m_OpenEncoder == encoder)
        m_OpenEncoder = nullptr;
}

// Work runs later in the order it was added, across all blit encoders of this buffer, which keeps
// dependent copies correct.
void CommandBuffer::AddCompletionWork(std::function<void()> work)
{
    m_Work.push_back(std::move(work));
}

void CommandBuffer::Log(const std::string& line) const
{
    if (Device* device = m_Queue->device())
        device->AppendLog(line);
}

void CommandBuffer::enqueue()
{
    // Enqueuing again, or after the commit, does nothing, so the status can never step backwards.
    // Calling this is optional, since commit accepts a buffer in either state.
    if (status() != kCommandBufferStatusNotEnqueued)
        return;
    m_Status.store(kCommandBufferStatusEnqueued, std::memory_order_release);
}

void CommandBuffer::commit()
{
    if (status() >= kCommandBufferStatusCommitted)
    {
        ReportViolation("command buffer committed twice");
        return;
    }
    // An open encoder could still add work, so the commit is refused and the status stays as it
    // was; the caller may end the encoder and commit again.
    if (m_OpenEncoder != nullptr)
    {
        ReportViolation("command buffer committed while %s has not ended encoding",
                        m_OpenEncoder->kindName());
        return;
    }
    Log("commit");
    // Stored before the hand-over: once the device has the buffer, Complete may set the completed
    // status, and a later store here would overwrite it.
    m_Status.store(kCommandBufferStatusCommitted, std::memory_order_release);
    device()->Commit(this);
}

void CommandBuffer::waitUntilCompleted()
{
    // A buffer that was never committed would never complete, so the wait is refused instead of
    // blocking.
    if (status() < kCommandBufferStatusCommitted)
    {
        ReportViolation("waitUntilCompleted on a command buffer that was not committed");
        return;
    }
    device()->WaitForCompletion(this);
}

void CommandBuffer::addCompletedHandler(Handler handler)
{
    // After the commit Complete may already be walking the list, so a late handler is refused and
    // will not be called.
    if (status() >= kCommandBufferStatusCommitted)
    {
        ReportViolation("addCompletedHandler after commit");
        return;
    }
    m_Handlers.push_back(std::move(handler));
}

void CommandBuffer::presentDrawable(Drawable* drawable)
{
    if (drawable == nullptr)
        return;
    if (status() >= kCommandBufferStatusCommitted)
    {
        ReportViolation("presentDrawable after commit");
        return;
    }
    // The drawable was handed out autoreleased; this reference keeps it until the buffer is
    // destroyed, past the moment it is marked presented.
    m_Drawables.push_back(Retain(drawable));
    Log("presentDrawable " + drawable->logName());
}

// Finishes a committed buffer in a fixed order: the queued memory work, then the presents, then
// the status, then the handlers. A handler therefore sees the copied bytes and a completed status.
void CommandBuffer::Complete()
{
    for (std::function<void()>& work : m_Work)
        work();
    // Destroys the closures as soon as they have run; the references they held were given back
    // inside them.
    m_Work.clear();
    for (Drawable* drawable : m_Drawables)
        drawable->markPresented();
    // Release order makes the writes above visible to a thread that sees this status through an
    // acquiring load.
    m_Status.store(kCommandBufferStatusCompleted, std::memory_order_release);
    for (Handler& handler : m_Handlers)
        handler(this);
    // Dropping the handlers frees whatever they captured, even if the buffer itself is kept for
    // longer.
    m_Handlers.clear();
}
} // namespace mtl
