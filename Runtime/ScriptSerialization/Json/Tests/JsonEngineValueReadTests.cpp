/*
 * Checks how JsonReadTransfer fills engine types such as gradients, bit fields, matrices, colours,
 * curves, GUI styles and object references. Many tests wrap a fragment as member "v", read it into
 * a target with known contents and compare, which shows both what the document sets and what it
 * leaves alone. Array tests call the reader directly, because there the version is shared between
 * elements and new elements start from defaults.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/ScriptSerialization/Json/JsonReadTransfer.h"
#include "Runtime/ScriptSerialization/Json/Tests/JsonTestSupport.h"
#include "Runtime/Transfer/Transfer/PersistentReferenceMapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Reads into value as it stands, so members preset by the caller reveal which ones the document
// did not touch. The ASSERT leaves only this helper: after unparsable text the calling test goes
// on with value and found unchanged.
template <typename T>
void ReadMember(const std::string& text, T& value, uint32_t options = 0, bool* found = nullptr)
{
    JsonReadTransfer reader(text.c_str(), options);
    ASSERT_FALSE(reader.HasParseError()) << text;
    reader.Transfer(value, "v");
    if (found != nullptr)
        *found = reader.DidReadLastField();
}
} // namespace

TEST(JsonEngineValueRead, VersionOneGradientKeysAreBytes)
{
    Gradient gradient;
    // With no serializedVersion the document counts as version 1, whose channels are divided by
    // 255: 51 / 255 = 0.2 and 102 / 255 = 0.4.
    ReadMember("{\"v\":{\"key0\":{\"r\":255,\"g\":51,\"b\":0,\"a\":102}}}", gradient);
    EXPECT_FLOAT_EQ(gradient.m_Keys[0].r, 1.0f);
    EXPECT_FLOAT_EQ(gradient.m_Keys[0].g, 0.2f);
    EXPECT_FLOAT_EQ(gradient.m_Keys[0].b, 0.0f);
    EXPECT_FLOAT_EQ(gradient.m_Keys[0].a, 0.4f);

    Gradient current;
    // Version 2 channels are taken as floats without scaling, so 255 stays 255.
    ReadMember("{\"v\":{\"serializedVersion\":\"2\",\"key0\":{\"r\":255,\"g\":0.5}}}", current);
    EXPECT_FLOAT_EQ(current.m_Keys[0].r, 255.0f);
    EXPECT_FLOAT_EQ(current.m_Keys[0].g, 0.5f);
    // Channels and keys the document lacks keep their values in either form.
    EXPECT_FLOAT_EQ(current.m_Keys[0].b, 1.0f);
    Gradient partial;
    ReadMember("{\"v\":{\"key1\":{\"g\":0}}}", partial);
    EXPECT_EQ(partial.m_Keys[1], ColorRGBA(1.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(partial.m_Keys[0], ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST(JsonEngineValueRead, GradientKeyCountsAreRepairedAndTimesNarrowed)
{
    Gradient gradient;
    // One colour key is fewer than the two a gradient needs. The count becomes 2, key 1 takes the
    // red, green and blue of key 0, and the times become 0 and 65535, replacing 100 and 70000.
    // Alpha is handled apart, so key 1 keeps its own 0.1.
    ReadMember("{\"v\":{\"serializedVersion\":\"2\",\"key0\":{\"r\":0.2,\"g\":0.4,\"b\":0.6,\"a\":0.8},"
               "\"key1\":{\"r\":0.9,\"g\":0.9,\"b\":0.9,\"a\":0.1},\"ctime0\":100,\"ctime1\":70000,"
               "\"atime0\":5,\"atime1\":6,\"m_Mode\":1,\"m_NumColorKeys\":1,\"m_NumAlphaKeys\":3}}",
               gradient);
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_FLOAT_EQ(gradient.m_Keys[1].r, 0.2f);
    EXPECT_FLOAT_EQ(gradient.m_Keys[1].g, 0.4f);
    EXPECT_FLOAT_EQ(gradient.m_Keys[1].b, 0.6f);
    EXPECT_EQ(gradient.m_ColorTimes[0], 0);
    EXPECT_EQ(gradient.m_ColorTimes[1], 65535);
    // The alpha keys were valid: their times and alpha stand.
    EXPECT_EQ(gradient.m_NumAlphaKeys, 3);
    EXPECT_FLOAT_EQ(gradient.m_Keys[1].a, 0.1f);
    EXPECT_EQ(gradient.m_AlphaTimes[1], 6);
    EXPECT_EQ(gradient.m_Mode, 1);

    Gradient narrowed;
    // Times are stored in sixteen bits, so 70000 wraps to 70000 - 65536 = 4464 where no repair
    // overwrites it. An alpha count of 0 is raised to 2, with the last time at 65535.
    ReadMember("{\"v\":{\"ctime2\":70000,\"m_NumAlphaKeys\":0}}", narrowed);
    EXPECT_EQ(narrowed.m_ColorTimes[2], 4464);
    EXPECT_EQ(narrowed.m_NumAlphaKeys, 2);
    EXPECT_EQ(narrowed.m_AlphaTimes[1], 65535);
}

// A version 1 mask with the bit of value 32 set also gets its upper sixteen bits: 33 becomes
// 0xFFFF0021, while 16 lacks that bit and stays 16. From version 2 on the number is taken as
// written. The version may be text or a number.
TEST(JsonEngineValueRead, VersionOneBitFieldsImplyTheUpperLayers)
{
    const struct
    {
        const char* json;
        uint32_t expected;
    } cases[] = {
        {"{\"m_Bits\":32}", 0xFFFF0020u},
        {"{\"serializedVersion\":\"2\",\"m_Bits\":32}", 32u},
        {"{\"serializedVersion\":1,\"m_Bits\":33}", 0xFFFF0021u},
        {"{\"m_Bits\":16}", 16u},
        {"{\"serializedVersion\":\"3\",\"m_Bits\":32}", 32u},
    };
    for (const auto& c : cases)
    {
        BitField mask;
        ReadMember(std::string("{\"v\":") + c.json + "}", mask);
        EXPECT_EQ(mask.m_Bits, c.expected) << c.json;
    }

    // The version is asked once per array member: the first element's answer holds for the rest.
    JsonReadTransfer reader("{\"masks\":[{\"serializedVersion\":\"2\",\"m_Bits\":32},{\"m_Bits\":32}],"
                            "\"old\":[{\"m_Bits\":32},{\"serializedVersion\":\"2\",\"m_Bits\":32}]}");
    dynamic_array<BitField> masks(kMemTempAlloc);
    reader.TransferArray(masks, "masks");
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_EQ(masks[0].m_Bits, 32u);
    EXPECT_EQ(masks[1].m_Bits, 32u);
    // The first element of "old" has no version, so both are read as version 1: the second one's
    // own "2" is not consulted, and its 32 gains the upper bits too.
    reader.TransferArray(masks, "old");
    EXPECT_EQ(masks[0].m_Bits, 0xFFFF0020u);
    EXPECT_EQ(masks[1].m_Bits, 0xFFFF0020u);
}

// The name gives row then column, while storage runs column by column, so the index is row + 4 *
// column: e01 is 4, e10 is 1 and e32 is 3 + 4 * 2 = 11.
TEST(JsonEngineValueRead, MatrixMembersAreRowThenColumn)
{
    Matrix4x4f matrix;
    // Starting at -1 tells an element the document lacks from one that was read as 0.
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = -1.0f;
    ReadMember("{\"v\":{\"e01\":5,\"e10\":6,\"e32\":7}}", matrix);
    EXPECT_EQ(matrix.m_Data[4], 5.0f);
    EXPECT_EQ(matrix.m_Data[1], 6.0f);
    EXPECT_EQ(matrix.m_Data[11], 7.0f);
    EXPECT_EQ(matrix.m_Data[0], -1.0f);
}

TEST(JsonEngineValueRead, CompoundMembersThatAreNoObjectsAreFoundButSetNothing)
{
    // Found means only that the name matched. A vector is filled from an object's members, so an
    // array, number, null or text leaves 7, 8, 9 in place, whereas a plain number field would be
    // set to 0 by null.
    for (const char* json : {"[1,2,3]", "5", "null", "\"1,2,3\""})
    {
        Vector3f v(7, 8, 9);
        bool found = false;
        ReadMember(std::string("{\"v\":") + json + "}", v, 0, &found);
        EXPECT_TRUE(found) << json;
        EXPECT_EQ(v, Vector3f(7, 8, 9)) << json;
    }
    Vector3f v(7, 8, 9);
    // Starts as true, so the false below must come from the reader.
    bool found = true;
    ReadMember("{\"w\":{}}", v, 0, &found);
    EXPECT_FALSE(found);
    ReadMember("{\"v\":{\"y\":1}}", v);
    EXPECT_EQ(v, Vector3f(7, 1, 9));
}

TEST(JsonEngineValueRead, ColourChannelsAsBytesAcceptBooleansOnlyUnderAnInheritedFlag)
{
    ColorRGBA8 colour(9, 9, 9, 9);
    // Channels convert like other bytes: 300 keeps its low eight bits, 300 - 256 = 44, -1 becomes
    // 0 and the text "12" becomes 12. Without the flag, true becomes 0.
    ReadMember("{\"v\":{\"r\":true,\"g\":300,\"b\":-1,\"a\":\"12\"}}", colour);
    EXPECT_EQ(colour, ColorRGBA8(0, 44, 0, 12));
    JsonReadTransfer reader("{\"v\":{\"r\":true,\"g\":false}}");
    // The flag is given for the colour but takes effect on its channels, so true now reads as 1.
    // Blue and alpha are absent and keep 0 and 12 from the first read.
    reader.Transfer(colour, "v", kMetaShowAsCheckBox);
    EXPECT_EQ(colour, ColorRGBA8(1, 0, 0, 12));
}

namespace
{
// File 1 holds path IDs 1 to 99 as instance IDs 1001 to 1099; file 0 is the file being read.
class TwoFileMapping : public PersistentReferenceMapping
{
public:
    int32_t LocalFileAndPathIDToInstanceID(int32_t fileID, int64_t pathID) const override
    {
        // Files other than 0 and 1, and path IDs outside 1 to 99, give 0. File 1 with path 7 gives
        // 1 * 1000 + 7 = 1007.
        if (pathID <= 0 || pathID >= 100 || fileID < 0 || fileID > 1)
            return 0;
        return static_cast<int32_t>(fileID * 1000 + pathID);
    }
};
} // namespace

TEST(JsonEngineValueRead, ScriptReferencesResolveFileAndPathIDsUnderTheRemapOption)
{
    TwoFileMapping mapping;
    // Declared after the mapping, so it is destroyed first and the mapping is still alive when the
    // guard ends.
    ReferenceMappingGuard guard(mapping);
    // With the option, both IDs go through the mapping and an absent one counts as 0: a lone
    // m_PathID of 7 means file 0, and {} gives 0. Without it, m_FileID is itself the instance ID
    // and m_PathID is ignored, so when m_FileID is absent the target keeps its starting 55.
    const struct
    {
        const char* json;
        uint32_t options;
        int32_t expected;
    } cases[] = {
        {"{\"m_FileID\":0,\"m_PathID\":7}", kReadWriteFromSerializedFile, 7},
        {"{\"m_FileID\":1,\"m_PathID\":7}", kReadWriteFromSerializedFile, 1007},
        {"{\"m_FileID\":5,\"m_PathID\":7}", kReadWriteFromSerializedFile, 0},
        {"{\"m_FileID\":1,\"m_PathID\":0}", kReadWriteFromSerializedFile, 0},
        {"{\"m_PathID\":7}", kReadWriteFromSerializedFile, 7},
        {"{}", kReadWriteFromSerializedFile, 0},
        {"{\"m_FileID\":0,\"m_PathID\":7}", 0, 0},
        {"{\"m_FileID\":12,\"m_PathID\":7}", 0, 12},
        {"{\"m_PathID\":7}", 0, 55},
    };
    for (const auto& c : cases)
    {
        const std::string text = std::string("{\"v\":") + c.json + "}";
        JsonReadTransfer reader(text.c_str(), c.options);
        int32_t instanceID = 55;
        reader.TransferObjectReference(instanceID, "v");
        EXPECT_EQ(instanceID, c.expected) << c.json << " options " << c.options;
    }
}

// These references do not follow the remap option, which is on here: the ID is taken from the
// instanceID member. The preset 99 shows that a document value without a usable instanceID, {} or
// 7, clears the reference instead of leaving it.
TEST(JsonEngineValueRead, GUIStyleReferencesAreInstanceIDs)
{
    const struct
    {
        const char* json;
        int32_t expected;
    } cases[] = {
        {"{}", 0},
        {"{\"instanceID\":12}", 12},
        {"{\"instanceID\":\"-3\"}", -3},
        {"7", 0},
    };
    for (const auto& c : cases)
    {
        GUIStyle style;
        style.m_Font = 99;
        style.m_Active.m_Background = 99;
        ReadMember(std::string("{\"v\":{\"m_Font\":") + c.json + ",\"m_Active\":{\"m_Background\":" + c.json + "}}}",
                   style, kReadWriteFromSerializedFile);
        EXPECT_EQ(style.m_Font, c.expected) << c.json;
        EXPECT_EQ(style.m_Active.m_Background, c.expected) << c.json;
    }
}

TEST(JsonEngineValueRead, GUIStyleMembersTheDocumentLacksKeepTheirDefaults)
{
    // Partial members merge with the defaults at every depth: a hover colour with only r set keeps
    // green 0, blue 0 and alpha 1, and padding with only m_Top keeps m_Left at 0. The text "TRUE"
    // is accepted as a boolean.
    GUIStyle style;
    ReadMember("{\"v\":{\"m_Name\":\"label\",\"m_Hover\":{\"m_TextColor\":{\"r\":1}},\"m_Padding\":{\"m_Top\":4},"
               "\"m_FontSize\":12,\"m_RichText\":false,\"m_ContentOffset\":{\"y\":2},\"m_StretchHeight\":\"TRUE\"}}",
               style);
    const GUIStyle defaults;
    EXPECT_STREQ(style.m_Name.c_str(), "label");
    EXPECT_EQ(style.m_Hover.m_TextColor, ColorRGBA(1, 0, 0, 1));
    EXPECT_EQ(style.m_Normal.m_TextColor, defaults.m_Normal.m_TextColor);
    EXPECT_EQ(style.m_Padding.m_Top, 4);
    EXPECT_EQ(style.m_Padding.m_Left, 0);
    EXPECT_EQ(style.m_FontSize, 12);
    EXPECT_FALSE(style.m_RichText);
    EXPECT_TRUE(style.m_StretchWidth);
    EXPECT_TRUE(style.m_StretchHeight);
    EXPECT_EQ(style.m_ContentOffset, Vector2f(0, 2));
    EXPECT_EQ(style.m_Font, 0);
}

TEST(JsonEngineValueRead, AnimationCurvesReplaceTheirKeysAndForgetTheirEvaluationCache)
{
    AnimationCurve<float> curve;
    curve.AddKey(Keyframe<float>(0.0f, 0.0f));
    curve.AddKey(Keyframe<float>(1.0f, 10.0f));
    // More than a check: evaluating fills the curve's cache for the segment from 0 to 1, which the
    // read below has to drop. With flat slopes the midpoint is half the end value, 5 here and 10
    // after the read.
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 5.0f);

    // Same key times, new values: a stale cached segment would still answer 5.
    ReadMember("{\"v\":{\"m_Curve\":[{\"time\":0,\"value\":0,\"inSlope\":0,\"outSlope\":0},"
               "{\"time\":1,\"value\":20,\"inSlope\":0,\"outSlope\":0}],\"m_PreInfinity\":1}}",
               curve);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_FLOAT_EQ(curve.GetKey(1).value, 20.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 10.0f);
    EXPECT_EQ(curve.GetPreInfinity(), 1);
    EXPECT_EQ(curve.GetPostInfinity(), 2);
    EXPECT_EQ(curve.GetRotationOrder(), 4);

    // Null in place of the key list empties it, unlike an absent member, which would leave the
    // keys alone.
    ReadMember("{\"v\":{\"m_Curve\":null}}", curve);
    EXPECT_EQ(curve.GetKeyCount(), 0);
}

TEST(JsonEngineValueRead, GrownListsStartFromEachTypesDefault)
{
    JsonReadTransfer reader("{\"curves\":[{},{\"m_RotationOrder\":1}],\"gradients\":[{\"m_Mode\":1}],"
                            "\"offsets\":[{\"m_Left\":3},{}],\"styles\":[{\"m_Name\":\"a\"}]}");
    std::vector<AnimationCurve<float>> curves;
    reader.TransferArray(curves, "curves");
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].GetPreInfinity(), 2);
    EXPECT_EQ(curves[0].GetRotationOrder(), 4);
    EXPECT_EQ(curves[1].GetRotationOrder(), 1);

    std::vector<Gradient> gradients;
    reader.TransferArray(gradients, "gradients");
    ASSERT_EQ(gradients.size(), 1u);
    EXPECT_EQ(gradients[0].m_Mode, 1);
    EXPECT_EQ(gradients[0].m_Keys[1], ColorRGBA(1, 1, 1, 1));
    EXPECT_EQ(gradients[0].m_ColorTimes[1], 65535);

    // Separates reuse from growth: the existing element is read over and keeps its 9 where m_Top
    // is absent, while the second element is new and starts at 0.
    std::vector<RectOffset> offsets(1, RectOffset{9, 9, 9, 9});
    reader.TransferArray(offsets, "offsets");
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_EQ(offsets[0].m_Left, 3);
    EXPECT_EQ(offsets[0].m_Top, 9);
    EXPECT_EQ(offsets[1].m_Top, 0);

    std::vector<GUIStyle> styles;
    reader.TransferArray(styles, "styles");
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_STREQ(styles[0].m_Name.c_str(), "a");
    EXPECT_TRUE(styles[0].m_RichText);
}

TEST(JsonEngineValueRead, RectAndBoundsReadTheirMembersByName)
{
    Rectf rect(1, 1, 1, 1);
    // Members are looked up by name, so their order does not matter, and the absent y keeps its 1.
    ReadMember("{\"v\":{\"serializedVersion\":\"2\",\"height\":4,\"x\":2}}", rect);
    EXPECT_EQ(rect.x, 2.0f);
    EXPECT_EQ(rect.y, 1.0f);
    EXPECT_EQ(rect.height, 4.0f);
    AABB bounds(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    ReadMember("{\"v\":{\"m_Extent\":{\"x\":3,\"y\":4,\"z\":5}}}", bounds);
    EXPECT_EQ(bounds.m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(bounds.m_Extent, Vector3f(3, 4, 5));
}
