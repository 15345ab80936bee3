#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// A two-dimensional integer array [columns, rows]: the maze's tile shape codes. An index outside either
// bound raises IndexOutOfRangeException.

namespace Marrowtide
{
class ShapeTable : public System::Object
{
    PLIMO_CLASS(ShapeTable, System::Object)
public:
    static brenic::Ref<ShapeTable> Create(int32_t columns, int32_t rows);
    int32_t GetLength(int32_t dimension) const { return dimension == 0 ? columns : rows; }
    int32_t Get(int32_t column, int32_t row) { return (*values)[IndexOf(column, row)]; }
    void Set(int32_t column, int32_t row, int32_t value) { (*values)[IndexOf(column, row)] = value; }

    int32_t columns;
    int32_t rows;
    brenic::Ref<brenic::Array<int32_t>> values;

private:
    int32_t IndexOf(int32_t column, int32_t row);
};
} // namespace Marrowtide
