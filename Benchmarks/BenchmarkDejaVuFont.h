#pragma once

#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/FontBody.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <fstream>
#include <iterator>
#include <vector>

// A dynamic font over the bytes of DejaVu Sans with a texture of its own, as the built-in one is; null
// when the file cannot be read. Free it with FreeBenchmarkDejaVuFont.
inline TextRendering::Font* MakeBenchmarkDejaVuFont(const char* path, int32_t size)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return nullptr;
    TextRendering::Font* font = static_cast<TextRendering::Font*>(
        Object::CreateObjectOfType(TextRendering::Font::GetClassTypeRecord(), 0, kMemBaseObject));
    font->ResetDefaults();
    TextRendering::FontBody& body = font->GetBody();
    body.m_ConvertCase = TextRendering::kDynamicFontConvertCase;
    body.m_FontNames.push_back(core::string("Arial", kMemTempAlloc));
    body.m_FontData.assign(bytes.data(), bytes.data() + bytes.size());
    font->SetFontSize(size);
    font->SetTexture(Texture2D::CreateFromCode());
    font->PostLoad(kPostLoadFromFile);
    font->RebuildDynamicTexture();
    return font;
}

inline void FreeBenchmarkDejaVuFont(TextRendering::Font* font)
{
    Texture* texture = font->GetTexture();
    Object::DestroyAndFree(font);
    Object::DestroyAndFree(texture);
}
