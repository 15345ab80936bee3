#include "Runtime/PlayerLoop/IMGUI/GUIResources.h"

#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/Resources/BuiltinResourceManager.h"

namespace
{
const char kDefaultSkinName[] = "GameSkin/GameSkin.guiskin";

int32_t s_DefaultSkin = 0;
int32_t s_DefaultFont = 0;
} // namespace

Object* GetDefaultGUISkin()
{
    if (s_DefaultSkin == 0)
    {
        // The skin is a script object: its class is the script component's.
        const TypeRecord* type = GetTypeRegistry().FindTypeByName("MonoBehaviour");
        s_DefaultSkin = GetBuiltinResourceManager().FindInstanceID(type, kDefaultSkinName);
    }
    return s_DefaultSkin != 0 ? Object::IDToPointer(s_DefaultSkin) : nullptr;
}

int32_t GetGUIDefaultFont()
{
    return s_DefaultFont;
}

void SetGUIDefaultFont(int32_t instanceID)
{
    s_DefaultFont = instanceID;
}

Material* GetGUIClipTextureMaterial()
{
    return nullptr;
}

Material* GetGUIBlitMaterial()
{
    return nullptr;
}

Material* GetGUIRoundedRectMaterial()
{
    return nullptr;
}
