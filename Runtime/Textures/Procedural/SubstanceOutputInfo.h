#pragma once

#include "Platform/Substance/SubstanceKit.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"

#include <cstdint>

// How a procedural output is generated; the texture format follows from it.
enum ProceduralOutputFormat : int32_t
{
    kProceduralOutputCompressed = 0,
    kProceduralOutputRAW = 1,
    kProceduralOutputCompressedNoAlpha = 2,
    kProceduralOutputRAWNoAlpha = 3,
};

TextureFormat GetProceduralOutputTextureFormat(int32_t format);

// What the device holds of a procedural texture, or what its baked bytes are.
struct TextureParameters
{
    DECLARE_SERIALIZE_TYPE("TextureParameters")
    static constexpr uint64_t kMinStreamedSize = 16;

    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = 64; // no format

    bool operator==(const TextureParameters&) const = default;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(width);
        TRANSFER(height);
        TRANSFER(mipLevels);
        TRANSFER(textureFormat);
    }
};

enum : int32_t
{
    kSubstanceOutputUploaded = 0x2,
    kSubstanceOutputRebindOwner = 0x4,
};

// Upload states of a procedural texture.
enum : int32_t
{
    kProceduralUploadNone = 0,
    kProceduralUploadPlaceholder = 1,
    kProceduralUploadBaked = 3,
    kProceduralUploadGenerated = 4,
};

// One output of a graph: which texture receives it and how the linker shapes it. Identifiers are
// 64 bits: the stable identifier in the upper half, the linked one in the lower.
struct SubstanceOutputInfo
{
    int32_t texture = 0;
    int32_t type = 0;
    int32_t flags = 0;
    int32_t alphaSource = 0;
    uint32_t preShuffleIdentifier = 0;
    int32_t textureFormat = kTexFormatRGBA32;
    int32_t format = kProceduralOutputCompressed;
    bool alphaSourceIsGrayscale = true;
    bool alphaSourceIsInverted = false;
    int32_t mipmaps = 0;
    uint64_t textureUID = 0;
    uint64_t alphaSourceUID = 0;
    int32_t uploadState = kProceduralUploadNone;
    bool present = false;
    int32_t usageMode = 0;

    uint32_t GetStableIdentifier() const { return static_cast<uint32_t>(textureUID >> 32); }
    uint32_t GetLinkedIdentifier() const { return static_cast<uint32_t>(textureUID); }
    void SetLinkedIdentifier(uint32_t id) { textureUID = (textureUID & 0xFFFFFFFF00000000ull) | id; }
    uint32_t GetAlphaStableIdentifier() const { return static_cast<uint32_t>(alphaSourceUID >> 32); }
    uint32_t GetAlphaLinkedIdentifier() const { return static_cast<uint32_t>(alphaSourceUID); }
    void SetAlphaLinkedIdentifier(uint32_t id)
    {
        alphaSourceUID = (alphaSourceUID & 0xFFFFFFFF00000000ull) | id;
    }
};

// Pixels of one computed output (substance label; owned by whoever holds the record) and what the kit
// said of them.
struct GeneratedOutput
{
    uint8_t* pixels = nullptr;
    SubstanceOutputDesc desc = {};
};

// The texture format of a kit pixel format; unknown ones answer false and RGBA32.
bool GetTextureFormatOfKitFormat(uint32_t kitFormat, TextureFormat& format);
// The kit pixel format a texture format is generated in: 0 for any the kit has no block form of.
uint32_t GetKitFormatOfTextureFormat(int32_t format);
