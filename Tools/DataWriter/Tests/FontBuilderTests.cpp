/*
 * Turns the sample resource description into serialized bytes, opens those bytes as a serialized
 * file and checks the font and the texture read back from it. The font's data comes from an input
 * file registered by name through SetDataWriterInputFile, and the registration has to precede
 * ParseDataDescription, which already fails when the path cannot be read. The registration
 * outlives the call, so the test restores it at the end.
 */
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Sprites/Text/Font.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Tools/DataWriter/DataDescription.h"
#include "Tools/DataWriter/FontBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
std::string ReadSampleResources()
{
    // A file that cannot be opened gives an empty string here, not an error, so a wrong sample
    // path shows up later, at the caller's parse.
    std::ifstream in(std::string(PLIMO_SAMPLE_DESCRIPTIONS) + "/plimo default resources.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The built-in "Arial.ttf" is a dynamic font carrying the DejaVu Sans file named on the command line,
// in the font class's own layout, with its empty 256 x 256 alpha texture.
TEST(FontBuilderTest, TheBuiltinFontCarriesTheNamedFontFile)
{
    SetDataWriterInputFile("DejaVuSans", PLIMO_DEJAVU_SANS_FONT);
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription(ReadSampleResources(), description, error)) << error;
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(WriteDataDescription(description, bytes));
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    MemoryCacheReader* cacher = PLIMO_NEW(MemoryCacheReader, kMemSerialization)(bytes);
    ASSERT_EQ(file->OpenWithCacher(cacher, nullptr, 0, 0, -1), kSerializedFileOpenSucceeded);

    using TextRendering::Font;
    Font* font = static_cast<Font*>(Object::CreateObjectOfType(Font::GetClassTypeRecord(), 0, kMemBaseObject));
    bool found = false;
    EXPECT_TRUE(file->ReadObject(10102, 0, false, nullptr, &found, *font));
    EXPECT_TRUE(found);
    // ReadObject does not tell which type entry it used, so the object table is searched for it.
    // The expected state means the written layout equals the one of the running class.
    for (const SerializedObjectEntry& entry : file->GetObjects())
        if (entry.localIdentifier == 10102)
            EXPECT_EQ(file->GetTypes()[entry.typeIndex].conversionState, kTypeEqualsRunningLayout);
    EXPECT_STREQ("Arial.ttf", font->GetName());
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(16, font->GetFontSize());
    ASSERT_EQ(1u, font->GetBody().m_FontNames.size());
    EXPECT_STREQ("Arial", font->GetBody().m_FontNames[0].c_str());
    const dynamic_array<char>& data = font->GetBody().m_FontData;
    // The sizes must match before the bytes are indexed below; equal sizes also show that the font
    // was not cut short or padded.
    ASSERT_EQ(std::filesystem::file_size(PLIMO_DEJAVU_SANS_FONT), data.size());
    // A TrueType file's version word.
    EXPECT_EQ(0, data[0]);
    // The version word is 0x00010000 stored big-endian, so the first two bytes are 0 and 1.
    EXPECT_EQ(1, data[1]);
    Object::DestroyAndFree(font);

    Texture2D* texture =
        static_cast<Texture2D*>(Object::CreateObjectOfType(Texture2D::GetClassTypeRecord(), 0, kMemBaseObject));
    EXPECT_TRUE(file->ReadObject(10103, 0, false, nullptr, &found, *texture));
    EXPECT_EQ(256, texture->GetDataWidth());
    EXPECT_EQ(256, texture->GetDataHeight());
    EXPECT_EQ(kTexFormatAlpha8, texture->GetTextureFormat());
    Object::DestroyAndFree(texture);
    file->Release();

    // Without the file on the command line the description is refused, naming what is missing.
    SetDataWriterInputFile("DejaVuSans", "/nonexistent/DejaVuSans.ttf");
    DataDescription unreadable;
    EXPECT_FALSE(ParseDataDescription(ReadSampleResources(), unreadable, error));
    EXPECT_NE(error.find("cannot read the font file /nonexistent/DejaVuSans.ttf"), std::string::npos) << error;
    // Later tests in the same process would otherwise still find the nonexistent path under this
    // name.
    SetDataWriterInputFile("DejaVuSans", PLIMO_DEJAVU_SANS_FONT);
}
} // namespace
