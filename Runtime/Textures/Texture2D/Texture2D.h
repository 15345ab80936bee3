#pragma once

#include "Runtime/Images/SharedTextureData.h"
#include "Runtime/Textures/Base/Texture.h"

#include <cstdint>

struct ColorRGBA;
struct ColorRGBA8;

// Creation options of a two-dimensional texture.
enum TextureCreationOptions : int32_t
{
    kTextureOptionMipMaps = 1 << 0,
    kTextureOptionDontClearPixels = 1 << 2,
    kTextureOptionKeepDeviceTexture = 1 << 3,
    kTextureOptionNativeTexture = 1 << 4,
};

// A texture of one or more two-dimensional images, each with its mip chain, kept in a CPU copy that
// several owners (pending device uploads among them) may share.
class Texture2D : public Texture
{
    PLIMO_DECLARE_OBJECT_CLASS(Texture2D, Texture)
public:
    Texture2D(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Texture2D() override;

    // Made by engine code: allocated, given an instance id, reset and post-loaded; InitTexture follows.
    static Texture2D* CreateFromCode(MemLabelIdentifier label = kMemTexture);

    void OnWillDestroy() override;
    void PostLoad(PostLoadMode mode) override;
    void ResetDefaults() override;
    int64_t GetMemoryUsage() const override { return sizeof(Texture2D); }

    PLIMO_DECLARE_OBJECT_SERIALIZE();
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void ApplySettings() override;
    TextureID GetUnscaledTextureID() const override;
    int32_t GetGPUWidth() const override { return m_GLWidth; }
    int32_t GetGPUHeight() const override { return m_GLHeight; }
    void GetTexelSize(float* x, float* y) const override;
    bool IsNPOTAllowed() const override;
    bool IsReloadable() const override;
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    TextureDimension GetDimension() const override
    {
        return static_cast<TextureDimension>(m_TextureDimension);
    }
    bool IsReadable() const override { return m_IsReadable; }
    bool UploadStreamedData() override;
    void UnloadFromDevice(bool force) override;
    void ReloadToDevice() override;
    // Copies the image (level 0, or the level that best fits when pickLevel) into destination.
    virtual bool ExtractImage(ImageReference& destination, int32_t blitMode, bool pickLevel,
                              int32_t imageIndex) const;

    virtual void UploadTexture(bool flag);
    // Pixels kept in a resource file go to the device through the upload queue; false (with a report
    // for a damaged description) when there is nothing to queue.
    bool QueueStreamedUpload();
    // What a 2D texture adds to the shared request: format, file range, sizes and derived images.
    void FillUploadRequest(AsyncUploadRequest& request, const core::string& resolvedPath);
    virtual TextureFormat GetTextureFormat() const { return static_cast<TextureFormat>(m_TextureFormat); }
    // Mip count -1 derives it from the options; a non-zero native texture is registered for the handle.
    virtual bool InitTexture(int32_t width, int32_t height, TextureFormat format, int32_t options,
                             int32_t imageCount = 1, int32_t mipCount = -1, intptr_t nativeTexture = 0);
    virtual void ApplyWithMipMaps(bool flag);
    virtual void ApplyWithoutMipMaps();
    virtual void RebuildMipMap();

    // Pixel access on the CPU copy. Every refusal logs one error with the texture's instance id and
    // changes nothing; nothing reaches the device before Apply.
    bool ValidatePixelAccess();
    void SetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int64_t colorCount,
                   const ColorRGBA* colors, int32_t mipLevel, int32_t imageIndex);
    bool GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mipLevel, ColorRGBA* colors,
                   int32_t imageIndex);
    bool GetPixels32Rect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mipLevel,
                         ColorRGBA8* colors, int32_t imageIndex);
    bool SetPixels32(int32_t mipLevel, const ColorRGBA8* colors, int64_t count);
    // The whole level into colors (capacity in pixels); compressed levels are decoded in software.
    bool GetPixels32(int32_t mipLevel, ColorRGBA8* colors, int64_t capacity);
    // Reads a rectangle of the current render target into level 0 of the image at (destX, destY); a
    // non-zero low byte of options flips what was written, bit 8 rebuilds the mip maps.
    void ReadPixels(int32_t imageIndex, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destX,
                    int32_t destY, int32_t options);
    bool Resize(int32_t width, int32_t height, TextureFormat format, bool mipMaps);
    void Apply(bool updateMipMaps, bool makeNoLongerReadable);

    // Makes the CPU copy this texture's own before it is written.
    void UnshareTextureData();
    bool GetWriteImageReference(ImageReference* image, int32_t imageIndex, int32_t mipLevel);
    void InitTextureInternal(int32_t width, int32_t height, TextureFormat format, int32_t imageSize,
                             int32_t options, int32_t imageCount, int32_t mipCount);
    // Drops the CPU copy and the device textures.
    void ReleaseImageData();
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }

    SharedTextureData* GetTextureData() const { return m_TexData; }
    int32_t GetImageCount() const { return m_ImageCount; }
    int32_t GetCompleteImageSize() const { return m_CompleteImageSize; }
    int32_t GetCreationOptions() const { return m_CreationOptions; }
    bool IsUploaded() const { return m_IsUploaded; }
    bool IsUnscaledUploaded() const { return m_IsUnscaledUploaded; }
    bool IsPowerOfTwo() const { return m_PowerOfTwo; }

protected:
    // The images handed to the device: the CPU copy itself when it needs no padding or scaling, else
    // copies of the device size. The caller owns one reference to each.
    void PrepareUploadImages(SharedTextureData*& main, SharedTextureData*& unscaled);
    SharedTextureData* CreatePaddedImageData(TextureFormat format) const;
    void UnloadFromDeviceInternal();
    void UpdatePOTFlag();
    // Replaces the CPU copy after reading a description; false leaves the texture without pixels.
    bool ReplaceTextureDataForRead(int32_t width, int32_t height, TextureFormat format,
                                   int32_t completeImageSize, int32_t imageCount, int32_t mipCount,
                                   bool allocate);
    MemLabelIdentifier GetTextureDataLabel() const;
    void ReleaseCPUCopy();

    int32_t m_TextureDimension = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_TextureFormat = -1;
    int32_t m_CompleteImageSize = 0;
    int32_t m_ImageCount = 0;
    int32_t m_GLWidth = 0;
    int32_t m_GLHeight = 0;
    int32_t m_CreationOptions = 0;
    bool m_PowerOfTwo = true;
    bool m_IsUploaded = false;
    bool m_IsUnscaledUploaded = false;
    bool m_IsReadable = true;
    bool m_IsUnreloadable = false;
    TextureID m_UnscaledTexID = 0;
    SharedTextureData* m_TexData = nullptr;
};

// The size the device holds for a data size: block formats round up to 4, power-of-two sizes where
// the device needs them.
int32_t GetGLTextureSize(int32_t size, bool hasMipMap, TextureFormat format);
// The full chain of the data size when mipmapped, else 1.
int32_t GetMipCountForData(int32_t width, int32_t height, bool hasMipMap);
// Pixel data of byte-swapped files: 16-bit units for formats 2, 7 and 13, 32-bit units for format 6.
void SwapTextureDataBytes(TextureFormat format, uint8_t* data, size_t size);
// Whether ReadPixels can read the render target into a texture of the format on the renderer.
bool IsReadPixelsFormatSupported(TextureFormat format, int32_t renderer);
