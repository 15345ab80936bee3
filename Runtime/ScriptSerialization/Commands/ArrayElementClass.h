#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"

// The element class of an array field (from its type) or of a generic list field (from the type of the
// list's item array, the second field its class lists).
ScriptingClassPtr GetArrayFieldElementClass(ScriptingTypePtr fieldType, ScriptingClassPtr fieldClass);
// The list class's item-array and size fields; null when the class does not have them.
ScriptingFieldPtr GetListItemsField(ScriptingClassPtr listClass);
ScriptingFieldPtr GetListSizeField(ScriptingClassPtr listClass);
