#pragma once

#include <cstdint>

// The command ids of a command buffer's stream. Each record starts 4-byte aligned with its u32 id; 32-bit
// fields are 4-byte aligned, 16-bit ones 2-byte aligned, and a record with pointer-sized fields puts the
// first at the next 8-byte boundary after the id. A texture reference is three int32: instance, built-in
// type and temporary name id (the plug-in blit stores them type, name, instance).
enum RenderingCommand : uint32_t
{
    kRenderCommandDrawRenderer = 0,
    kRenderCommandDrawMesh = 1,
    kRenderCommandDrawProcedural = 2,
    kRenderCommandDrawProceduralIndirect = 3,
    kRenderCommandDrawMeshInstanced = 4,
    kRenderCommandDrawMeshInstancedIndirect = 5,
    kRenderCommandSetComputeParamBytes = 6,
    kRenderCommandSetComputeTextureParam = 7,
    kRenderCommandBindComputeBuffer = 8,
    kRenderCommandRunComputeKernel = 9,
    kRenderCommandCopyBufferCount = 10,
    kRenderCommandSetRenderTarget = 11,
    kRenderCommandSetRenderTargetMulti = 12,
    kRenderCommandSetViewportRect = 13,
    kRenderCommandCopyTexture = 14,
    kRenderCommandBlit = 15,
    kRenderCommandClearTargets = 16,
    kRenderCommandAcquireTemporaryTexture = 17,
    kRenderCommandReleaseTemporaryTexture = 18,
    kRenderCommandSetGlobalFloat = 19,
    kRenderCommandSetGlobalVector = 20,
    kRenderCommandSetGlobalMatrix = 21,
    kRenderCommandSetGlobalTexture = 22,
    kRenderCommandSetGlobalBuffer = 23,
    kRenderCommandSetGlobalFloatArray = 24,
    kRenderCommandSetGlobalVectorArray = 25,
    kRenderCommandSetGlobalMatrixArray = 26,
    kRenderCommandSetShaderKeyword = 27,
    kRenderCommandSetCameraMatrices = 28,
    kRenderCommandSetGlobalDepthBias = 29,
    kRenderCommandSetShadowCompareMode = 30,
    kRenderCommandPluginEvent = 31,
    kRenderCommandNoOp32 = 32,
    kRenderCommandNoOp33 = 33,
    kRenderCommandPluginEventWithData = 34,
    kRenderCommandPluginCustomBlit = 35,
    // What the first record reports as its predecessor.
    kRenderCommandNone = 36,
};

// What a plug-in's custom blit receives as its event data (the device's custom plug-in event).
struct RenderingPluginCustomBlitParams
{
    uint32_t sourceTextureID;
    void* destinationSurface;
    uint32_t command;
    uint32_t commandParam;
    uint32_t commandFlags;
};
