#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// How a sprite sheet is cut: cells per row and rows.

namespace Marrowtide
{
class SpriteGrid : public System::Object
{
    PLIMO_CLASS(SpriteGrid, System::Object)
public:
    void Ctor() {}
    static brenic::Ref<SpriteGrid> New(int32_t columns, int32_t rows);

    int32_t columns;
    int32_t rows;
};
} // namespace Marrowtide
