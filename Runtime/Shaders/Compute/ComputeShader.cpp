/*
 * Stores the values and resources set on a compute shader and hands them to the device when a
 * kernel is dispatched. Setters write into the variant that matches the current device: constants
 * go into one shared byte array with a dirty mask, textures and buffers into the binding arrays of
 * a kernel. BindKernel uploads that state, the dispatch follows, and then the dirty bits of the
 * buffers this kernel uses are cleared. Loose uniforms are the exception, as they go to the device
 * at once.
 */
#include "Runtime/Shaders/Compute/ComputeShader.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <algorithm>
#include <cstring>

namespace
{
// Null means that no texture is skipped.
ComputeTextureSkipQuery s_SkipTexture = nullptr;

bool IsOpenGLRenderer(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

// Levels 1-4 are OpenGL ES, 5-12 desktop OpenGL; a stand-in comes from the same family.
bool SameLevelFamily(int a, int b)
{
    return (a <= 4) == (b <= 4);
}

// Bytes a constant-buffer value occupies.
size_t ParamByteSize(const ComputeShaderParam& param)
{
    // Matrices take one 16-byte register per column, so a 4x4 takes 64 bytes and an array of three
    // takes 192. Array elements are padded to 16 bytes as well, so three floats take 48, while a
    // single float3 takes just 12.
    if (param.rowCount >= 2)
        return size_t(param.colCount) * 16 * (param.arraySize > 0 ? size_t(param.arraySize) : 1);
    if (param.arraySize > 0)
        return size_t(16) * param.arraySize;
    return size_t(param.colCount) * 4;
}

void LogComputeError(const core::string& message, int instanceID)
{
    LogReport(kLogModeError, instanceID, "%s", message.c_str());
}
} // namespace

void SetComputeTextureSkipQuery(ComputeTextureSkipQuery query)
{
    s_SkipTexture = query;
}

// Places the constant buffers one after another in cbData. Sizes of 64 and 32 bytes give offsets 0
// and 64 and 96 bytes in total.
void ComputeShaderPlatformVariant::LayOutConstantBuffers()
{
    const size_t count = constantBuffers.size();
    cbOffsets.resize_initialized(count, 0);
    cbSizes.resize_initialized(count, 0);
    cbHandles.resize_initialized(count, ConstantBufferHandle());
    uint32_t offset = 0;
    for (size_t i = 0; i < count; ++i)
    {
        cbOffsets[i] = offset;
        cbSizes[i] = constantBuffers[i].byteSize;
        offset += constantBuffers[i].byteSize;
    }
    cbData.resize_initialized(offset, 0);
}

ComputeShader::ComputeShader(int instanceID) : m_InstanceID(instanceID), m_Variants(kMemShader)
{
}

// Finds the variant for a renderer or adds a fresh one. Adding can move the variants in memory, so
// a reference from an earlier call should not be kept across this one.
ComputeShaderPlatformVariant& ComputeShader::GetPlatformVariant(int rendererId, int level)
{
    const bool current = rendererId == kRendererCurrentDevice;
    if (current)
    {
        GfxDevice* device = GetUncheckedGfxDevice();
        rendererId = device != nullptr ? device->GetRenderer() : kGfxRendererNull;
        // For the current device the level passed in is replaced by the one the device reports.
        if (IsOpenGLRenderer(rendererId))
            level = GetGraphicsCaps().gles.glesLevel;
    }
    if (IsOpenGLRenderer(rendererId))
    {
        ComputeShaderPlatformVariant* best = nullptr;
        for (ComputeShaderPlatformVariant& variant : m_Variants)
        {
            if (variant.rendererId != rendererId)
                continue;
            if (variant.level == level)
                return variant;
            if (current && variant.level < level && SameLevelFamily(variant.level, level) &&
                (best == nullptr || variant.level > best->level))
                best = &variant;
        }
        if (best != nullptr)
            return *best;
    }
    else
    {
        for (ComputeShaderPlatformVariant& variant : m_Variants)
        {
            // Other renderers have no levels to tell apart, so the first variant of the renderer
            // matches.
            if (variant.rendererId == rendererId)
                return variant;
        }
    }
    ComputeShaderPlatformVariant added(kMemShader);
    added.rendererId = rendererId;
    added.level = level;
    m_Variants.push_back(added);
    return m_Variants.back();
}

// Looks through the constant buffers first and stops at the first parameter with that name. Loose
// uniforms are reached only if no constant buffer declares it. The constant buffers must be laid
// out beforehand, since cbOffsets has no entry for them until then.
void ComputeShader::SetValue(GfxDevice& device, int nameId, size_t byteCount, const void* data)
{
    ComputeShaderPlatformVariant& variant = GetActiveVariant();
    for (size_t cb = 0; cb < variant.constantBuffers.size(); ++cb)
    {
        const ComputeShaderCB& buffer = variant.constantBuffers[cb];
        for (const ComputeShaderParam& param : buffer.params)
        {
            if (param.nameId != nameId)
                continue;
            // Never past the end of the buffer, whatever the declared layout says.
            if (param.offset < 0 || uint32_t(param.offset) >= buffer.byteSize ||
                cb >= variant.cbOffsets.size())
                return;
            const size_t room = buffer.byteSize - param.offset;
            // The smallest of three limits wins: what the caller gives, what the parameter holds
            // and what is left in the buffer. With 16 bytes given at offset 56 of a 64-byte
            // buffer, 8 are copied.
            const size_t bytes = std::min(std::min(byteCount, ParamByteSize(param)), room);
            std::memcpy(variant.cbData.data() + variant.cbOffsets[cb] + param.offset, data, bytes);
            // The mask has 32 bits, and shifting by 32 or more is undefined, so buffers from index
            // 32 on get no dirty bit.
            if (cb < 32)
                variant.cbDirtyMask |= 1u << cb;
            return;
        }
    }
    // Not in a constant buffer: a loose uniform of every kernel that declares it.
    for (ComputeShaderKernel& kernel : variant.kernels)
    {
        for (const ComputeShaderParam& param : kernel.uniforms)
        {
            // Nothing is stored for a loose uniform, and the loops go on after a match because
            // several kernels can declare the same name.
            if (param.nameId == nameId)
                device.SetComputeUniform(kernel.program, param, byteCount, data);
        }
    }
}

// Binds the texture wherever the kernel declares the name, for reading and for random writes. It
// returns true even if the name is not found; false means that the kernel index is out of range,
// which is not logged here.
bool ComputeShader::SetTexture(int kernelIndex, int nameId, TextureID texture, int mip)
{
    ComputeShaderPlatformVariant& variant = GetActiveVariant();
    if (kernelIndex < 0 || size_t(kernelIndex) >= variant.kernels.size())
        return false;
    // A skipped texture counts as success and leaves the earlier binding in place. Id 0 is not put
    // to the query, so unbinding still works.
    if (texture != 0 && s_SkipTexture != nullptr && s_SkipTexture(texture))
        return true;
    ComputeShaderKernel& kernel = variant.kernels[kernelIndex];
    // The binding arrays must match the declared resources before they are indexed by i below.
    kernel.ResizeBindings();
    for (size_t i = 0; i < kernel.textures.size(); ++i)
    {
        if (kernel.textures[i].nameId != nameId)
            continue;
        kernel.bindings.textureIds[i] = texture;
        kernel.bindings.textureMips[i] = mip;
    }
    for (size_t i = 0; i < kernel.randomWriteTargets.size(); ++i)
    {
        if (kernel.randomWriteTargets[i].nameId != nameId)
            continue;
        // Textures and buffers share the random write array. The added bit marks the entry as a
        // texture.
        kernel.bindings.randomWriteTargets[i] = texture | kComputeRandomWriteTextureBit;
        kernel.bindings.randomWriteMips[i] = mip;
    }
    return true;
}

// Works like SetTexture, but logs an index that is out of range.
bool ComputeShader::SetBuffer(int kernelIndex, int nameId, ComputeBufferID buffer)
{
    ComputeShaderPlatformVariant& variant = GetActiveVariant();
    if (kernelIndex < 0 || size_t(kernelIndex) >= variant.kernels.size())
    {
        ReportKernelOutOfRange(kernelIndex);
        return false;
    }
    ComputeShaderKernel& kernel = variant.kernels[kernelIndex];
    kernel.ResizeBindings();
    for (size_t i = 0; i < kernel.buffers.size(); ++i)
    {
        if (kernel.buffers[i].nameId == nameId)
            kernel.bindings.buffers[i] = buffer;
    }
    for (size_t i = 0; i < kernel.randomWriteTargets.size(); ++i)
    {
        // Clearing the bit marks the entry as a buffer, even if a texture was bound to this target
        // before.
        if (kernel.randomWriteTargets[i].nameId == nameId)
            kernel.bindings.randomWriteTargets[i] = buffer & ~kComputeRandomWriteTextureBit;
    }
    return true;
}

// Does all the checks before the first device call, so a failure leaves no compute pass begun. It
// does not clear the dirty mask; that is left to the dispatch methods.
bool ComputeShader::BindKernel(GfxDevice& device, int kernelIndex)
{
    if ((GetGraphicsCaps().shaderCapsFlags & kShaderCapsCompute) == 0)
    {
        LogComputeError("Platform does not support compute shaders", m_InstanceID);
        return false;
    }
    ComputeShaderPlatformVariant& variant = GetActiveVariant();
    if (kernelIndex < 0 || size_t(kernelIndex) >= variant.kernels.size())
    {
        ReportKernelOutOfRange(kernelIndex);
        return false;
    }
    ComputeShaderKernel& kernel = variant.kernels[kernelIndex];
    if (!kernel.program.IsValid())
    {
        LogComputeError(Format("Kernel at index (%i) is invalid", kernelIndex), m_InstanceID);
        return false;
    }
    // Lays out the buffers on first use. Later calls keep the layout and the values already set,
    // as long as the number of buffers is unchanged.
    if (variant.cbOffsets.size() != variant.constantBuffers.size())
        variant.LayOutConstantBuffers();
    // A bind point of -1 means that this kernel does not use the buffer.
    kernel.cbBindPoints.resize_initialized(variant.constantBuffers.size(), -1);
    kernel.ResizeBindings();

    device.BeginComputePass(kernel.program);
    // Constants are passed as parallel arrays with one entry per buffer; the offsets point into
    // the shared cbData.
    device.UpdateComputeConstantBuffers(unsigned(variant.constantBuffers.size()), variant.cbHandles.data(),
                                        variant.cbDirtyMask, variant.cbData.data(), variant.cbSizes.data(),
                                        variant.cbOffsets.data(), kernel.cbBindPoints.data());
    device.UpdateComputeResources(kernel);
    return true;
}

bool ComputeShader::Dispatch(GfxDevice& device, int kernelIndex, unsigned x, unsigned y, unsigned z)
{
    if (!BindKernel(device, kernelIndex))
        return false;
    ComputeShaderPlatformVariant& variant = GetActiveVariant();
    // The index needs no second check, because BindKernel has returned true for it.
    ComputeShaderKernel& kernel = variant.kernels[kernelIndex];
    device.OnComputeDispatch(m_InstanceID, &kernel, int(x), int(y), int(z));
    device.DispatchComputeProgram(kernel.program, x, y, z);
    // Cleared only after a dispatch, so a failed bind leaves the changes marked for the next
    // attempt.
    ClearDirtyConstantBuffers(variant, kernel);
    return true;
}

bool ComputeShader::DispatchIndirect(GfxDevice& device, int kernelIndex, ComputeBufferID args,
                                     uint32_t offset)
{
    if (!BindKernel(device, kernelIndex))
        return false;
    ComputeShaderPlatformVariant& variant = GetActiveVariant();
    ComputeShaderKernel& kernel = variant.kernels[kernelIndex];
    // The group counts are in the args buffer and not known here, so zeros are reported.
    device.OnComputeDispatch(m_InstanceID, &kernel, 0, 0, 0);
    device.DispatchComputeProgramIndirect(kernel.program, args, offset);
    ClearDirtyConstantBuffers(variant, kernel);
    return true;
}

void ComputeShader::CopyCount(GfxDevice& device, const ComputeBuffer* src, const ComputeBuffer* dst,
                              uint32_t dstOffsetBytes)
{
    // A buffer id of 0 means that there is no device buffer, so there is nothing to copy.
    if (src == nullptr || dst == nullptr || src->bufferId == 0 || dst->bufferId == 0)
        return;
    if (dstOffsetBytes % 4 != 0)
        LogComputeError("dstOffsetBytes must be a multiple of 4", 0);
    // Append and counter buffers are the kinds that carry a hidden count; for others the call does
    // nothing.
    if ((src->type & (ComputeBuffer::kTypeAppend | ComputeBuffer::kTypeCounter)) != 0)
        device.CopyComputeBufferCount(src->bufferId, dst->bufferId, dstOffsetBytes);
}

void ComputeShader::ReportKernelOutOfRange(int kernel) const
{
    LogComputeError(Format("Kernel index (%i) out of range", kernel), m_InstanceID);
}

// Clears the bits of the buffers this kernel binds. If buffers 0 and 2 are dirty and the kernel
// uses just 0, the mask goes from binary 101 to 100, so buffer 2 stays marked for a kernel that
// does use it.
void ComputeShader::ClearDirtyConstantBuffers(ComputeShaderPlatformVariant& variant,
                                              const ComputeShaderKernel& kernel)
{
    for (size_t cb = 0; cb < kernel.cbBindPoints.size() && cb < 32; ++cb)
    {
        if (kernel.cbBindPoints[cb] >= 0)
            variant.cbDirtyMask &= ~(1u << cb);
    }
}
