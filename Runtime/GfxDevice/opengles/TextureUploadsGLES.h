#pragma once

#include "Runtime/Images/GraphicsFormat.h"

#include <cstddef>
#include <cstdint>

class CallLayerGLES;
struct TextureRecordGLES;

// The nearest format the driver samples, which uploads of the source format convert into when it differs.
GraphicsFormat GetUploadFormatGLES(GraphicsFormat sourceFormat);

// Whole-texture uploads of every kind, chosen by the record's target: 2-D (layerSize 0, depth 1), cube
// maps (six faces of layerSize bytes), 3-D textures (layerSize 0 and the depth), 2-D arrays (the layer
// count) and cube arrays (cubes × 6 layers). Levels are read from data one after another, converted when
// the driver cannot sample the source format; the walk stops, with an error, at the first level that would
// read past dataSize. The texture must have a GL name; the record takes what was uploaded. Answers the
// bytes uploaded.
size_t UploadTextureGLES(CallLayerGLES& layer, TextureRecordGLES& record, GraphicsFormat sourceFormat,
                         const uint8_t* data, size_t dataSize, size_t layerSize, int width, int height,
                         int depthOrLayers, int mipCount);

// One rectangle of one mip level of a 2-D texture, converted like a whole upload.
void UploadTextureSubRectGLES(CallLayerGLES& layer, TextureRecordGLES& record, GraphicsFormat sourceFormat,
                              const uint8_t* data, size_t dataSize, int mip, int x, int y, int width,
                              int height);
