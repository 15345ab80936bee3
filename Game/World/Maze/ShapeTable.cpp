/*
 * Stores a two-dimensional table in one flat array, column after column, with IndexOf as the
 * bounds check that Get and Set both go through.
 */
#include "Game/World/Maze/ShapeTable.h"

#include "Game/Core/MarrowtideImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Ref;

namespace Marrowtide
{
Ref<ShapeTable> ShapeTable::Create(int32_t columns, int32_t rows)
{
    Ref<ShapeTable> table = brenic::New<ShapeTable>();
    // Negative sizes become 0, giving an empty table on which every Get and Set raises.
    table->columns = columns > 0 ? columns : 0;
    table->rows = rows > 0 ? rows : 0;
    table->values = brenic::NewArrayOf<int32_t>(table->columns * table->rows);
    return table;
}

int32_t ShapeTable::IndexOf(int32_t column, int32_t row)
{
    // As unsigned, -1 becomes 4294967295, so one comparison catches both ends. Each coordinate is
    // checked by itself: with 3 rows, (0, 3) would otherwise land on (1, 0).
    if (static_cast<uint32_t>(column) >= static_cast<uint32_t>(columns) ||
        static_cast<uint32_t>(row) >= static_cast<uint32_t>(rows))
        brenic::RaiseIndexOutOfRangeException();
    // With 3 rows, (2, 1) is element 2 * 3 + 1 = 7.
    return column * rows + row;
}
} // namespace Marrowtide

using Marrowtide::ShapeTable;
PLIMO_DESCRIBE(ShapeTable, kMarrowtideImage, "", "ShapeTable")
{
    d.Field("columns", &ShapeTable::columns, brenic::kFieldPublic)
        .Field("rows", &ShapeTable::rows, brenic::kFieldPublic)
        .Field("values", &ShapeTable::values, brenic::kFieldPublic);
    d.Method("Get", &ShapeTable::Get);
    d.Method("Set", &ShapeTable::Set);
}
