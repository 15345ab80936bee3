#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

// Managed classes and methods named by assembly, namespace and name, found among the assemblies the
// scripting manager loaded. Meant for start-up and rare paths: each call walks the assembly list.

namespace Scripting
{
// The engine API's image and its main namespace.
extern const char kEngineAssemblyName[];
extern const char kEngineNamespace[];
// A class of namespace "PlimoEngine" of the engine API; null when absent. No logging.
ScriptingClassPtr FindEngineClass(const char* name);

// "mscorlib.dll" (with or without its extension) is the core library; any other name is asked of every
// loaded image it names, in list order, and the last answer counts. An assembly name names an image
// by its file name, or by that name without folder and extension. Nested-class paths are not resolved.
ScriptingClassPtr FindClassInAssembly(const char* assembly, const char* namespaze, const char* name);
// The class by FindClassInAssembly, then its method of that name with any parameter count; no logging.
ScriptingMethodPtr FindMethodInAssembly(const char* assembly, const char* namespaze, const char* className,
                                        const char* methodName);

// As FindClassInAssembly; a name with "/" is a path of nested classes, each part the first nested
// class of that name.
ScriptingClassPtr GetClass(const char* assembly, const char* namespaze, const char* name);
// GetClass; a miss logs "Unable to find type [assembly]namespace.name".
ScriptingClassPtr GetClassOrError(const char* assembly, const char* namespaze, const char* name);
ScriptingMethodPtr GetMethod(const char* assembly, const char* namespaze, const char* className,
                             const char* methodName);
ScriptingMethodPtr GetMethodOrError(const char* assembly, const char* namespaze, const char* className,
                                    const char* methodName);
ScriptingClassPtr GetCorlibClassOrError(const char* namespaze, const char* name);
ScriptingMethodPtr GetCorlibMethodOrError(const char* namespaze, const char* className,
                                          const char* methodName);
// Null class gives null; any parameter count.
ScriptingMethodPtr FindMethodAnyArity(ScriptingClassPtr klass, const char* name, int filterFlags);
// The class itself, then its bases until the next would be the stop class.
ScriptingMethodPtr FindMethodBelow(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass);
// The first class from klass upwards that is the stop class or not an open generic definition.
ScriptingClassPtr SkipGenericDefinitions(ScriptingClassPtr klass, ScriptingClassPtr stopClass);

// Class tests of the script serialization: the core library's generic dictionary and list.
bool IsGenericDictionaryClass(ScriptingClassPtr klass);
bool IsGenericListClass(ScriptingClassPtr klass);
// The item array of a core-library list class; null for any other class.
ScriptingFieldPtr GetListItemsField(ScriptingClassPtr klass);
// "Unsupported enum type '<enumeration>' used for field '<field>' in class '<declaring class>'".
core::string FormatUnsupportedEnumMessage(ScriptingFieldPtr field);
} // namespace Scripting
