#pragma once

#include <cstdint>

// One mip level of one image: where its pixels are and how they are laid out.
struct ImageReference
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    int32_t format = 0;
    uint8_t* data = nullptr;

    ImageReference() = default;
    ImageReference(int32_t w, int32_t h, int32_t row, int32_t f, uint8_t* pixels)
        : width(w), height(h), rowBytes(row), format(f), data(pixels)
    {
    }
};
