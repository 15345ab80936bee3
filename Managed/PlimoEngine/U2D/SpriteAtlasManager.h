#pragma once

#include "Managed/PlimoEngine/Core/Object.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Sprite atlases loaded on request: the engine asks for an atlas by tag, and a script listener loads it
// and hands it back through the action it is given.

namespace PlimoEngine::U2D
{
class SpriteAtlas : public Object
{
    PLIMO_CLASS(SpriteAtlas, Object)
};

// The action a listener calls with the atlas it loaded.
class SpriteAtlasAction : public System::MulticastDelegate
{
    PLIMO_CLASS(SpriteAtlasAction, System::MulticastDelegate)
public:
    void Invoke(brenic::Ref<SpriteAtlas> spriteAtlas);
};

class RequestAtlasCallback : public System::MulticastDelegate
{
    PLIMO_CLASS(RequestAtlasCallback, System::MulticastDelegate)
public:
    void Invoke(brenic::Ref<System::String> tag, brenic::Ref<SpriteAtlasAction> action);
};

class SpriteAtlasManager : public System::Object
{
    PLIMO_CLASS(SpriteAtlasManager, System::Object)
public:
    static void Cctor();
    // Called by the engine: false when nobody listens.
    static bool RequestAtlas(brenic::Ref<System::String> tag);
    static void Register(brenic::Ref<SpriteAtlas> spriteAtlas);

    static brenic::Ref<RequestAtlasCallback> atlasRequested;
    // Made on the first request that has a listener, then kept for the life of the process.
    static brenic::Ref<SpriteAtlasAction> s_RegisterDelegate;
};
} // namespace PlimoEngine::U2D
