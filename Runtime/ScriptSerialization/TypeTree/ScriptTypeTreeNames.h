#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/ScriptSerialization/Streamed/ScriptFieldRows.h"

// The type names script fields carry in type trees.

// The node type of a row's value: its engine type's name, except that a property name is stored as a
// "string" node holding its identifier.
template <class Row>
const char* ScriptRowTypeName()
{
    if constexpr (std::is_same_v<Row, PropertyNameRow>)
        return "string";
    else
        return SerializeTraits<typename Row::Value>::GetTypeString();
}

// "PPtr<$" + class name + ">", however long the class name is.
core::string ScriptReferenceTypeName(const char* className);
