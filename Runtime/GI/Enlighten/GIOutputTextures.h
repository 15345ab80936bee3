#pragma once

#include "Platform/Enlighten/EnlightenOutput.h"

#include <cstdint>

// Where the kit writes one kind of a system's output: straight into the atlas texture's CPU pixels at
// the system's place. Made and freed through the kit's allocator.
class PlimoGPUTextureUpdater final : public Enlighten::IGpuTextureUpdater
{
public:
    // Null when out of memory. kind 0 is irradiance (in RGB9e5 when rgb9e5 is set, else RGBM), kind 1
    // directionality (RGBM).
    static PlimoGPUTextureUpdater* Create(int32_t kind, bool rgb9e5, int32_t rowPitch, int32_t width, int32_t height,
                                          void* data);
    void Release() override;
    ~PlimoGPUTextureUpdater() override = default;
    void* GetTextureData() override { return m_Data; }
    int32_t GetTextureRowPitch() const override { return m_RowPitch; }
    int32_t GetPendingUpdateCount() const override { return 0; }
    int32_t GetPlaneCount() const override { return 1; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Invalidate() override {}
    void Flush() override {}
    bool IsFormat(int32_t format) const override { return format == m_Format; }

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetColorSpace() const { return m_ColorSpace; }

private:
    PlimoGPUTextureUpdater() = default;

    int32_t m_Format = 0;
    int32_t m_RowPitch = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    void* m_Data = nullptr;
    int32_t m_ColorSpace = 0;
    int32_t m_Kind = 0;
};

class PlimoGPUTexture final : public Enlighten::IGpuTexture
{
public:
    // Takes over the updater; null (releasing it) when out of memory.
    static PlimoGPUTexture* Create(PlimoGPUTextureUpdater* updater);
    void Release() override;
    ~PlimoGPUTexture() override = default;
    Enlighten::IGpuTextureUpdater* GetTextureUpdater() override { return m_Updater; }

private:
    PlimoGPUTexture() = default;

    PlimoGPUTextureUpdater* m_Updater = nullptr;
};
