/*
 * Works out the element class of array and list fields; for lists it picks fields by position, so
 * callers must make sure that the class is a list.
 */
#include "Runtime/ScriptSerialization/Commands/ArrayElementClass.h"

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/ScriptSerialization/Commands/TransferCommandTables.h"

namespace
{
ScriptingFieldPtr ListedField(ScriptingClassPtr listClass, size_t index)
{
    if (listClass == nullptr)
        return nullptr;
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    ScriptingClassGetFields(listClass, fields);
    // Too few fields give null, not an out-of-range read.
    return index < fields.size() ? fields[index] : nullptr;
}
} // namespace

ScriptingFieldPtr GetListItemsField(ScriptingClassPtr listClass)
{
    return ListedField(listClass, 1);
}

ScriptingFieldPtr GetListSizeField(ScriptingClassPtr listClass)
{
    return ListedField(listClass, 2);
}

ScriptingClassPtr GetArrayFieldElementClass(ScriptingTypePtr fieldType, ScriptingClassPtr fieldClass)
{
    if (ScriptingTypeGetKind(fieldType) == kScriptingTypeSZArray)
        return ScriptingTypeGetElementClass(fieldType);
    // Any other kind is treated as a list: a List of int has an int[] as item array, whose element
    // class is int.
    ScriptingFieldPtr items = GetListItemsField(fieldClass);
    if (items == nullptr)
        return nullptr;
    ScriptingTypePtr itemsType = ScriptingFieldGetType(items);
    return ScriptingTypeGetKind(itemsType) == kScriptingTypeSZArray ? ScriptingTypeGetElementClass(itemsType) : nullptr;
}
