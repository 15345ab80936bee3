/*
 * Turns assembly, namespace and name strings into managed class and method handles.
 * FindClassInAssembly does the basic search, over the core library or the scripting manager's
 * images; GetClass adds nested paths on top of it, and the OrError forms log a miss and still
 * return null. Further helpers walk a class's bases or recognise the core library's list and
 * dictionary. No result is cached here, so callers on frequent paths should keep the handles they
 * get.
 */
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"

#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

#include "Runtime/Core/Logging/LogMessage.h"

#include "Runtime/Core/Utilities/StringUtilities.h"

#include <cstdlib>
#include <cstring>

namespace
{
const char kCorlibName[] = "mscorlib.dll";

// The file name itself, or that name without its folder and extension.
bool AssemblyNameMatches(const char* assembly, const char* imageName)
{
    if (std::strcmp(assembly, imageName) == 0)
        return true;
    // For "Data/Game.Core.dll" the base is "Game.Core.dll" and the last dot leaves "Game.Core", 9
    // characters. The lengths must agree too, as strncmp alone would also accept "Game.CoreTools".
    const char* slash = std::strrchr(imageName, '/');
    const char* base = slash != nullptr ? slash + 1 : imageName;
    const char* dot = std::strrchr(base, '.');
    const size_t length = dot != nullptr ? static_cast<size_t>(dot - base) : std::strlen(base);
    return std::strlen(assembly) == length && std::strncmp(assembly, base, length) == 0;
}
} // namespace

namespace Scripting
{
// Constants at namespace scope are private to their source file by default; the extern
// declarations in the included header give these two external linkage.
const char kEngineAssemblyName[] = "PlimoEngine.dll";
const char kEngineNamespace[] = "PlimoEngine";

ScriptingClassPtr FindEngineClass(const char* name)
{
    return FindClassInAssembly(kEngineAssemblyName, "PlimoEngine", name);
}

ScriptingClassPtr FindClassInAssembly(const char* assembly, const char* namespaze, const char* name)
{
    // Tested before the manager is asked for, so core classes can be found even while no manager
    // exists.
    if (AssemblyNameMatches(assembly, kCorlibName))
        return ScriptingClassFromName(ScriptingGetCorlibImage(), namespaze, name);
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    ScriptingClassPtr found = nullptr;
    // There is no break on a hit: of several matching images the last decides, even when its
    // answer is null. LoadAssemblies can leave null entries in the list, hence the image test.
    for (int i = 0; i < manager->GetAssemblyCount(); ++i)
    {
        ScriptingImagePtr image = manager->GetAssemblyImage(i);
        if (image != nullptr && AssemblyNameMatches(assembly, ScriptingImageGetName(image)))
            found = ScriptingClassFromName(image, namespaze, name);
    }
    return found;
}

ScriptingMethodPtr FindMethodInAssembly(const char* assembly, const char* namespaze, const char* className,
                                        const char* methodName)
{
    ScriptingClassPtr klass = FindClassInAssembly(assembly, namespaze, className);
    if (klass == nullptr)
        return ScriptingMethodPtr();
    return ScriptingClassFindMethod(klass, methodName, -1);
}

ScriptingClassPtr GetClass(const char* assembly, const char* namespaze, const char* name)
{
    const char* slash = std::strchr(name, '/');
    if (slash == nullptr)
        return FindClassInAssembly(assembly, namespaze, name);
    core::string part(name, static_cast<size_t>(slash - name), kMemTempAlloc);
    ScriptingClassPtr klass = FindClassInAssembly(assembly, namespaze, part.c_str());
    dynamic_array<ScriptingClassPtr> nested(kMemTempAlloc);
    // For "Outer/Inner/Leaf" the lookup above finds Outer; the first round takes Inner and leaves
    // slash at the second separator, the second takes Leaf and leaves slash null, which ends the
    // loop. A part that is not found makes klass null and ends it too.
    while (klass != nullptr && slash != nullptr)
    {
        const char* start = slash + 1;
        slash = std::strchr(start, '/');
        part.assign(start, slash != nullptr ? static_cast<size_t>(slash - start) : std::strlen(start));
        nested.clear();
        ScriptingClassGetNestedTypes(klass, nested);
        ScriptingClassPtr next = nullptr;
        for (ScriptingClassPtr candidate : nested)
        {
            if (part == ScriptingClassGetName(candidate))
            {
                next = candidate;
                break;
            }
        }
        klass = next;
    }
    return klass;
}

ScriptingClassPtr GetClassOrError(const char* assembly, const char* namespaze, const char* name)
{
    ScriptingClassPtr klass = GetClass(assembly, namespaze, name);
    if (klass == nullptr)
        LogReport(kLogModeError, 0, "Unable to find type [%s]%s.%s", assembly, namespaze, name);
    return klass;
}

ScriptingMethodPtr GetMethod(const char* assembly, const char* namespaze, const char* className,
                             const char* methodName)
{
    ScriptingClassPtr klass = GetClass(assembly, namespaze, className);
    return klass != nullptr ? ScriptingClassFindMethod(klass, methodName, -1) : ScriptingMethodPtr();
}

ScriptingMethodPtr GetMethodOrError(const char* assembly, const char* namespaze, const char* className,
                                    const char* methodName)
{
    ScriptingMethodPtr method = GetMethod(assembly, namespaze, className, methodName);
    // A missing class and a missing method give the same message, as GetMethod returns null for
    // both.
    if (!method)
        LogReport(kLogModeError, 0, "Unable to find method %s in [%s]%s.%s", methodName, assembly, namespaze,
                  className);
    return method;
}

ScriptingClassPtr GetCorlibClassOrError(const char* namespaze, const char* name)
{
    // Goes straight to the core library image, so it needs no manager; the name is not split at
    // "/" here.
    ScriptingClassPtr klass = ScriptingClassFromName(ScriptingGetCorlibImage(), namespaze, name);
    if (klass == nullptr)
        LogReport(kLogModeError, 0, "Unable to find corlib type %s.%s", namespaze, name);
    return klass;
}

ScriptingMethodPtr GetCorlibMethodOrError(const char* namespaze, const char* className,
                                          const char* methodName)
{
    ScriptingClassPtr klass = ScriptingClassFromName(ScriptingGetCorlibImage(), namespaze, className);
    ScriptingMethodPtr method =
        klass != nullptr ? ScriptingClassFindMethod(klass, methodName, -1) : ScriptingMethodPtr();
    if (!method)
        LogReport(kLogModeError, 0, "Unable to find method %s in corlib %s.%s", methodName, namespaze,
                  className);
    return method;
}

ScriptingMethodPtr FindMethodAnyArity(ScriptingClassPtr klass, const char* name, int filterFlags)
{
    if (klass == nullptr)
        return ScriptingMethodPtr();
    return ScriptingClassFindMethodFiltered(klass, name, -1, filterFlags);
}

ScriptingMethodPtr FindMethodBelow(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    // The stop class is compared only after a step up. With Leaf deriving from Middle and Middle
    // from Base, and Base as the stop, Leaf and Middle are searched; if klass is the stop class
    // itself, it is searched and the walk goes on to the root.
    for (ScriptingClassPtr k = klass; k != nullptr;)
    {
        ScriptingMethodPtr method = ScriptingClassFindMethodFiltered(k, name, -1, 8);
        if (method)
            return method;
        k = ScriptingClassGetParent(k);
        if (k == stopClass)
            break;
    }
    return ScriptingMethodPtr();
}

ScriptingClassPtr SkipGenericDefinitions(ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    // The stop class is tested first, so it is returned even when it is a generic definition; null
    // means that the chain ran out.
    for (ScriptingClassPtr k = klass; k != nullptr; k = ScriptingClassGetParent(k))
        if (k == stopClass || !ScriptingClassIsGenericDefinition(k))
            return k;
    return nullptr;
}

bool IsGenericDictionaryClass(ScriptingClassPtr klass)
{
    // The ending "`2" is the runtime's mark for two type parameters. The image is compared as
    // well, so a class of the same name in another assembly does not pass.
    return klass != nullptr && std::strcmp(ScriptingClassGetName(klass), "Dictionary`2") == 0 &&
           ScriptingClassGetImage(klass) == ScriptingGetCorlibImage();
}

bool IsGenericListClass(ScriptingClassPtr klass)
{
    return klass != nullptr && std::strcmp(ScriptingClassGetName(klass), "List`1") == 0 &&
           ScriptingClassGetImage(klass) == ScriptingGetCorlibImage();
}

ScriptingFieldPtr GetListItemsField(ScriptingClassPtr klass)
{
    if (!IsGenericListClass(klass))
        return nullptr;
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    ScriptingClassGetFields(klass, fields);
    // Picked by position, not by name: this relies on the core library's list having its item
    // array as the second field.
    return fields.size() >= 2 ? fields[1] : nullptr;
}

core::string FormatUnsupportedEnumMessage(ScriptingFieldPtr field)
{
    char* enumName = ScriptingTypeGetName(ScriptingFieldGetType(field));
    core::string message = Format("Unsupported enum type '%s' used for field '%s' in class '%s'",
                                  enumName != nullptr ? enumName : "", ScriptingFieldGetName(field),
                                  ScriptingClassGetName(ScriptingFieldGetParent(field)));
    // The type name is owned by this function and freed only after Format has put it in the
    // message; free accepts null.
    std::free(enumName);
    return message;
}
} // namespace Scripting
