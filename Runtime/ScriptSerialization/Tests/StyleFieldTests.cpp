/*
 * Takes GUIStyle fields through the streamed writer, the streamed reader in both byte orders and a
 * reader driven by a type tree. NewStyles fills a managed object from seeds 1 to 3 and StoredForm
 * appends the same seeds by hand in field order, so the two must be changed together. The
 * after-deserialize calls collect in a list shared by the cases, which is cleared before each read
 * whose calls are checked.
 */
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestClasses.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestSupport.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"

#include <gtest/gtest.h>

#include <vector>

using namespace SerializationTests;
namespace S = SerializationStandIn;
using brenic::Ref;

namespace
{
// Dereferences the field without a check, so a case has to know that the style is set before
// calling this.
GUIStyle& NativeOf(const Ref<S::GUIStyle>& style)
{
    return *static_cast<GUIStyle*>(style->m_Ptr);
}

Ref<S::GUIStyle> NewStyle(int32_t seed)
{
    Ref<S::GUIStyle> style = Ref<S::GUIStyle>::FromObject(NewScriptInstance(brenic::ClassOf<S::GUIStyle>()));
    FillTestStyle(NativeOf(style), seed);
    return style;
}

// A single style, a null one, an array with a null element between two styles, and a null list.
Ref<Styles> NewStyles()
{
    Ref<Styles> styles = NewScript<Styles>();
    // The values 1 and 2 stand on both sides of the style fields; a style that took too many or
    // too few bytes would shift the second one.
    styles->before = 1;
    styles->style = NewStyle(1);
    styles->styles = NewTestArray<Ref<S::GUIStyle>>(3);
    styles->styles->Data()[0] = NewStyle(2);
    styles->styles->Data()[2] = NewStyle(3);
    styles->after = 2;
    return styles;
}

ByteFixture StoredForm(bool swapped)
{
    const GUIStyle defaults;
    GUIStyle seeded[4];
    // Index and seed agree, so entry 0 stays at its defaults and is not appended.
    for (int32_t i = 1; i <= 3; ++i)
        FillTestStyle(seeded[i], i);
    ByteFixture bytes(swapped);
    bytes.Int(1);
    AppendStyle(bytes, seeded[1]);
    // The null field unset is stored as a complete default style, not as a marker.
    AppendStyle(bytes, defaults);
    bytes.Int(3);
    // The innermost call runs first, which gives the order seed 2, defaults for the null element,
    // seed 3.
    AppendStyle(AppendStyle(AppendStyle(bytes, seeded[2]), defaults), seeded[3]);
    // The null list is written empty.
    bytes.Int(0).Int(2);
    return bytes;
}
} // namespace

TEST(StreamedStyleFields, WrittenInTheStoredFormAndReadBackInEitherByteOrder)
{
    Ref<Styles> written = NewStyles();
    const dynamic_array<uint8_t> bytes = WriteScript(written.GetObject());
    EXPECT_EQ(HexOf(bytes), HexOf(StoredForm(false).Bytes()));
    // Writing reads the fields and leaves them as they were.
    EXPECT_FALSE(written->unset);
    EXPECT_FALSE(written->styleList);

    for (bool swapped : {false, true})
    {
        GetStyleAfterDeserializeCalls().clear();
        Ref<Styles> read = NewScript<Styles>();
        // The pass in the writer's own byte order reads what WriteScript made; the other pass
        // needs this form built by hand.
        const ByteFixture other = StoredForm(true);
        ASSERT_FALSE(ReadScript(swapped ? other.Bytes() : bytes, read.GetObject(), swapped)) << swapped;
        EXPECT_EQ(read->before, 1);
        EXPECT_EQ(read->after, 2);
        EXPECT_EQ(StoredStyleDifference(NativeOf(read->style), NativeOf(written->style)), "") << swapped;
        // The clip offset is not stored.
        EXPECT_EQ(NativeOf(read->style).m_ClipOffset, Vector2f(0.0f, 0.0f));
        // The field was null when written, but its stored defaults come back as a real object.
        ASSERT_TRUE(read->unset);
        EXPECT_EQ(StoredStyleDifference(NativeOf(read->unset), GUIStyle()), "");
        ASSERT_EQ(read->styles->GetLength(), 3);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(read->styles->Data()[i]) << i;
        EXPECT_EQ(
            StoredStyleDifference(NativeOf(read->styles->Data()[2]), NativeOf(written->styles->Data()[2])),
            "");
        // Every style read runs its InternalOnAfterDeserialize once, the array's after all its elements.
        const std::vector<System::Object*> expected = {
            read->style.GetObject(), read->unset.GetObject(), read->styles->Data()[0].GetObject(),
            read->styles->Data()[1].GetObject(), read->styles->Data()[2].GetObject()};
        // Pointers are compared, so both identity and order count: the single style, the one made
        // for unset, then the three elements.
        EXPECT_EQ(GetStyleAfterDeserializeCalls(), expected) << swapped;
        // Nulls became default styles and an empty list on reading, and those are stored exactly
        // as the nulls were, so the bytes agree.
        EXPECT_EQ(HexOf(WriteScript(read.GetObject())), HexOf(bytes)) << swapped;
    }
}

TEST(StreamedStyleFields, AStyleCutShortFailsTheReader)
{
    const ByteFixture stored = StoredForm(false);
    const dynamic_array<uint8_t>& whole = stored.Bytes();
    // Into the first style's states, and into the array's count.
    for (size_t size : {size_t(40), size_t(4 + 348 + 348 + 2)})
    {
        dynamic_array<uint8_t> cut(kMemTempAlloc);
        // The first style starts at byte 4 and a style takes 348 bytes, so 40 ends inside it. The
        // other size is 702, two bytes into the four-byte count that starts at 700.
        cut.assign(whole.begin(), whole.begin() + size);
        Ref<Styles> read = NewScript<Styles>();
        EXPECT_TRUE(ReadScript(cut, read.GetObject())) << size;
    }
}

TEST(StreamedStyleFields, ReadByTheirOwnTypeTreeTheyWriteTheSameBytes)
{
    Ref<Styles> written = NewStyles();
    TypeTree tree(kMemTypeTree);
    // The tree comes from the same object that is written, so its nodes must describe exactly
    // these bytes for the read below to succeed.
    BuildScriptTypeTree(written.GetObject(), tree);
    const dynamic_array<uint8_t> bytes = WriteScript(written.GetObject());
    GetStyleAfterDeserializeCalls().clear();
    Ref<Styles> read = NewScript<Styles>();
    ASSERT_FALSE(ReadScriptByTree(tree, bytes, read.GetObject()));
    // One call each for style and unset and three for the array, as in the streamed read.
    EXPECT_EQ(GetStyleAfterDeserializeCalls().size(), 5u);
    EXPECT_EQ(StoredStyleDifference(NativeOf(read->style), NativeOf(written->style)), "");
    EXPECT_EQ(HexOf(WriteScript(read.GetObject())), HexOf(bytes));
}
