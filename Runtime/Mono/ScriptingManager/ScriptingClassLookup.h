#pragma once

#include "Runtime/Mono/Scripting/ScriptingTypes.h"

// Managed classes and methods named by assembly, namespace and name, found among the assemblies the
// scripting manager loaded. Meant for start-up and rare paths: each call walks the assembly list.

namespace Scripting
{
// "mscorlib.dll" (with or without its extension) is the core library; any other name is asked of every
// loaded image it names, in list order, and the last answer counts. An assembly name names an image
// by its file name, or by that name without folder and extension. Nested-class paths are not resolved.
ScriptingClassPtr FindClassInAssembly(const char* assembly, const char* namespaze, const char* name);
// The class by FindClassInAssembly, then its method of that name with any parameter count; no logging.
ScriptingMethodPtr FindMethodInAssembly(const char* assembly, const char* namespaze, const char* className,
                                        const char* methodName);
} // namespace Scripting
