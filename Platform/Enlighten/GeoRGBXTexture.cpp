/*
 * Builds, fills and frees a texture in the kit's allocator and moves it to and from its chunked
 * stream form. Load checks each chunk's head before it uses the sizes behind it and takes its
 * storage from Resize; both begin by emptying the texture. Save writes the same chunks in the
 * order Load expects them. Numbers pass through the streams as raw memory, in the byte order of
 * the machine.
 */
#include "Platform/Enlighten/GeoRGBXTexture.h"

#include "Platform/Enlighten/GeoCore.h"
#include "Platform/Enlighten/GeoStream.h"

#include <cstring>
#include <new>

namespace Geo
{
namespace
{
const char kTextureDescription[] = "GeoRGBXTexture";
const char kTexelsDescription[] = "GeoRGBXTexture texels";

struct ChunkHead
{
    char id[4];
    uint32_t length;
};

bool ReadChunkHead(IGeoInputStream& stream, ChunkHead& head)
{
    return stream.Read(head.id, 4, 1) == 1 && stream.Read(&head.length, 4, 1) == 1;
}

bool Is(const ChunkHead& head, const char* id)
{
    return std::memcmp(head.id, id, 4) == 0;
}

bool WriteChunkHead(IGeoStream& stream, const char* id, uint32_t length)
{
    return stream.Write(id, 4, 1) == 1 && stream.Write(&length, 4, 1) == 1;
}

// The width, the height and the two words, 4 bytes each, stand before the texels in a body.
constexpr uint32_t kBodyFixedBytes = 16;
} // namespace

GeoRGBXTexture* GeoRGBXTexture::Create()
{
    void* storage = GEO_ALLOC(sizeof(GeoRGBXTexture), alignof(GeoRGBXTexture), kTextureDescription);
    return storage != nullptr ? new (storage) GeoRGBXTexture() : nullptr;
}

void GeoRGBXTexture::Release()
{
    // The texels go first: the destructor is defaulted and would not free them.
    Clear();
    this->~GeoRGBXTexture();
    GEO_FREE(this, kTextureDescription);
}

void GeoRGBXTexture::Clear()
{
    GEO_FREE(m_Texels, kTexelsDescription);
    m_Texels = nullptr;
    m_Width = m_Height = 0;
}

bool GeoRGBXTexture::Resize(int32_t width, int32_t height)
{
    Clear();
    if (width < 0 || height < 0)
        return false;
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
    if (bytes != 0)
    {
        m_Texels = static_cast<uint32_t*>(GEO_ALLOC(bytes, 16, kTexelsDescription));
        if (m_Texels == nullptr)
            return false;
        std::memset(m_Texels, 0, bytes);
    }
    // The size is set only once the texels exist, so a failed allocation leaves the 0 by 0 that
    // Clear set.
    m_Width = width;
    m_Height = height;
    return true;
}

bool GeoRGBXTexture::Load(IGeoInputStream& stream)
{
    Clear();
    ChunkHead form;
    char formType[4];
    if (!ReadChunkHead(stream, form) || !Is(form, "FORM") || form.length < 4 || stream.Read(formType, 4, 1) != 1 ||
        std::memcmp(formType, "RTEX", 4) != 0)
    {
        Report(kReportError, "Stream is not a GeoRGBXTexture object");
        return false;
    }
    ChunkHead version;
    uint32_t versionNumber = 0;
    if (!ReadChunkHead(stream, version) || !Is(version, "VERS") || version.length != 4 ||
        stream.Read(&versionNumber, 4, 1) != 1 || versionNumber != kVersion)
        return false;
    ChunkHead body;
    int32_t size[2] = {};
    uint32_t words[2] = {};
    // A body shorter than 16 bytes stops here, which keeps the subtraction below from wrapping;
    // negative sizes stop before they are widened to unsigned.
    if (!ReadChunkHead(stream, body) || !Is(body, "BODY") || body.length < kBodyFixedBytes ||
        stream.Read(size, 4, 2) != 2 || stream.Read(words, 4, 2) != 2 || size[0] < 0 || size[1] < 0)
        return false;
    const uint64_t texelBytes = uint64_t(size[0]) * uint64_t(size[1]) * 4;
    // The body's length must be what its size promises, and the form must hold the body.
    if (texelBytes != uint64_t(body.length) - kBodyFixedBytes || uint64_t(form.length) < 4 + 8 + 4 + 8 + body.length)
        return false;
    // Looking ahead comes before Resize, so a stream too short for its own size costs no
    // allocation.
    if (!HasBytesAhead(stream, texelBytes) || !Resize(size[0], size[1]))
        return false;
    if (texelBytes != 0 && stream.Read(m_Texels, texelBytes, 1) != 1)
    {
        Clear();
        return false;
    }
    m_Words[0] = words[0];
    m_Words[1] = words[1];
    return true;
}

bool GeoRGBXTexture::Save(IGeoStream& stream) const
{
    const uint64_t texelBytes = uint64_t(m_Width) * uint64_t(m_Height) * 4;
    const uint64_t bodyLength = kBodyFixedBytes + texelBytes;
    // Type 4, VERS head 8, version 4, BODY head 8, then the body: a 3 by 2 texture has 24 texel
    // bytes, a body of 40 and a form of 64.
    const uint64_t formLength = 4 + 8 + 4 + 8 + bodyLength;
    if (formLength > 0xffffffffu)
        return false;
    const int32_t size[2] = {m_Width, m_Height};
    return WriteChunkHead(stream, "FORM", uint32_t(formLength)) && stream.Write("RTEX", 4, 1) == 1 &&
           WriteChunkHead(stream, "VERS", 4) && stream.Write(&kVersion, 4, 1) == 1 &&
           WriteChunkHead(stream, "BODY", uint32_t(bodyLength)) && stream.Write(size, 4, 2) == 2 &&
           stream.Write(m_Words, 4, 2) == 2 && (texelBytes == 0 || stream.Write(m_Texels, texelBytes, 1) == 1);
}
} // namespace Geo
