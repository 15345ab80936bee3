/*
 * Gives font tests a known set of system faces and restarts the font engine around each test.
 * SetUp installs the table before its restart, and TearDown clears it before another. Objects
 * gathered in m_Objects are destroyed first, while the engine they were used with is still
 * running.
 */
#pragma once

#include "Platform/CoreText/SystemFonts.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TextRendering
{
inline std::string FontDirectory()
{
    const std::string regular = PLIMO_DEJAVU_SANS_FONT;
    // The + 1 keeps the slash: "/a/b.ttf" gives "/a/". Without a slash, npos + 1 wraps to 0 and
    // the result is empty.
    return regular.substr(0, regular.rfind('/') + 1);
}

// The system's fonts as a fixed table of the DejaVu faces the project installs: no bold italic face.
class FontFaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Regular = PLIMO_DEJAVU_SANS_FONT;
        m_Bold = FontDirectory() + "DejaVuSans-Bold.ttf";
        // The entries hold bare pointers into m_Regular and m_Bold, so both strings are set first
        // and must stay unchanged afterwards.
        m_Faces[0] = {"DejaVuSans", "DejaVu Sans", "Book", m_Regular.c_str(), false, false};
        m_Faces[1] = {"DejaVuSans-Bold", "DejaVu Sans", "Bold", m_Bold.c_str(), true, false};
        SetSystemFontTable(m_Faces, 2, kFallbacks);
        // The engine's tables start anew from the fixed fonts.
        FontEngine::Shutdown();
        FontEngine::Startup();
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DestroyAndFree(object);
        SetSystemFontTable(nullptr, 0, nullptr);
        FontEngine::Shutdown();
        FontEngine::Startup();
    }

    Font& NewDynamicFont(std::vector<const char*> names)
    {
        Font* font =
            static_cast<Font*>(Object::CreateObjectOfType(Font::GetClassTypeRecord(), 0, kMemBaseObject));
        font->ResetDefaults();
        font->GetBody().m_ConvertCase = kDynamicFontConvertCase;
        for (const char* name : names)
            font->GetBody().m_FontNames.push_back(core::string(name, kMemTempAlloc));
        // TearDown frees the font, so the returned reference must not outlive the test.
        m_Objects.push_back(font);
        return *font;
    }

    static bool IsBold(FT_FaceRec_* face)
    {
        return face != nullptr && (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    }

    static constexpr const char* kFallbacks[] = {"DejaVu Sans", nullptr};
    std::string m_Regular, m_Bold;
    SystemFontTableEntry m_Faces[2];
    std::vector<Object*> m_Objects;
};
} // namespace TextRendering
