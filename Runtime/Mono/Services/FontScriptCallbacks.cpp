#include "Runtime/Mono/Services/FontScriptCallbacks.h"

#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/Mono/ScriptingManager/ModuleScriptingClasses.h"
#include "Runtime/Sprites/Text/Font.h"

namespace Scripting
{
// Rebuilds happen on the main thread while text is laid out; a raise is handled as every escaping one
// is and the layout goes on.
void NotifyFontTextureRebuilt(TextRendering::Font& font)
{
    ScriptingMethodPtr method = GetTextScriptingClasses().invokeTextureRebuiltInternal;
    if (method == nullptr || ScriptingGetCurrentDomain() == nullptr)
        return;
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(&font);
    if (wrapper == nullptr)
        return;
    ManagedCall call(method);
    call.AddObject(wrapper);
    call.SetContextInstanceID(font.GetInstanceID());
    ScriptingObjectPtr exception = nullptr;
    call.Invoke(&exception);
}
} // namespace Scripting
