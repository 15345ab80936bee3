#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingExceptionLog.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/Sprites/Atlas/SpriteAtlasManager.h"

// PlimoEngine.U2D.SpriteAtlasManager: the engine asks game code for atlases by tag, and the atlases that
// scripts loaded on request reach the engine's manager.

namespace PlimoBindings
{
// By instance ID, 0 for null; an ID that is no atlas registers nothing.
void SpriteAtlasManager_Register(ScriptingObjectPtr spriteAtlas)
{
    Object* atlas = Scripting::GetCachedNativePointer(spriteAtlas);
    if (SpriteAtlasManager* manager = GetSpriteAtlasManager())
        manager->RegisterAtlas(atlas != nullptr ? atlas->GetInstanceID() : 0);
}
PLIMO_REGISTER_BINDING_IN(U2D, SpriteAtlasManager, Register, SpriteAtlasManager_Register)
} // namespace PlimoBindings

namespace
{
AtlasRequestResult RequestAtlasFromScripts(const char* tag)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses().spriteAtlasManagerRequestAtlas;
    if (method == nullptr)
        return AtlasRequestResult::kNoListener;
    ManagedCall call(method);
    call.AddString(tag);
    call.SetLogExceptions(false);
    ScriptingObjectPtr exception = nullptr;
    const bool answered = call.InvokeReturningBool(&exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, 0, "Sprite Atlas : Exception triggering SpriteAtlasManager.atlasRequested callback.");
        return AtlasRequestResult::kThrew;
    }
    return answered ? AtlasRequestResult::kAnswered : AtlasRequestResult::kNoListener;
}

void InstallAtlasRequests(void*)
{
    SpriteAtlasManager::SetRequestFunction(&RequestAtlasFromScripts);
}
void RemoveAtlasRequests(void*)
{
    SpriteAtlasManager::SetRequestFunction(nullptr);
}
RegisterRuntimeInitializeAndCleanup s_AtlasRequests(&InstallAtlasRequests, &RemoveAtlasRequests, 0);
} // namespace
