#include "Runtime/Mono/Bindings/DrawTextureArguments.h"

#include "Runtime/Mono/Bindings/BindingSupport.h"
#include "Runtime/RenderLoops/GUI/GUITexture.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Base/Texture.h"

// PlimoEngine.Graphics: a texture drawn at once from the record GUI code fills.

void DrawTextureFromArguments(const DrawTextureArguments& args)
{
    DrawGUITexture(args.screenRect, Scripting::GetNativeObject<Texture>(args.texture), args.sourceRect,
                   args.leftBorder, args.rightBorder, args.topBorder, args.bottomBorder, args.color, 1.0f,
                   args.borderWidth, args.cornerRadius, Scripting::GetNativeObject<Material>(args.material),
                   args.pass);
}

namespace PlimoBindings
{
void Graphics_Internal_DrawTexture(DrawTextureArguments* args)
{
    DrawTextureFromArguments(*args);
}
PLIMO_REGISTER_BINDING(Graphics, Internal_DrawTexture, Graphics_Internal_DrawTexture)
} // namespace PlimoBindings
