#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/ComputeTypes.h"

#include <cstdint>

class GfxDevice;

// The kernels and constant buffers compiled for one renderer and level.
struct ComputeShaderPlatformVariant
{
    explicit ComputeShaderPlatformVariant(MemLabelIdentifier label = kMemShader)
        : rendererId(0), level(0), kernels(label), constantBuffers(label), cbHandles(label), cbData(label),
          cbOffsets(label), cbSizes(label), cbDirtyMask(0)
    {
    }

    // Lays the constant buffers out one after another in the data block; call once the buffers are known.
    void LayOutConstantBuffers();

    int32_t rendererId;
    int32_t level;
    dynamic_array<ComputeShaderKernel> kernels;
    dynamic_array<ComputeShaderCB> constantBuffers;
    dynamic_array<ConstantBufferHandle> cbHandles;
    dynamic_array<uint8_t> cbData;
    dynamic_array<uint32_t> cbOffsets;
    dynamic_array<uint32_t> cbSizes;
    // One bit per constant buffer whose data changed since it was last sent.
    uint32_t cbDirtyMask;
};

// A compute buffer as compute dispatch sees it: its device id (0 when it has none) and its kind.
struct ComputeBuffer
{
    enum Type : uint32_t
    {
        kTypeDefault = 0,
        kTypeRaw = 1,
        kTypeAppend = 2,
        kTypeCounter = 4,
    };

    ComputeBufferID bufferId = 0;
    uint32_t type = kTypeDefault;
};

// The runtime side of a compute shader: picking the variant of the device, setting values and
// resources, and dispatching kernels. Failures are logged with the shader's instance id and nothing is
// dispatched.
class ComputeShader
{
public:
    // Renderer id that stands for the current device's renderer.
    enum
    {
        kRendererCurrentDevice = 23
    };

    explicit ComputeShader(int instanceID);

    int GetInstanceID() const { return m_InstanceID; }

    // The variant for a renderer and level; for the OpenGL renderers given as the current device, the
    // nearest lower level of the same family stands in. A missing variant is added empty.
    ComputeShaderPlatformVariant& GetPlatformVariant(int rendererId, int level);
    // The variant dispatch uses: that of the current device.
    ComputeShaderPlatformVariant& GetActiveVariant() { return GetPlatformVariant(kRendererCurrentDevice, 0); }
    dynamic_array<ComputeShaderPlatformVariant>& GetVariants() { return m_Variants; }

    void SetValue(GfxDevice& device, int nameId, size_t byteCount, const void* data);
    bool SetTexture(int kernel, int nameId, TextureID texture, int mip);
    bool SetBuffer(int kernel, int nameId, ComputeBufferID buffer);
    bool BindKernel(GfxDevice& device, int kernel);
    bool Dispatch(GfxDevice& device, int kernel, unsigned x, unsigned y, unsigned z);
    bool DispatchIndirect(GfxDevice& device, int kernel, ComputeBufferID args, uint32_t offset);

    // Copies the hidden counter of an append or counter buffer into another buffer.
    static void CopyCount(GfxDevice& device, const ComputeBuffer* src, const ComputeBuffer* dst,
                          uint32_t dstOffsetBytes);

private:
    void ReportKernelOutOfRange(int kernel) const;
    void ClearDirtyConstantBuffers(ComputeShaderPlatformVariant& variant, const ComputeShaderKernel& kernel);

    int m_InstanceID;
    dynamic_array<ComputeShaderPlatformVariant> m_Variants;
};

// Whether compute may leave a texture alone (the texture's own query); the textures install it.
typedef bool (*ComputeTextureSkipQuery)(TextureID texture);
void SetComputeTextureSkipQuery(ComputeTextureSkipQuery query);
