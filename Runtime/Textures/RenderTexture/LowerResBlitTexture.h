#pragma once

#include "Runtime/Textures/Base/Texture.h"

// The texture object behind the screen's reduced-resolution rendering: the screen manager binds its
// handle to the device texture it renders into and sets its size. It owns no pixels and never uploads.
class LowerResBlitTexture : public Texture
{
    PLIMO_DECLARE_OBJECT_CLASS(LowerResBlitTexture, Texture)
public:
    LowerResBlitTexture(MemLabelIdentifier label, ObjectCreationMode mode);
    ~LowerResBlitTexture() override;

    // Made as the screen manager makes it: reset, post-loaded as a clone, hidden and not saved.
    static LowerResBlitTexture* CreateForScreen();

    void OnWillDestroy() override;
    void ApplySettings() override {}
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    TextureDimension GetDimension() const override { return kTexDim2D; }
    void UnloadFromDevice(bool) override {}
    void ReloadToDevice() override {}

    // The texel size follows; Metal samples the texture upside down, so its vertical texel is negated.
    void SetSize(int32_t width, int32_t height, bool flipVertical = false)
    {
        m_Width = width;
        m_Height = height;
        m_TexelSizeX = width > 0 ? 1.0f / static_cast<float>(width) : 1.0f;
        m_TexelSizeY = height > 0 ? (flipVertical ? -1.0f : 1.0f) / static_cast<float>(height) : 1.0f;
    }

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
