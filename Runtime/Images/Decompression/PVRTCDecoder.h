#pragma once

#include <cstddef>
#include <cstdint>

// A PVRTC image (2 or 4 bits per pixel, Morton-ordered 8-byte blocks of 8x4 or 4x4 pixels, at least
// two blocks per axis) to RGBA32 rows of dstWidth x 4 bytes, clipped to dstWidth x dstHeight. Blocks
// whose index lies past srcSize read as zero.
void DecodePVRTCImage(uint8_t* dst, const uint8_t* src, size_t srcSize, int32_t width, int32_t height,
                      bool twoBitsPerPixel, int32_t dstWidth, int32_t dstHeight);

// The decoder's steps. Block index of a block: the row's bits go to the even bits and the column's to the
// odd ones up to the shorter side; the longer axis's high bits follow above them. The index is the sum.
uint32_t PvrtcTwiddleRow(uint32_t row, uint32_t blocksX, uint32_t blocksY);
uint32_t PvrtcTwiddleColumn(uint32_t column, uint32_t blocksX, uint32_t blocksY);

// The two colours of a block's colour word, red, green, blue, alpha each: out[0..3] from the low half
// (mode bit cleared; 5-bit channels and 4-bit alpha, blue widened from 4 or 3 bits), out[4..7] from the
// high half.
void PvrtcUnpackColours(uint32_t word, int32_t out[8]);

// One colour between four block centres: p the top-left block, q the step to the top-right, r the
// bottom-left, s the step to the bottom-right; (x, y) the pixel's offset from the top-left centre
// (0..3 for 4 bpp; 0..7 across and 0..3 down for 2 bpp). The result is 8-bit per channel.
void PvrtcInterpolate4bpp(const int32_t p[4], const int32_t q[4], const int32_t r[4], const int32_t s[4],
                          int32_t x, int32_t y, int32_t out[4]);
void PvrtcInterpolate2bpp(const int32_t p[4], const int32_t q[4], const int32_t r[4], const int32_t s[4],
                          int32_t x, int32_t y, int32_t out[4]);
