#pragma once

#include <cstdint>

namespace Geo
{
class IGeoInputStream;
class IGeoStream;

// A texture of 4-byte texels as the GI kit keeps precomputed output. Its stream form is one "FORM" chunk
// of type "RTEX" holding a "VERS" chunk (u32 version) and a "BODY" chunk (i32 width, i32 height, two
// words, the texels row by row); every chunk is a 4-character identifier, a u32 length and the bytes.
class GeoRGBXTexture
{
public:
    static GeoRGBXTexture* Create();
    // Frees the texels and the texture.
    void Release();

    // Replaces the contents; on failure the texture is left empty. Reports a stream that is no texture.
    bool Load(IGeoInputStream& stream);
    bool Save(IGeoStream& stream) const;
    // False when out of memory; the texels are zero.
    bool Resize(int32_t width, int32_t height);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    uint32_t* GetTexels() { return m_Texels; }
    const uint32_t* GetTexels() const { return m_Texels; }

    static constexpr uint32_t kVersion = 1;

private:
    GeoRGBXTexture() = default;
    ~GeoRGBXTexture() = default;
    void Clear();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint32_t m_Words[2] = {};
    uint32_t* m_Texels = nullptr;
};
} // namespace Geo
