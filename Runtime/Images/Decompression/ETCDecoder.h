#pragma once

#include <cstddef>
#include <cstdint>

// ETC1, ETC2 and EAC-alpha block images to RGBA32. width x height is the source size (blocks of 4x4,
// ceil(width / 4) per row); srcSize bounds what is read, and blocks past it are not decoded. The output
// has rows of dstWidth x 4 bytes; blocks are clipped to dstWidth x dstHeight.
void DecodeETCImage(uint8_t* dst, const uint8_t* src, size_t srcSize, int32_t width, int32_t height,
                    int32_t dstWidth, int32_t dstHeight);
void DecodeETC2PunchThroughImage(uint8_t* dst, const uint8_t* src, size_t srcSize, int32_t width,
                                 int32_t height, int32_t dstWidth, int32_t dstHeight);
void DecodeETC2RGBA8Image(uint8_t* dst, const uint8_t* src, size_t srcSize, int32_t width, int32_t height,
                          int32_t dstWidth, int32_t dstHeight);
