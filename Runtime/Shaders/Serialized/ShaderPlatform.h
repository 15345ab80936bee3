#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstddef>
#include <cstdint>

class IDecompressor;

// Which of a shader's stored program blobs the running device needs, and its decompression.
namespace ShaderPlatform
{
constexpr uint32_t kNoPlatform = 20;

// The compiler platform whose programs a renderer kind runs; kNoPlatform for kinds without one.
uint32_t GetShaderPlatformForRenderer(int rendererKind);

// Index into platforms of the blob the renderer needs. The null renderer takes the first silently;
// a platform that is not stored is logged and the first is taken too.
uint32_t FindCompilerPlatformIndex(const uint32_t* platforms, size_t count, int rendererKind);

// Decompresses one platform's run of compressedBlob into buffer. Nothing happens for a zero length or
// an offset at or past the blob's end; a run that leaves the blob or promises more than the codec can
// produce, or that fails to decode, is logged with the shader's name and leaves the buffer empty.
void DecompressPlatformBlob(const IDecompressor& decompressor, const uint8_t* compressedBlob,
                            size_t compressedBlobSize, dynamic_array<uint8_t>& buffer,
                            uint32_t decompressedLength, uint32_t compressedLength, uint32_t offset,
                            const char* shaderName);
} // namespace ShaderPlatform
