#pragma once

#include "Platform/Enlighten/GeoGuid.h"

#include <cstdint>

// Where the kit writes a system's solved output: textures its owner implements, written texel by texel
// in the format the owner asks for.
namespace Enlighten
{
// Output texel formats of the texture updaters.
enum OutputTextureFormat : int32_t
{
    kOutputFormatRGBM = 3,
    kOutputFormatRGB9E5 = 11,
};
// Irradiance output formats of the update manager.
enum IrradianceOutputFormat : uint32_t
{
    kIrradianceOutputRGB9E5 = 5,
    kIrradianceOutputRGBM = 6,
};
enum OutputKind : int32_t
{
    kOutputIrradiance = 0,
    kOutputDirectionality = 1,
    kOutputKindCount = 2,
};
// The most output textures a solution space takes.
constexpr int32_t kSolutionSpaceTextureSlots = 4;

class IGpuTextureUpdater
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTextureUpdater() = default;
    // The first texel the system writes, rows GetTextureRowPitch bytes apart.
    virtual void* GetTextureData() = 0;
    virtual int32_t GetTextureRowPitch() const = 0;
    virtual int32_t GetPendingUpdateCount() const = 0;
    virtual int32_t GetPlaneCount() const = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void Invalidate() = 0;
    virtual void Flush() = 0;
    virtual bool IsFormat(int32_t format) const = 0;
};

class IGpuTexture
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTexture() = default;
    virtual IGpuTextureUpdater* GetTextureUpdater() = 0;
};

// Packs linear RGB into the shared-exponent or the range-multiplied 8-bit form.
uint32_t EncodeRGB9E5(const float rgb[3]);
uint32_t EncodeRGBM(const float rgb[3]);
} // namespace Enlighten
