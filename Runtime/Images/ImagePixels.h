#pragma once

#include "Runtime/Images/TextureFormat.h"

#include <cstdint>

struct ColorRGBA;
struct ColorRGBA8;

// Reading and writing rectangles of one level of texture data (texWidth x texHeight pixels of format,
// rows of GetRowBytesFromWidthAndFormat bytes) as colours, row by row from the rectangle's first row.
// Every refusal logs one error (with instanceID, the texture's) and returns false before anything is
// read or written. Compressed levels are read through the software decoder; dataSize bounds what it reads.
bool GetImagePixels(const uint8_t* data, int64_t dataSize, int32_t texWidth, int32_t texHeight,
                    TextureFormat format, int32_t x, int32_t y, int32_t width, int32_t height,
                    ColorRGBA* colors, int32_t instanceID = 0);
bool GetImagePixels32(const uint8_t* data, int64_t dataSize, int32_t texWidth, int32_t texHeight,
                      TextureFormat format, int32_t x, int32_t y, int32_t width, int32_t height,
                      ColorRGBA8* colors, int32_t instanceID = 0);
bool SetImagePixels(uint8_t* data, int32_t texWidth, int32_t texHeight, TextureFormat format, int32_t x,
                    int32_t y, int32_t width, int32_t height, int64_t colorCount, const ColorRGBA* colors,
                    int32_t instanceID = 0);
