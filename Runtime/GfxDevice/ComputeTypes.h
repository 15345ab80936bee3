#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

// A value of a compute program: in a constant buffer at its offset, or a loose uniform.
struct ComputeShaderParam
{
    int32_t nameId;
    int32_t offset;
    int32_t arraySize;
    int32_t rowCount;
    int32_t colCount;
    // Of a loose uniform: 0 float, 1 int, 2 unsigned.
    int32_t type = 0;
};

// One constant buffer of a compute variant and the values inside it.
struct ComputeShaderCB
{
    explicit ComputeShaderCB(MemLabelIdentifier label = kMemShader) : nameId(0), byteSize(0), params(label) {}

    int32_t nameId;
    uint32_t byteSize;
    dynamic_array<ComputeShaderParam> params;
};

// A texture, sampler, buffer or random-write target a kernel declares, by name, at a bind point.
struct ComputeShaderResource
{
    int32_t nameId;
    int32_t bindPoint;
    // Of a buffer: where its hidden counter goes (binding and byte offset; -1 none).
    int32_t counterBinding = -1;
    int32_t counterOffset = -1;
};

// Random-write targets carry this bit when they hold a texture id, not a buffer.
const uint32_t kComputeRandomWriteTextureBit = 0x80000000u;

// What is bound to each resource a kernel declares, index for index.
struct ComputeKernelBindings
{
    explicit ComputeKernelBindings(MemLabelIdentifier label = kMemShader)
        : textureIds(label), textureMips(label), samplers(label), buffers(label), randomWriteTargets(label),
          randomWriteMips(label)
    {
    }

    dynamic_array<TextureID> textureIds;
    dynamic_array<int32_t> textureMips;
    dynamic_array<uint32_t> samplers;
    dynamic_array<ComputeBufferID> buffers;
    dynamic_array<uint32_t> randomWriteTargets;
    dynamic_array<int32_t> randomWriteMips;
};

// One kernel of a compute variant: its program, where it binds each constant buffer of the variant (-1
// when it does not use it), its loose uniforms and resources, and what is bound to them.
struct ComputeShaderKernel
{
    explicit ComputeShaderKernel(MemLabelIdentifier label = kMemShader)
        : nameId(0), program(), cbBindPoints(label), uniforms(label), textures(label), samplers(label),
          buffers(label), randomWriteTargets(label), bindings(label)
    {
    }

    // Sizes the binding state after the declarations.
    void ResizeBindings()
    {
        bindings.textureIds.resize_initialized(textures.size(), 0);
        bindings.textureMips.resize_initialized(textures.size(), 0);
        bindings.samplers.resize_initialized(samplers.size(), 0);
        bindings.buffers.resize_initialized(buffers.size(), 0);
        bindings.randomWriteTargets.resize_initialized(randomWriteTargets.size(), 0);
        bindings.randomWriteMips.resize_initialized(randomWriteTargets.size(), 0);
    }

    int32_t nameId;
    ComputeProgramHandle program;
    dynamic_array<int32_t> cbBindPoints;
    dynamic_array<ComputeShaderParam> uniforms;
    dynamic_array<ComputeShaderResource> textures;
    dynamic_array<ComputeShaderResource> samplers;
    dynamic_array<ComputeShaderResource> buffers;
    dynamic_array<ComputeShaderResource> randomWriteTargets;
    ComputeKernelBindings bindings;
};
