/*
 * Picks which of a shader's stored program blobs suits the running renderer and unpacks it. A
 * renderer kind becomes a compiler platform through a fixed table, and that platform is searched
 * for in the shader's own platform list. Lengths are checked before memory is taken for them, and
 * a damaged run ends in a logged error and an empty buffer.
 */
#include "Runtime/Shaders/Serialized/ShaderPlatform.h"

#include "Runtime/Core/Compression/Compression.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/GfxDevice/GfxRenderer.h"

namespace ShaderPlatform
{
namespace
{
// Indexed by renderer kind, so an entry's position matters; 20 is kNoPlatform. Kinds can share a
// platform: 2 and 18 both give 4.
const uint32_t kPlatformForRenderer[] = {20, 1,  4,  20, 20, 20, 20, 20, 5,  20, 20, 9,
                                         10, 11, 12, 20, 14, 15, 4,  16, 17, 18, 19};
constexpr int kRendererKindCount = sizeof(kPlatformForRenderer) / sizeof(kPlatformForRenderer[0]);

// LZ4 turns at most 255 output bytes out of each input byte, plus a little at the end.
constexpr uint64_t kMaxLz4Ratio = 255;
constexpr uint64_t kMaxLz4Slack = 16;

void RefuseBlob(dynamic_array<uint8_t>& buffer, const char* shaderName)
{
    buffer.clear_dealloc();
    LogReport(kLogModeError, 0, "The program blob of shader '%s' is damaged and was not loaded.",
              shaderName != nullptr ? shaderName : "<unknown shader>");
}
} // namespace

uint32_t GetShaderPlatformForRenderer(int rendererKind)
{
    if (rendererKind < 0 || rendererKind >= kRendererKindCount)
        return kNoPlatform;
    return kPlatformForRenderer[rendererKind];
}

uint32_t FindCompilerPlatformIndex(const uint32_t* platforms, size_t count, int rendererKind)
{
    if (rendererKind == kGfxRendererNull)
        return 0;
    const uint32_t wanted = GetShaderPlatformForRenderer(rendererKind);
    for (size_t i = 0; i < count; ++i)
    {
        if (platforms[i] == wanted)
            return static_cast<uint32_t>(i);
    }
    // Kinds that map to kNoPlatform end here too, unless 20 itself is listed. With a count of 0
    // the returned 0 is no valid index.
    LogReport(kLogModeError, 0, "Desired shader compiler platform %u is not available in shader blob",
              wanted);
    return 0;
}

void DecompressPlatformBlob(const IDecompressor& decompressor, const uint8_t* compressedBlob,
                            size_t compressedBlobSize, dynamic_array<uint8_t>& buffer,
                            uint32_t decompressedLength, uint32_t compressedLength, uint32_t offset,
                            const char* shaderName)
{
    if (compressedLength == 0 || decompressedLength == 0 || offset >= compressedBlobSize)
        return;
    // The sum is taken in 64 bits so that it cannot wrap. The second test stops a damaged length
    // before the allocation: a 10-byte run may promise at most 255 * 10 + 16 = 2566 bytes.
    if (uint64_t(offset) + compressedLength > compressedBlobSize ||
        decompressedLength > kMaxLz4Ratio * compressedLength + kMaxLz4Slack)
    {
        RefuseBlob(buffer, shaderName);
        return;
    }
    buffer.resize_uninitialized(decompressedLength);
    uint64_t sourceSize = compressedLength;
    uint64_t written = decompressedLength;
    // The buffer was not initialised, so a run that decodes to fewer bytes than promised is
    // refused as well.
    if (!decompressor.Decompress(compressedBlob + offset, &sourceSize, buffer.data(), &written) ||
        written != decompressedLength)
        RefuseBlob(buffer, shaderName);
}
} // namespace ShaderPlatform
