#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstddef>
#include <cstdint>

class CallLayerGLES;
class GfxDeviceGLES;
struct TextureRecordGLES;

// Where the device's upload operations hand their pixels over. The record already has its GL name and
// target; the target tells the kind (2-D, cube, 3-D, 2-D array, cube array).

// The nearest format the driver samples; uploads of the source format convert into it when it differs.
GraphicsFormat GetUploadFormatGLES(GraphicsFormat sourceFormat);

// A whole texture: for each cube face (6) or array layer (depth; cubes x 6 for cube arrays), starting at
// data + layerSize x index (layerSize is 0 for 2-D and 3-D), every mip level from 0 in turn, read in the
// source format and converted one level at a time when the driver cannot sample it. depth is the depth of
// a volume and the layer count of an array, 1 otherwise. The walk stops, with an error, at the first level
// that would read past dataSize; null data only makes the storage. Answers the bytes uploaded; the record
// takes the upload format, size and mip count.
size_t UploadTextureGLES(GfxDeviceGLES& device, TextureRecordGLES& record, GraphicsFormat sourceFormat,
                         const uint8_t* data, size_t dataSize, size_t layerSize, int width, int height,
                         int depth, int mipCount);
size_t UploadTextureGLES(CallLayerGLES& layer, TextureRecordGLES& record, GraphicsFormat sourceFormat,
                         const uint8_t* data, size_t dataSize, size_t layerSize, int width, int height,
                         int depth, int mipCount);
// One rectangle of one mip level of a 2-D texture, converted like a whole upload.
void UploadTextureSubRectGLES(GfxDeviceGLES& device, TextureRecordGLES& record, GraphicsFormat sourceFormat,
                              const uint8_t* data, size_t dataSize, int mip, int x, int y, int width,
                              int height);
void UploadTextureSubRectGLES(CallLayerGLES& layer, TextureRecordGLES& record, GraphicsFormat sourceFormat,
                              const uint8_t* data, size_t dataSize, int mip, int x, int y, int width,
                              int height);
