/*
 * Compresses one RGBA picture into ASTC blocks in a single call: it sizes the output, sets up a
 * codec context, compresses, and frees the context before the bytes are returned. A failing codec
 * call ends the process, so there is no error value to check.
 */
#include "Runtime/Images/Testing/ASTCEncoder.h"

#include <astcenc.h>

#include <cstdio>
#include <cstdlib>

std::vector<uint8_t> EncodeASTC(const uint8_t* rgba, int32_t width, int32_t height, int32_t blockSide)
{
    // Partial blocks at the right and bottom edges count in full: 32 pixels at a side of 5 need
    // (32 + 4) / 5 = 7 blocks.
    const size_t blocks = static_cast<size_t>((width + blockSide - 1) / blockSide) *
                          static_cast<size_t>((height + blockSide - 1) / blockSide);
    std::vector<uint8_t> out(blocks * 16);
    astcenc_config config;
    astcenc_context* context = nullptr;
    if (astcenc_config_init(ASTCENC_PRF_LDR, static_cast<unsigned>(blockSide),
                            static_cast<unsigned>(blockSide), 1, ASTCENC_PRE_FAST, 0,
                            &config) != ASTCENC_SUCCESS ||
        astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
    {
        std::fprintf(stderr, "ASTC encoder set-up failed\n");
        std::abort();
    }
    void* slices[1] = {const_cast<uint8_t*>(rgba)};
    astcenc_image image{static_cast<unsigned>(width), static_cast<unsigned>(height), 1, ASTCENC_TYPE_U8,
                        slices};
    const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    // The context was allocated for one thread, so the thread index must be 0.
    if (astcenc_compress_image(context, &image, &identity, out.data(), out.size(), 0) != ASTCENC_SUCCESS)
    {
        std::fprintf(stderr, "ASTC encoding failed\n");
        std::abort();
    }
    astcenc_context_free(context);
    return out;
}
