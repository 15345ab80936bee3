#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"

#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"

#include <cstring>

namespace
{
const char kCorlibName[] = "mscorlib.dll";

// The file name itself, or that name without its folder and extension.
bool AssemblyNameMatches(const char* assembly, const char* imageName)
{
    if (std::strcmp(assembly, imageName) == 0)
        return true;
    const char* slash = std::strrchr(imageName, '/');
    const char* base = slash != nullptr ? slash + 1 : imageName;
    const char* dot = std::strrchr(base, '.');
    const size_t length = dot != nullptr ? static_cast<size_t>(dot - base) : std::strlen(base);
    return std::strlen(assembly) == length && std::strncmp(assembly, base, length) == 0;
}
} // namespace

namespace Scripting
{
ScriptingClassPtr FindClassInAssembly(const char* assembly, const char* namespaze, const char* name)
{
    if (AssemblyNameMatches(assembly, kCorlibName))
        return ScriptingClassFromName(ScriptingGetCorlibImage(), namespaze, name);
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    ScriptingClassPtr found = nullptr;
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
} // namespace Scripting
