/*
 * Writes a numbered set of small encoded pictures, seed-0 upwards, into the directory given as the
 * first argument. One lambda writes each file and counts it, so the counter is both the next
 * file's number and the total printed at the end. The PNG loop yields 13 kinds in 3 variants, 39
 * files, and five JPEGs follow, so a full run reports 44.
 */
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Textures/Testing/EncodedImageWriter.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Small PNGs of every colour type, depth and option the decoder handles, and baseline and grey JPEGs.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    // Comes before the first vector or string is made, so the memory manager is up by the time the
    // picture code allocates.
    InitializeMemoryManager();
    int written = 0;
    const auto write = [&](const std::vector<uint8_t>& bytes)
    {
        // The temporary stream closes at the end of the statement, so each seed is flushed before
        // the next. std::ofstream creates no directories: argv[1] must already exist.
        std::ofstream(std::string(argv[1]) + "/seed-" + std::to_string(written++), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    const std::vector<uint8_t> picture = MakeTestPicture(12, 9);
    // Eight bytes a pixel is the widest layout, 16-bit RGBA; narrower kinds read only the front of
    // the buffer.
    std::vector<uint8_t> samples(12 * 9 * 8);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = picture[i % picture.size()];
    struct Kind
    {
        int colorType, bitDepth;
    } kinds[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16},
                 {3, 1}, {3, 4}, {3, 8}, {4, 8}, {6, 8},  {6, 16}};
    for (const Kind& kind : kinds)
        for (int variant = 0; variant < 3; ++variant)
        {
            // Variant 0 is plain, 1 interlaced, and 2 carries a gamma.
            PngWriteOptions options;
            options.colorType = kind.colorType;
            options.bitDepth = kind.bitDepth;
            options.interlaced = variant == 1;
            options.gamma = variant == 2 ? 1.0 / 2.2 : 0.0;
            if (kind.colorType == 3)
            {
                // A full palette for the depth, so that every stored index has an entry.
                for (int entry = 0; entry < (1 << kind.bitDepth) * 3; ++entry)
                    options.palette.push_back(static_cast<uint8_t>(entry * 13));
                // Entry 0 becomes fully transparent and entry 1 half so; PNG treats palette
                // entries beyond the list as opaque.
                if (variant != 0)
                    options.transparency = {0, 128};
            }
            else if (variant == 2 && (kind.colorType == 0 || kind.colorType == 2))
                options.transparency = {1, 2, 3};
            write(WritePng(12, 9, options, samples.data()));
        }
    write(WriteJpeg(12, 9, 3, picture.data()));
    write(WriteJpeg(12, 9, 1, picture.data()));
    write(WriteJpeg(33, 17, 3, MakeTestPicture(33, 17).data(), 50));
    // Ink colours: four bytes a pixel from the same picture's bytes.
    const std::vector<uint8_t> inks = MakeTestPicture(12, 12);
    // Needs 12 * 9 * 4 = 432 bytes, just what a 12 x 12 picture of three bytes a pixel holds.
    write(WriteCmykJpeg(12, 9, inks.data(), false));
    write(WriteCmykJpeg(12, 9, inks.data(), true));
    std::printf("wrote %d picture seeds\n", written);
    return 0;
}
