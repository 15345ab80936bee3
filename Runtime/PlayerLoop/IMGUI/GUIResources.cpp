/*
 * Finds or creates the objects GUI drawing needs, namely materials, clip texture, skin and fonts,
 * and remembers them by instance ID rather than by pointer. Each material getter goes through
 * GetGUIMaterial, which also makes the clip texture when it creates a material. Skin and built-in
 * font are looked up in the built-in resources on demand, and looked up again when their ID no
 * longer leads to an object. ResetGUIResources forgets the IDs, so the next request starts over.
 */
#include "Runtime/PlayerLoop/IMGUI/GUIResources.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Resources/BuiltinResourceManager.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Textures/Base/GLTextureSettings.h"
#include "Runtime/Textures/Base/TexturePropertySheet.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
const char kDefaultSkinName[] = "GameSkin/GameSkin.guiskin";
// Hidden and not saved.
const uint32_t kGUIMaterialHideFlags = 61;
const int32_t kClipTextureSize = 16;

enum GUIMaterialRole
{
    kTextureClip,
    kTextureBlit,
    kTextClip,
    kRoundedRect,
    kGUIMaterialCount
};
// In the order of GUIMaterialRole, which indexes both this table and s_Materials.
const char* const kShaderNames[kGUIMaterialCount] = {
    "Hidden/Internal-GUITextureClip",
    "Hidden/Internal-GUITextureBlit",
    "Hidden/Internal-GUITextureClipText",
    "Hidden/Internal-GUIRoundedRect",
};

int32_t s_Materials[kGUIMaterialCount] = {};
int32_t s_ClipTexture = 0;
int32_t s_DefaultSkin = 0;
bool s_SkinFileRead = false;
int32_t s_DefaultFont = 0;
int32_t s_BuiltinFont = 0;

// Opaque inside, transparent on the one-pixel border: the clamped border masks what lies outside.
void FillClipTexel(uint8_t* pixel, int32_t x, int32_t y, int32_t width, int32_t height)
{
    pixel[0] = x > 0 && x < width - 1 && y > 0 && y < height - 1 ? 255 : 0;
}

void EnsureGUIClipTexture()
{
    // Only the ID is tested, so the texture is made once until ResetGUIResources clears it; a
    // failed creation leaves 0 and is tried again.
    if (s_ClipTexture != 0)
        return;
    Texture2D* texture =
        CreateBuiltinTexture("PlimoGUIClip", kClipTextureSize, kClipTextureSize, kTexFormatAlpha8, &FillClipTexel);
    if (texture == nullptr)
        return;
    // Nearest filtering keeps the step from opaque to transparent sharp, and clamping extends the
    // transparent border to all coordinates outside the texture.
    texture->SetFilterMode(kTexFilterNearest);
    texture->SetWrapMode(kTexWrapClamp);
    s_ClipTexture = texture->GetInstanceID();
    // Set in the default pass context rather than on each material, so the GUI materials need no
    // copy of their own.
    if (ShaderPassContext* context = GetDefaultPassContext())
        SetTexture(context->properties,
                   ShaderPropertySheet::TexturePropertyNames(FastPropertyName::IDFromString("_GUIClipTexture")),
                   texture);
}

// A material that has been destroyed no longer resolves from its ID and is created anew. A failed
// creation stores 0, so the next call tries again.
Material* GetGUIMaterial(GUIMaterialRole role)
{
    if (Material* cached = static_cast<Material*>(Object::IDToPointer(s_Materials[role])))
        return cached;
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = GetScriptMapper())
        shader = mapper->FindShader(kShaderNames[role]);
    Material* material = Material::CreateMaterial(shader, kGUIMaterialHideFlags);
    s_Materials[role] = material != nullptr ? material->GetInstanceID() : 0;
    EnsureGUIClipTexture();
    return material;
}
} // namespace

Material* GetGUITextureClipMaterial()
{
    return GetGUIMaterial(kTextureClip);
}

Material* GetGUITextureBlitMaterial()
{
    return GetGUIMaterial(kTextureBlit);
}

Material* GetGUITextClipMaterial()
{
    return GetGUIMaterial(kTextClip);
}

Material* GetGUIRoundedRectMaterial()
{
    return GetGUIMaterial(kRoundedRect);
}

// Does not create the texture: that happens with the first GUI material.
Texture2D* GetGUIClipTexture()
{
    return static_cast<Texture2D*>(Object::IDToPointer(s_ClipTexture));
}

Object* GetDefaultSkin(int32_t index)
{
    // One skin: the index is not looked at.
    (void)index;
    if (s_DefaultSkin == 0 || Object::IDToPointer(s_DefaultSkin) == nullptr)
    {
        // The skin is a script object: its class is the script component's. Every GUI pass asks, so the
        // type is looked up by name only once.
        static const TypeRecord* s_SkinType = nullptr;
        if (s_SkinType == nullptr)
            s_SkinType = GetTypeRegistry().FindTypeByName("MonoBehaviour");
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        s_DefaultSkin = resources.FindInstanceID(s_SkinType, kDefaultSkinName);
        // A script object read alone finds its script unread: the file is read in order, the skin's
        // script before the skin. Once: a file without the skin is not read again every pass.
        if (s_DefaultSkin != 0 && !s_SkinFileRead && Object::FindInstanceIDInMap(s_DefaultSkin) == nullptr)
        {
            // Raised before the read, so a call made while the file loads does not start a second
            // read.
            s_SkinFileRead = true;
            GetPersistentManager().LoadWholeFileNow(resources.GetResourceFile());
        }
    }
    // Resolved anew at each call; null when the resources have no such skin or it could not be
    // loaded.
    return s_DefaultSkin != 0 ? Object::IDToPointer(s_DefaultSkin) : nullptr;
}

TextRendering::Font* GetBuiltinDefaultFont()
{
    using TextRendering::Font;
    // The type is checked as well as the pointer, since the cast at the end relies on it. The
    // first call has ID 0 and goes on to the lookup.
    Object* object = Object::IDToPointer(s_BuiltinFont);
    if (object == nullptr || !object->Is<Font>())
    {
        s_BuiltinFont = GetBuiltinResourceManager().FindInstanceID(Font::GetClassTypeRecord(), "Arial.ttf");
        object = Object::IDToPointer(s_BuiltinFont);
    }
    // Nothing marks the failure, so each further call looks the font up and logs again.
    if (object == nullptr || !object->Is<Font>())
    {
        LogReport(kLogModeLog, 0, "Couldn't load default font or font material!");
        return nullptr;
    }
    return static_cast<Font*>(object);
}

int32_t GetGUIDefaultFont()
{
    return s_DefaultFont;
}

void SetGUIDefaultFont(int32_t instanceID)
{
    s_DefaultFont = instanceID;
}

// Forgets the IDs without destroying the objects. The font given to SetGUIDefaultFont is kept.
void ResetGUIResources()
{
    for (int32_t& material : s_Materials)
        material = 0;
    s_ClipTexture = 0;
    s_DefaultSkin = 0;
    s_SkinFileRead = false;
    s_BuiltinFont = 0;
}
