#pragma once

#include <cstdint>

class Material;
class Object;
class Texture2D;
namespace TextRendering
{
class Font;
} // namespace TextRendering

// What the immediate-mode GUI draws with: four hidden materials, the clip texture that masks everything
// outside the current clip, the default skin and the default font. Each is made on first use and kept
// for the process. Main thread.

// A missing shader still gives a material (it draws with the error shader). The first material asked
// for also makes the clip texture and binds it as the global "_GUIClipTexture".
Material* GetGUITextureClipMaterial();
Material* GetGUITextureBlitMaterial();
Material* GetGUITextClipMaterial();
Material* GetGUIRoundedRectMaterial();

// "PlimoGUIClip": 16 x 16 alpha, opaque inside a one-pixel transparent border; null until a material
// was asked for.
Texture2D* GetGUIClipTexture();

// The built-in skin "GameSkin/GameSkin.guiskin", found on first use and then remembered by instance ID;
// every index gives the one skin. Null when the built-in resources lack it.
Object* GetDefaultSkin(int32_t index);

// "Arial.ttf" of the built-in resources, remembered by instance ID. Absent until fonts are read from
// the built-in resources: then every request logs that it could not be loaded and gives null.
TextRendering::Font* GetBuiltinDefaultFont();

// The font styles without one of their own fall back to (instance ID, 0 = none).
int32_t GetGUIDefaultFont();
void SetGUIDefaultFont(int32_t instanceID);

// Forgets the cached materials, texture, skin and built-in font (their objects are destroyed with the others
// at clean-up).
void ResetGUIResources();
