// Compute on the Metal device: programs from compiled kernels with their thread-group size, compute
// passes and dispatches, and the random-write targets fragment programs write during draws.

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalFrames.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/PipelinesMetal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// The kernel's thread-group size follows the library in the blob.
const size_t kThreadGroupBytes = 12;
} // namespace

// What a ComputeProgramHandle's object points to. It owns one reference to the pipeline, taken in
// CreateComputeProgram and dropped in DestroyComputeProgram. threadGroup is the number of threads
// per group on each axis, needed at every dispatch.
struct MetalComputeProgram
{
    mtl::ComputePipelineState* pipeline;
    uint32_t threadGroup[3];
};

// Turns a blob into a library, then a function, then a pipeline, and returns an empty handle if a
// step fails. The blob is the library followed by three 32-bit sizes: of 1000 bytes, the first 988
// are the library and the last 12 the thread-group size.
ComputeProgramHandle GfxDeviceMetal::CreateComputeProgram(const uint8_t* code, size_t codeSize)
{
    ComputeProgramHandle handle;
    if ((GetGraphicsCaps().shaderCapsFlags & kShaderCapsCompute) == 0)
        return handle;
    // A blob without room for the thread-group size holds no library either.
    if (code == nullptr || codeSize < kThreadGroupBytes)
    {
        ConsolePrintf("Metal: Failed to create compute library\n");
        return handle;
    }
    mtl::Library* library = CompileMetalLibrary(reinterpret_cast<const char*>(code), codeSize - kThreadGroupBytes, true);
    if (library == nullptr)
    {
        ConsolePrintf("Metal: Failed to create compute library\n");
        return handle;
    }
    mtl::Function* function = nullptr;
    {
        // The pool frees the temporary string. The function comes from a "new" method, so it is
        // owned here, outlives the pool and needs its own release.
        mtl::AutoreleasePool pool;
        function = library->newFunctionWithName(mtl::String::stringWithUTF8String("computeMain"));
    }
    library->release();
    if (function == nullptr)
    {
        ConsolePrintf("Metal: Failed to get shader entry point\n");
        return handle;
    }
    // The result is borrowed from the lookup. It is retained only once all checks have passed, so
    // the early returns below have nothing to release.
    mtl::ComputePipelineState* pipeline = m_Pipelines->LookupComputePipelineState(function);
    function->release();
    if (pipeline == nullptr)
        return handle;
    uint32_t size[3];
    // Copied rather than read through a cast, since a library of arbitrary length can leave these
    // bytes unaligned.
    std::memcpy(size, code + codeSize - kThreadGroupBytes, sizeof(size));
    // In 64 bits: a product that wraps in 32 must not pass the limit.
    const uint64_t threads = uint64_t(size[0]) * uint64_t(size[1]) * uint64_t(size[2]);
    const size_t limit = pipeline->maxTotalThreadsPerThreadgroup();
    // Reaching the limit exactly is allowed: with a limit of 1024, 32 x 32 x 1 passes and 32 x 33
    // x 1 = 1056 is refused. A size of 65536 x 65536 x 1 would wrap to 0 in 32 bits and slip
    // through.
    if (threads > limit)
    {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "Metal: Compute shader has %llu threads in a threadgroup which is more than the supported "
                      "max of %d in this device\n",
                      static_cast<unsigned long long>(threads), int(limit));
        ConsolePrintf("%s", message);
        return handle;
    }
    MetalComputeProgram* program = PLIMO_NEW(MetalComputeProgram, kMemGfxDevice)();
    program->pipeline = mtl::Retain(pipeline);
    std::memcpy(program->threadGroup, size, sizeof(size));
    handle.object = program;
    return handle;
}

void GfxDeviceMetal::DestroyComputeProgram(ComputeProgramHandle& handle)
{
    MetalComputeProgram* program = static_cast<MetalComputeProgram*>(handle.object);
    if (program == nullptr)
        return;
    // The pipeline is dropped from the lookup while this program's reference still keeps it alive.
    m_Pipelines->ForgetComputePipeline(program->pipeline);
    // A stale pointer here could equal the address of a pipeline created later; ComputeEncoderFor
    // would then take that one as already set and skip it.
    if (m_CurrentComputePipeline == program->pipeline)
        m_CurrentComputePipeline = nullptr;
    if (m_CurrentComputeProgram == program)
        m_CurrentComputeProgram = nullptr;
    mtl::Release(program->pipeline);
    PLIMO_DELETE(program, kMemGfxDevice);
    // The handle is taken by reference and emptied, so destroying it a second time returns at the
    // null check.
    handle.object = nullptr;
}

// Opens the compute encoder that the Update calls and one dispatch then use. If the handle is
// empty or no command buffer can be had, no new encoder is opened.
void GfxDeviceMetal::BeginComputePass(ComputeProgramHandle& handle)
{
    MetalComputeProgram* program = static_cast<MetalComputeProgram*>(handle.object);
    if (program == nullptr)
        return;
    // A Metal command buffer allows one open encoder at a time, so render and other encoding must
    // end before the compute encoder is made.
    EndMetalRenderPass();
    EndEncoders();
    if (m_Commands.commandBuffer == nullptr)
        NewCommandBuffer();
    if (m_Commands.commandBuffer == nullptr)
        return;
    mtl::AutoreleasePool pool;
    // The encoder is returned autoreleased, so the member needs its own reference to keep it past
    // the end of the pool.
    mtl::Assign(m_Commands.computeEncoder, m_Commands.commandBuffer->computeCommandEncoder());
    // A new encoder starts with nothing bound. Cached state from an earlier encoder would make
    // needed bindings look redundant.
    InvalidateCachedState();
    m_CurrentComputeProgram = program;
    // Null makes the next ComputeEncoderFor set the pipeline on the new encoder, even if the
    // program is the same as last time.
    m_CurrentComputePipeline = nullptr;
}

// Returns null when no compute encoder is open, and callers skip their work on that. The pipeline
// is set only when it differs from the last one, so UpdateComputeResources followed by a dispatch
// of the same program sets it once.
mtl::ComputeCommandEncoder* GfxDeviceMetal::ComputeEncoderFor(const MetalComputeProgram& program)
{
    mtl::ComputeCommandEncoder* encoder = m_Commands.computeEncoder;
    if (encoder != nullptr && m_CurrentComputePipeline != program.pipeline)
    {
        m_CurrentComputePipeline = program.pipeline;
        encoder->setComputePipelineState(program.pipeline);
    }
    return encoder;
}

void GfxDeviceMetal::EndComputeEncoder()
{
    // Each dispatch ends the compute encoder: the next one needs a new begin.
    if (m_Commands.computeEncoder != nullptr)
    {
        // Metal requires endEncoding before an encoder is released.
        m_Commands.computeEncoder->endEncoding();
        mtl::Clear(m_Commands.computeEncoder);
    }
}

// x, y and z count thread groups, not threads: 8 x 8 x 1 groups of 4 x 4 x 1 run 32 x 32 x 1
// threads.
void GfxDeviceMetal::DispatchComputeProgram(ComputeProgramHandle handle, unsigned x, unsigned y, unsigned z)
{
    MetalComputeProgram* program = static_cast<MetalComputeProgram*>(handle.object);
    if (program == nullptr)
        return;
    if (mtl::ComputeCommandEncoder* encoder = ComputeEncoderFor(*program))
        encoder->dispatchThreadgroups(mtl::Size{x, y, z}, mtl::Size{program->threadGroup[0], program->threadGroup[1],
                                                                    program->threadGroup[2]});
    EndComputeEncoder();
}

void GfxDeviceMetal::DispatchComputeProgramIndirect(ComputeProgramHandle handle, ComputeBufferID args, uint32_t offset)
{
    MetalComputeProgram* program = static_cast<MetalComputeProgram*>(handle.object);
    if (program == nullptr)
        return;
    BufferMetal* arguments = FindComputeBuffer(args);
    // With no argument buffer nothing is dispatched, but the encoder is still ended below, as
    // after a normal dispatch.
    mtl::ComputeCommandEncoder* encoder = arguments != nullptr ? ComputeEncoderFor(*program) : nullptr;
    if (encoder != nullptr)
    {
        const mtl::Size group = {program->threadGroup[0], program->threadGroup[1], program->threadGroup[2]};
        arguments->StampUse(GetMetalFrameCounter());
        uint32_t counts[3];
        // On the native path the GPU reads the three group counts itself, at the buffer's own
        // offset plus its data offset plus the caller's offset. Otherwise the CPU must read them
        // now, while encoding, and issue a direct dispatch; if that read fails, nothing is
        // dispatched.
        if (GetGraphicsCaps().metal.hasNativeIndirect)
            encoder->dispatchThreadgroupsWithIndirectBuffer(
                arguments->GetMetalBuffer(), arguments->GetOffset() + arguments->GetDataOffset() + offset, group);
        else if (ReadIndirectArguments(*arguments, offset, counts, 3))
            encoder->dispatchThreadgroups(mtl::Size{counts[0], counts[1], counts[2]}, group);
    }
    EndComputeEncoder();
}

// Random-write targets.

void GfxDeviceMetal::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    if (index < 0 || index >= kMetalRandomWriteTargets)
    {
        LogReport(kLogModeWarning, 0, "Random write target index out of bounds");
        return;
    }
    // The upper bound for BindRandomWriteTargets. It only grows until ClearRandomWriteTargets
    // resets it.
    m_RandomWriteHighest = std::max(m_RandomWriteHighest, index);
    m_RandomWriteTextures[index] = texture;
    m_RandomWriteBuffers[index] = 0;
}

void GfxDeviceMetal::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    if (index < 0 || index >= kMetalRandomWriteTargets)
    {
        LogReport(kLogModeWarning, 0, "Random write target index out of bounds");
        return;
    }
    m_RandomWriteHighest = std::max(m_RandomWriteHighest, index);
    m_RandomWriteBuffers[index] = buffer;
    // An index holds a texture or a buffer, not both. BindRandomWriteTargets looks at the texture
    // first, so one left here would hide the new buffer.
    m_RandomWriteTextures[index] = 0;
}

void GfxDeviceMetal::ClearRandomWriteTargets()
{
    for (int i = 0; i < kMetalRandomWriteTargets; ++i)
    {
        m_RandomWriteTextures[i] = 0;
        m_RandomWriteBuffers[i] = 0;
    }
    // With -1 the loop in BindRandomWriteTargets does not run at all.
    m_RandomWriteHighest = -1;
}

// Target i goes to fragment slot i. Indices below the highest that were never set are passed over.
void GfxDeviceMetal::BindRandomWriteTargets()
{
    // Textures bind as fragment textures without a sampler, buffers as fragment buffers the draw writes.
    const uint32_t frame = GetMetalFrameCounter();
    for (int i = 0; i <= m_RandomWriteHighest; ++i)
    {
        if (m_RandomWriteTextures[i] != 0)
        {
            BindTexture(kShaderFragment, m_RandomWriteTextures[i], i, -1);
            continue;
        }
        if (BufferMetal* buffer = FindComputeBuffer(m_RandomWriteBuffers[i]))
        {
            buffer->StampUse(frame);
            SetStageBuffer(kShaderFragment, buffer->GetMetalBuffer(), buffer->GetOffset(), i);
            MarkWrittenByCurrentCommands(*buffer);
        }
    }
}

void GfxDeviceMetal::MarkWrittenByCurrentCommands(BufferMetal& buffer)
{
    // The CPU waits for this command buffer before it reads the buffer or its counter.
    buffer.SetWritePending(true);
    buffer.SetWriter(m_Commands.commandBuffer, false);
    // The data and the counter have separate writer records, chosen by the last argument, so a
    // buffer with a counter needs both.
    if (buffer.HasCounter())
        buffer.SetWriter(m_Commands.commandBuffer, true);
}

// Works in two passes over the same list: the first reserves ring space, the second copies and
// binds. Sizes 20 and 100 on slots 0 and 1 get offsets 0 and 64 and a block of 192 bytes, since
// each size is rounded up to 64. Stage 0 is compute.
void GfxDeviceMetal::UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle*, uint32_t, const uint8_t* data,
                                                  const uint32_t* sizes, const uint32_t* offsets, const int* bindPoints)
{
    if (data == nullptr || m_Commands.computeEncoder == nullptr)
        return;
    // All buffers are laid out before any is written, so the block has room for every one.
    bool any = false;
    for (unsigned i = 0; i < count; ++i)
    {
        if (bindPoints[i] < 0 || bindPoints[i] >= MetalConstantRing::kSlotCount)
            continue;
        // The ring moves on only at the first usable binding, so a call with none leaves the
        // current block as it was.
        if (!any)
            m_ConstantRing.NextBlock();
        any = true;
        m_ConstantRing.AddSlot(0, sizes[i], bindPoints[i]);
    }
    if (!any)
        return;
    m_ConstantRing.FinishBlock();
    // Null here means the scratch pool could not supply a chunk, and there is nowhere to write.
    if (m_ConstantRing.GetCpuBase() == nullptr)
        return;
    for (unsigned i = 0; i < count; ++i)
    {
        // Must match the first pass: a skipped entry has no reserved place, and its bind point
        // could index outside the table.
        if (bindPoints[i] < 0 || bindPoints[i] >= MetalConstantRing::kSlotCount)
            continue;
        std::memcpy(m_ConstantRing.GetSlotData(0, bindPoints[i]), data + offsets[i], sizes[i]);
        // The lambda captures nothing, so it converts to the plain function pointer BindSlot
        // takes; the device travels as the user data.
        m_ConstantRing.BindSlot(0, bindPoints[i],
                                [](void* device, int stage, mtl::Buffer* buffer, uint32_t offset, int slot)
                                { static_cast<GfxDeviceMetal*>(device)->SetStageBuffer(stage, buffer, offset, slot); },
                                this);
    }
    // The dispatch reads the bytes just bound. Moving the current block to a copy keeps later
    // writes away from them.
    m_ConstantRing.CopyBlockForward();
}

// Needs an open pass: the pipeline comes from the program given to BeginComputePass, while the
// kernel supplies only bind points and resources. Each loop stops at the shorter of its two lists,
// so declared entries without a binding are skipped.
void GfxDeviceMetal::UpdateComputeResources(const ComputeShaderKernel& kernel)
{
    if (m_CurrentComputeProgram == nullptr)
        return;
    mtl::ComputeCommandEncoder* encoder = ComputeEncoderFor(*m_CurrentComputeProgram);
    if (encoder == nullptr)
        return;
    const ComputeKernelBindings& bindings = kernel.bindings;
    const uint32_t frame = GetMetalFrameCounter();
    for (size_t i = 0; i < kernel.textures.size() && i < bindings.textureIds.size(); ++i)
        if (bindings.textureIds[i] != 0)
        {
            // The low 16 bits are the texture slot and the high 16 the sampler: 0x00020003 means
            // texture slot 3 with sampler 2.
            const uint32_t word = uint32_t(kernel.textures[i].bindPoint);
            BindTexture(0, bindings.textureIds[i], int(word & 0xFFFF), int(word >> 16));
        }
    for (size_t i = 0; i < kernel.buffers.size() && i < bindings.buffers.size(); ++i)
        if (BufferMetal* buffer = FindComputeBuffer(bindings.buffers[i]))
        {
            buffer->StampUse(frame);
            encoder->setBuffer(buffer->GetMetalBuffer(), buffer->GetOffset(), size_t(kernel.buffers[i].bindPoint));
        }
    for (size_t i = 0; i < kernel.randomWriteTargets.size() && i < bindings.randomWriteTargets.size(); ++i)
    {
        const uint32_t target = bindings.randomWriteTargets[i];
        const int index = kernel.randomWriteTargets[i].bindPoint;
        // One bit of the value tells a texture from a buffer and has to be masked off to get the
        // texture's id.
        if ((target & kComputeRandomWriteTextureBit) != 0)
        {
            BindTexture(0, target & ~kComputeRandomWriteTextureBit, index, -1);
            continue;
        }
        BufferMetal* buffer = FindComputeBuffer(target);
        if (buffer == nullptr)
            continue;
        buffer->StampUse(frame);
        encoder->setBuffer(buffer->GetMetalBuffer(), buffer->GetOffset(), size_t(index));
        // Unlike the input buffers above, these are written by the kernel, so CPU reads must wait
        // for this command buffer.
        MarkWrittenByCurrentCommands(*buffer);
    }
}
