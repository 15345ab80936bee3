/*
 * Carries the engine's request for an atlas to script listeners and their answer back.
 * RequestAtlas hands the tag and a shared action to whatever atlasRequested holds; calling that
 * action runs Register, which passes the atlas to the engine.
 */
#include "Managed/PlimoEngine/U2D/SpriteAtlasManager.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Metadata.h"

using brenic::Ref;
using PlimoEngine::U2D::RequestAtlasCallback;
using PlimoEngine::U2D::SpriteAtlas;
using PlimoEngine::U2D::SpriteAtlasAction;
using PlimoEngine::U2D::SpriteAtlasManager;

Ref<RequestAtlasCallback> SpriteAtlasManager::atlasRequested;
Ref<SpriteAtlasAction> SpriteAtlasManager::s_RegisterDelegate;

void SpriteAtlasAction::Invoke(Ref<SpriteAtlas> spriteAtlas)
{
    brenic::InvokeDelegate(this, spriteAtlas);
}

void RequestAtlasCallback::Invoke(Ref<System::String> tag, Ref<SpriteAtlasAction> action)
{
    brenic::InvokeDelegate(this, tag, action);
}

void SpriteAtlasManager::Cctor()
{
    // Clears the listeners, so it must run before any is added or read.
    atlasRequested = nullptr;
}

bool SpriteAtlasManager::RequestAtlas(Ref<System::String> tag)
{
    // Without this, a class initialiser that ran later would wipe the listeners.
    brenic::EnsureClassInitialized(brenic::ClassOf<SpriteAtlasManager>());
    // One copy serves both the null test and the call.
    Ref<RequestAtlasCallback> listeners = atlasRequested;
    if (!listeners)
        return false;
    // Register is static, so the delegate has no target object; the 1 selects the overload with
    // one parameter.
    if (!s_RegisterDelegate)
        s_RegisterDelegate = brenic::NewDelegate<SpriteAtlasAction>(
            nullptr, brenic::FindMethod(brenic::ClassOf<SpriteAtlasManager>(), "Register", 1));
    listeners->Invoke(tag, s_RegisterDelegate);
    // True means that listeners were called, not that an atlas was registered.
    return true;
}

void SpriteAtlasManager::Register(Ref<SpriteAtlas> spriteAtlas)
{
    // The string names the engine function and its managed parameter type, and must change
    // together with it.
    PLIMO_ICALL("PlimoEngine.U2D.SpriteAtlasManager::Register(PlimoEngine.U2D.SpriteAtlas)",
                void (*)(System::Object*))
    (spriteAtlas.Get());
}

PLIMO_DESCRIBE(SpriteAtlas, kPlimoEngineImage, "PlimoEngine.U2D", "SpriteAtlas")
{
}

PLIMO_DESCRIBE(SpriteAtlasAction, kPlimoEngineImage, "PlimoEngine.U2D", "SpriteAtlasAction")
{
    d.NestedIn<SpriteAtlasManager>();
    d.Method("Invoke", &SpriteAtlasAction::Invoke);
}

PLIMO_DESCRIBE(RequestAtlasCallback, kPlimoEngineImage, "PlimoEngine.U2D", "RequestAtlasCallback")
{
    d.NestedIn<SpriteAtlasManager>();
    d.Method("Invoke", &RequestAtlasCallback::Invoke);
}

PLIMO_DESCRIBE(SpriteAtlasManager, kPlimoEngineImage, "PlimoEngine.U2D", "SpriteAtlasManager")
{
    d.StaticField("atlasRequested", &SpriteAtlasManager::atlasRequested, brenic::kFieldPublic);
    d.StaticField("s_RegisterDelegate", &SpriteAtlasManager::s_RegisterDelegate);
    d.Method("RequestAtlas", &SpriteAtlasManager::RequestAtlas);
    d.Method("Register", &SpriteAtlasManager::Register);
}
