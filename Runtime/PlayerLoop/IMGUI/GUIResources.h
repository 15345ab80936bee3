#pragma once

#include <cstdint>

class Material;
class Object;

// What the immediate-mode GUI draws with: the default skin, the default font and its materials.

// The built-in skin "GameSkin/GameSkin.guiskin", found on first use and then remembered by instance ID;
// null when the built-in resources lack it.
Object* GetDefaultGUISkin();

// The font styles without one of their own fall back to (instance ID, 0 = none).
int32_t GetGUIDefaultFont();
void SetGUIDefaultFont(int32_t instanceID);

// Null until materials can be made from the GUI shaders.
Material* GetGUIClipTextureMaterial();
Material* GetGUIBlitMaterial();
Material* GetGUIRoundedRectMaterial();
