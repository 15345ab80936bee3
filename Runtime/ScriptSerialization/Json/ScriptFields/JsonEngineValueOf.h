#pragma once

#include "Runtime/ScriptSerialization/Streamed/ScriptFieldRows.h"

// The engine value the JSON back ends move for a wrapped row: the JSON form of a rectangle offset is the
// style record's own.
template <typename Value>
struct JsonEngineValueOf
{
    typedef Value Type;
};
template <>
struct JsonEngineValueOf<RectOffsetValue>
{
    typedef RectOffset Type;
};
