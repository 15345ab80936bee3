#pragma once

#include "Runtime/Images/GraphicsFormat.h"

#include <cstdint>

// Converts count consecutive images (slices, faces) of one mip level between graphics formats, for
// uploads to a device that lacks the requested format. Uncompressed sources only: a block-compressed
// source leaves the destination untouched until the software decoders exist.
void ConvertImageDataWithPitch(GraphicsFormat sourceFormat, const uint8_t* source, GraphicsFormat destinationFormat,
                               uint8_t* destination, int32_t destinationRowBytes, int32_t width, int32_t height,
                               int32_t count);
void ConvertImageData(GraphicsFormat sourceFormat, const uint8_t* source, GraphicsFormat destinationFormat,
                      uint8_t* destination, int32_t width, int32_t height, int32_t count);

// The console warning printed when a texture of the format is decompressed for the device.
void WarnFormatDecompressed(GraphicsFormat format);
