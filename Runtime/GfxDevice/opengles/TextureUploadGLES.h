#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

class GfxDeviceGLES;
struct TextureRecordGLES;

// Where the device's upload operations hand their pixels over. The record already has its GL name and
// target; the target tells the kind (2-D, cube, 3-D, 2-D array, cube array).

// A whole texture: for each cube face (6) or array layer (depth; cubes x 6 for cube arrays), starting at
// data + layerSize x index (layerSize is 0 for 2-D and 3-D), every mip level from 0 in turn, read in the
// source format. depth is the depth of a volume and the layer count of an array, 1 otherwise. Nothing is
// read past dataSize. Answers the bytes uploaded; the record takes the format, size and mip count.
size_t UploadTextureGLES(GfxDeviceGLES& device, TextureRecordGLES& record, GraphicsFormat sourceFormat,
                         const uint8_t* data, size_t dataSize, size_t layerSize, int width, int height, int depth,
                         int mipCount);
// One rectangle of one mip level of a 2-D texture.
void UploadTextureSubRectGLES(GfxDeviceGLES& device, TextureRecordGLES& record, GraphicsFormat sourceFormat,
                              const uint8_t* data, size_t dataSize, int mip, int x, int y, int width, int height);
