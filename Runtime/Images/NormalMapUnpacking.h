#pragma once

#include "Runtime/Images/ImageReference.h"

#include <cstddef>
#include <cstdint>

// Normal maps packed in two channels (x in alpha, y in green) back to plain RGBA32 normals, in place:
// R takes the old alpha, B the rebuilt z, alpha becomes opaque.
void UnpackNormalMapPixels(uint8_t* pixels, size_t count);
// The image must be RGBA32 and tightly packed.
void UnpackNormalMapImage(ImageReference& image);
