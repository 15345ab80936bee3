/*
 * Keeps one unowned pointer, set by InstallControllerClass, and hands it back from
 * LoadControllerClass only for an exact match of both strings.
 */
#include "Platform/GameController/GameController.h"

#include <cstring>

namespace gc
{
namespace
{
ControllerClass* s_Installed = nullptr;
} // namespace

ControllerClass* LoadControllerClass(const char* bundlePath, const char* className)
{
    // The null tests come first because strcmp needs two real strings.
    const bool known = bundlePath != nullptr && className != nullptr &&
                       std::strcmp(bundlePath, "/System/Library/Frameworks/GameController.framework") == 0 &&
                       std::strcmp(className, "GCController") == 0;
    return known ? s_Installed : nullptr;
}

void InstallControllerClass(ControllerClass* controllerClass)
{
    s_Installed = controllerClass;
}
} // namespace gc
