/*
 * Builds a reference's type name; a null class name gives "PPtr<$>".
 */
#include "Runtime/ScriptSerialization/TypeTree/ScriptTypeTreeNames.h"

core::string ScriptReferenceTypeName(const char* className)
{
    core::string name("PPtr<$", kMemTempAlloc);
    name += className != nullptr ? className : "";
    name += ">";
    return name;
}
