#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/Sprites/Atlas/SpriteAtlasManager.h"

// PlimoEngine.U2D.SpriteAtlasManager: atlases that scripts loaded on request reach the engine's manager.

namespace PlimoBindings
{
// By instance ID, 0 for null; an ID that is no atlas registers nothing.
void SpriteAtlasManager_Register(ScriptingObjectPtr spriteAtlas)
{
    Object* atlas = Scripting::GetCachedNativePointer(spriteAtlas);
    GetSpriteAtlasManager().RegisterAtlas(atlas != nullptr ? atlas->GetInstanceID() : 0);
}
PLIMO_REGISTER_BINDING_IN(U2D, SpriteAtlasManager, Register, SpriteAtlasManager_Register)
} // namespace PlimoBindings
