#pragma once

#include <cstdint>
#include <vector>

// Small PNG and JPEG files for tests, fuzz seeds and benchmarks, written by libpng and libjpeg.

struct PngWriteOptions
{
    int colorType = 2; // PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    double gamma = 0.0;                // file gamma of a gAMA chunk; 0 writes none
    std::vector<uint8_t> palette;      // RGB triples
    std::vector<uint8_t> transparency; // tRNS: palette alphas, or one grey / RGB sample (16-bit values)
};

// rows: top row first, each packed as the colour type and bit depth store it (16-bit samples big-endian).
std::vector<uint8_t> WritePng(int32_t width, int32_t height, const PngWriteOptions& options,
                              const uint8_t* rows);
// pixels: top row first, components 1 (grey) or 3 (RGB) bytes each.
std::vector<uint8_t> WriteJpeg(int32_t width, int32_t height, int32_t components, const uint8_t* pixels,
                               int32_t quality = 95);

// pixels: top row first, four ink bytes each, stored inverted as Photoshop writes them (255: no ink); the
// file holds them as CMYK or, with ycck, as YCCK, behind the Adobe marker the library writes.
std::vector<uint8_t> WriteCmykJpeg(int32_t width, int32_t height, const uint8_t* pixels, bool ycck);

// A width x height picture with a smooth gradient and a few hard edges, RGB24, top row first.
std::vector<uint8_t> MakeTestPicture(int32_t width, int32_t height);
