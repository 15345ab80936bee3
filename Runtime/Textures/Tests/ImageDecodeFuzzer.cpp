#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Textures/Base/Texture.h"
#include "Runtime/Textures/ImageDecoding/JpegDecoder.h"
#include "Runtime/Textures/ImageDecoding/LoadImageIntoTexture.h"
#include "Runtime/Textures/ImageDecoding/PngDecoder.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <cstddef>
#include <cstdint>

// Pictures handed to the image loader are untrusted: any bytes must end in a decoded picture or the
// placeholder, on a texture that is uploaded to the null device, without a crash or a hang. As libpng's
// own fuzzer does, a picture whose header asks for more pixels than kMaxPixels is skipped.

namespace
{
const uint64_t kMaxPixels = 4u << 20;

template <class Decoder>
uint64_t HeaderPixels(const uint8_t* data, size_t size)
{
    Decoder decoder;
    decoder.OpenMemory(data, size);
    return static_cast<uint64_t>(decoder.GetWidth()) * decoder.GetHeight();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    TypeRegistry& registry = GetTypeRegistry();
    RegisterBuiltinValueTypes(registry);
    RegisterStaticClasses();
    registry.AssignRuntimeTypeIndices();
    Texture::InitializeClass();
    SetSelectedRenderingAPI(0);
    CreateGfxDevice(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] == 0x89 && HeaderPixels<PngDecoder>(data, size) > kMaxPixels)
        return 0;
    if (data[0] == 0xFF && HeaderPixels<JpegDecoder>(data, size) > kMaxPixels)
        return 0;
    Texture2D* texture = Texture2D::CreateFromCode();
    // The last byte picks mip maps and the non-readable request, so both paths are fed.
    const uint8_t flags = data[size - 1];
    texture->InitTexture(4, 4, kTexFormatARGB32, (flags & 1) != 0 ? kTextureOptionMipMaps : 0);
    LoadImageIntoTexture(*texture, data, size, false, (flags & 2) != 0);
    Object::DestroyAndFree(texture);
    return 0;
}
