/*
 * Checks the text module from outside: its caret operations against the generator's static
 * functions, its width fitting against the font's own advances, and the moments at which cached
 * generators are dropped. The fixture loads a font with a texture attached, starts the module and
 * asks for generators through the module's interface. Generators stay cached between calls, so the
 * tests watch their count to see a scene load or a cleanup empty the cache. Teardown stops the
 * module before it destroys the font the generators were made with.
 */
#include "Runtime/Core/Callbacks/EngineCallbackHub.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Sprites/Text/TextMeshGenerator.h"
#include "Runtime/Sprites/Text/TextRenderingInterface.h"
#include "Runtime/Sprites/Text/TextRenderingModule.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

#include <gtest/gtest.h>

using namespace TextRendering;

namespace
{
class TextRenderingModuleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Font =
            static_cast<Font*>(Object::CreateObjectOfType(Font::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Texture = Texture2D::CreateFromCode();
        m_Font->SetTexture(m_Texture);
        // A failed load leaves SetUp here, before the module is started, yet TearDown still runs.
        ASSERT_TRUE(m_Font->LoadFromFile(PLIMO_DEJAVU_SANS_FONT, 16));
        InitializeTextRenderingModule();
    }
    void TearDown() override
    {
        CleanupTextRenderingModule();
        // The font still refers to the texture, so the font goes first.
        Object::DestroyAndFree(m_Font);
        Object::DestroyAndFree(m_Texture);
    }
    TextMeshGenerator* Acquire(const char16_t* text, int32_t length, const TextMeshSettings& settings = {})
    {
        return GetTextRenderingModule()->AcquireGenerator(reinterpret_cast<const uint16_t*>(text), length,
                                                          m_Font, settings);
    }

    Font* m_Font = nullptr;
    Texture2D* m_Texture = nullptr;
};
} // namespace

// The module's operations answer as the generator and the font do.
TEST_F(TextRenderingModuleTest, OperationsAnswerAsTheGeneratorAndTheFont)
{
    ITextRenderingModule& module = *GetTextRenderingModule();
    TextMeshSettings settings;
    settings.anchor = 4;
    TextMeshGenerator* generator = Acquire(u"Cursor", 6, settings);
    ASSERT_NE(nullptr, generator);
    EXPECT_EQ(generator, Acquire(u"Cursor", 6, settings));
    const Rectf rect(10, 20, 200, 50);
    // With six characters, 6 is the caret after the last one; -1 and 99 lie outside the text and
    // must come out the same by both routes.
    for (int32_t index : {-1, 0, 3, 6, 99})
        EXPECT_EQ(TextMeshGenerator::CaretPosition(*generator, rect, index),
                  module.CaretPosition(*generator, rect, index))
            << index;
    // One point before the text, one exactly on caret 3 and one far past the end.
    for (const Vector2f& point :
         {Vector2f(-100, 0), module.CaretPosition(*generator, rect, 3), Vector2f(1000, 1000)})
        EXPECT_EQ(TextMeshGenerator::CaretIndexAt(*generator, rect, point),
                  module.CaretIndexAt(*generator, rect, point));

    const uint16_t text[] = {'a', 'b', 'c'};
    ASSERT_TRUE(m_Font->EnsureGlyphs(text, 3, 0, 0, nullptr, 0, 1));
    const float abc = m_Font->GlyphAdvance('a', 0, 0, nullptr, 1) +
                      m_Font->GlyphAdvance('b', 0, 0, nullptr, 1) +
                      m_Font->GlyphAdvance('c', 0, 0, nullptr, 1);
    // The limit is inclusive: a width equal to the sum takes all three characters, and one unit
    // less loses the last.
    EXPECT_EQ(3, module.CharactersFittingWidth(m_Font, text, 3, 0, 0, abc));
    EXPECT_EQ(2, module.CharactersFittingWidth(m_Font, text, 3, 0, 0, abc - 1));
    // A null font answers -1, which cannot be confused with a count of zero.
    EXPECT_EQ(-1, module.CharactersFittingWidth(nullptr, text, 3, 0, 0, abc));

    module.DiscardGenerators();
    EXPECT_EQ(0, TextMeshGenerator::GetGeneratorCount());
}

// Every scene load lays text out anew; the module's slot is empty outside its life.
TEST_F(TextRenderingModuleTest, SceneLoadsDiscardLayoutsAndTheSlotIsEmptyOutsideTheModulesLife)
{
    ASSERT_NE(nullptr, Acquire(u"hi", 2));
    EXPECT_EQ(1, TextMeshGenerator::GetGeneratorCount());
    EngineCallbackHub::Get().afterSceneIntegration.Invoke(nullptr, nullptr, 0);
    EXPECT_EQ(0, TextMeshGenerator::GetGeneratorCount());
    ASSERT_NE(nullptr, Acquire(u"hi", 2));
    EXPECT_EQ(1, TextMeshGenerator::GetGeneratorCount());

    // Quitting drops every text mesh too.
    CleanupTextRenderingModule();
    EXPECT_EQ(0, TextMeshGenerator::GetGeneratorCount());
    EXPECT_EQ(nullptr, GetTextRenderingModule());
    // Without the module a scene load has nothing to discard.
    EngineCallbackHub::Get().afterSceneIntegration.Invoke(nullptr, nullptr, 0);
    // Started again so that the fixture's own cleanup ends a running module.
    InitializeTextRenderingModule();
    EXPECT_NE(nullptr, GetTextRenderingModule());
}
