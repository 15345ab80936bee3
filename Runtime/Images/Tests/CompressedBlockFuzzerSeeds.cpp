/*
 * Writes a starting corpus into the directory named by the first argument, one numbered file for
 * each call of the write lambda. A file is nine header bytes followed by block data, either cut
 * straight from a synthetic gradient or, for ASTC, encoded from it. The selectors are indices into
 * the fuzzer's kFormats table, so the two must change together.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Images/Testing/ASTCEncoder.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Seeds for the block decoder: ETC, PVRTC and ASTC images of a few sizes, with the fuzzer's header.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    InitializeMemoryManager();
    int written = 0;
    const auto write =
        [&](uint8_t selector, uint8_t width, uint8_t height, const std::vector<uint8_t>& blocks)
    {
        // Sizes are stored less one because the fuzzer adds it back. The 4s cancel its offset (4 %
        // 8 - 4 = 0), so the destination is as large as the image; for 8x8 the last four bytes
        // select a 4x4 rectangle at (1, 2).
        std::vector<uint8_t> bytes = {
            selector, static_cast<uint8_t>(width - 1), static_cast<uint8_t>(height - 1), 4, 4, 1, 2, 3, 3};
        bytes.insert(bytes.end(), blocks.begin(), blocks.end());
        std::ofstream(std::string(argv[1]) + "/seed-" + std::to_string(written++), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    std::vector<uint8_t> gradient(32 * 32 * 4);
    for (size_t i = 0; i < gradient.size(); ++i)
        gradient[i] = static_cast<uint8_t>(i * 7 + (i >> 7));
    // ETC selectors 0..3 on 8x8 and 12x4 images; PVRTC 4..7 on 16x8 and 8x8.
    for (uint8_t selector = 0; selector < 4; ++selector)
    {
        const size_t blockBytes = selector == 3 ? 16 : 8;
        // Blocks cover 4x4 pixels, so 8x8 takes four of them and 12x4 takes three.
        write(selector, 8, 8, std::vector<uint8_t>(gradient.begin(), gradient.begin() + 4 * blockBytes));
        write(selector, 12, 4,
              std::vector<uint8_t>(gradient.begin() + 64, gradient.begin() + 64 + 3 * blockBytes));
    }
    // Both sizes come to 32 bytes: 16x8 at 2 bits a pixel and 8x8 at 4.
    for (uint8_t selector = 4; selector < 8; ++selector)
        write(selector, selector < 6 ? 16 : 8, 8,
              std::vector<uint8_t>(gradient.begin(), gradient.begin() + 32));
    const int32_t sides[6] = {4, 5, 6, 8, 10, 12};
    for (uint8_t i = 0; i < 6; ++i)
        write(static_cast<uint8_t>(8 + i), 32, 32, EncodeASTC(gradient.data(), 32, 32, sides[i]));
    std::printf("wrote %d block seeds\n", written);
    return 0;
}
