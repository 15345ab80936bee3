/*
 * Builds the graphics capability record from feature-set queries, the device name, the OS version
 * and memory size passed in, and a large share of fixed values. FillMetalCaps runs straight
 * through once; small helpers match vendor names, round the memory size and mark runs of texture
 * formats. Three feature-set answers are kept in locals near the top and decide several flags much
 * further down, so those queries must stay ahead of their uses.
 */
#include "Runtime/GfxDevice/metal/CapsMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <cstring>

namespace
{
// A null name matches nothing. Case is ignored, so "amd" also finds "AMD".
bool NameHas(const mtl::String* name, const char* text)
{
    return name != nullptr &&
           name->rangeOfString(text, mtl::kCaseInsensitiveSearch).location != mtl::kNotFound;
}

// Takes a quarter of the physical memory, rounded up, then the next power of two at or above it:
// 6000 MB gives 1500, then 2048. An unknown size of 0 gives 1, so the result is never zero.
float VideoMemoryMB(int physicalMemoryMB)
{
    const int quarter = (physicalMemoryMB + 3) / 4;
    int power = 1;
    while (power < quarter)
        power <<= 1;
    return static_cast<float>(power);
}

// Both ends are included, so (1, 8) writes eight entries.
void SetFormats(GraphicsCapsMetal& metal, int first, int last, uint8_t value)
{
    for (int format = first; format <= last; ++format)
        metal.textureFormatSupported[format] = value;
}
} // namespace

void FillMetalCaps(mtl::Device* device, GraphicsCaps& caps, int osVersion, int physicalMemoryMB)
{
    mtl::String* name = device->name();
    ConsolePrintf("Initializing Metal device caps: %s\n", name->UTF8String());
    device->supportsFeatureSet(5);
    const bool f1 = device->supportsFeatureSet(1);
    const bool f4 = device->supportsFeatureSet(4);
    const bool f7 = device->supportsFeatureSet(7);

    GraphicsCapsMetal& metal = caps.metal;
    metal.isAMD = NameHas(name, "amd");
    metal.isApple = NameHas(name, "apple");
    metal.isIntel = NameHas(name, "intel");
    metal.isNVIDIA = NameHas(name, "nvidia");

    caps.rendererString = name->UTF8String();
    caps.vendorString = "Apple";
    caps.driverVersionString = "Metal";
    caps.fixedVersionString = "Metal";
    caps.driverInfoString = "Metal";
    caps.vendorID = 0;
    caps.shaderCapsFlags = 0xCFF7;
    caps.activeTier = 1;
    metal.reducedVertexChannelMask = 134;
    metal.videoMemoryMB = VideoMemoryMB(physicalMemoryMB);
    metal.flagAfterVideoMemory = 1;
    metal.wordAfterVideoMemory = 1;
    caps.maxAnisoLevel = 16;
    caps.maxTexUnits = 31;
    caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderTargetSize = 4096;
    caps.maxTextureArraySlices = 2048;
    caps.maxMRTs = 4;
    caps.maxRandomWriteTargets = 8;
    caps.hasAnisoFilter = caps.hasMipLevelBias = caps.hasMultiSampleAutoResolve = caps.hasDrawBuffersBlend =
        true;
    caps.hasTimerQuery = false;

    SetFormats(metal, 1, 8, 1);
    SetFormats(metal, 13, 22, 1);
    SetFormats(metal, 30, 33, 1);
    SetFormats(metal, 41, 47, 1);
    SetFormats(metal, 62, 70, 1);
    metal.textureFormatSupported[72] = 1;
    SetFormats(metal, 74, 83, 1);
    SetFormats(metal, 86, 89, 1);
    // These two runs are written as 0 explicitly. Formats in none of the runs, such as 23 or 71,
    // keep whatever the table held before.
    SetFormats(metal, 9, 12, 0);
    SetFormats(metal, 24, 27, 0);
    SetFormats(metal, 48, 59, f1 ? 1 : 0);

    // Bit n stands for n samples, so support for 1, 2 and 4 gives binary 10110, or 22. Bit 32 is
    // reachable, which is why the mask and the shifted one are 64 bits wide.
    uint64_t sampleMask = 0;
    const bool asks = device->respondsToSelector("supportsTextureSampleCount:");
    for (uint32_t n = 1; n <= 32; ++n)
        if (!asks || device->supportsTextureSampleCount(n))
            sampleMask |= uint64_t(1) << n;
    for (int table = 0; table < 2; ++table)
        for (int format = 0; format < GraphicsCapsMetal::kRenderTextureFormats; ++format)
            metal.renderTextureSampleCounts[table][format] = sampleMask;
    for (uint64_t& mask : metal.depthSampleCounts)
        mask = sampleMask;

    caps.hasMirrorOnce = false;
    caps.has3DTextures = caps.hasSRGBReadWrite = caps.hasNativeDepthTexture = caps.hasStencilInDepthTexture =
        true;
    caps.npotSupport = 2;
    caps.npotRTSupport = 2;
    caps.vertexFormatDimensionMask[0] = 15;
    for (int format = 1; format <= 10; ++format)
        caps.vertexFormatDimensionMask[format] = 14;
    caps.vertexFormatDimensionMask[11] = caps.vertexFormatDimensionMask[12] = 15;
    caps.copyTextureSupport = 31;
    caps.hasGPUSkinning = false;
    metal.lowLevelDevice = false;
    // Version 10.0.0 is encoded as 100000, so this holds from major version 10 on; 9.3.5 is 90305
    // and fails.
    metal.hasMemorylessRenderTargets = osVersion > 99999;
    metal.hasMemorylessMSAA = false;

    metal.hasStoreAndResolve = f7;
    metal.deferredStoreActionChoice = false;
    metal.oldFamilyRenderTargetWorkaround = !f4 && !f7;
    metal.hasFamily3Features = f4;
    metal.hasNativeIndirect = f4;
    metal.systemOlderThan8_1 = osVersion < 80100;
    // Asked of the runtime by method name rather than derived from osVersion, so the flag follows
    // what the protocol really declares.
    metal.hasBufferOffsetSetters =
        mtl::ProtocolDeclaresMethod("MTLRenderCommandEncoder", "setVertexBufferOffset:atIndex:");
    metal.hasTextureViewsWithTypeLevelsSlices =
        mtl::ProtocolDeclaresMethod("MTLTexture", "newTextureViewWithPixelFormat:textureType:levels:slices:");
    metal.hasTextureUsage = mtl::ClassHasProperty("MTLTextureDescriptor", "usage");
    metal.isGpuFamily2 = f1;
}
