/*
 * Reads JSON text into script objects and checks what happens to their fields when a member is
 * present, absent, null or of another kind. The tests create an instance, often give its fields
 * starting values, pass text through the fixture's Read and then inspect the fields directly. Two
 * tests also go the other way, writing an object with Json and reading the result into a new one.
 * The callback log and the list of style calls are shared state outside the instances, so tests
 * clear them just before the step they measure.
 */
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/ScriptSerialization/Json/ScriptFields/JsonScriptFields.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestClasses.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestSupport.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace SerializationTests;
namespace S = SerializationStandIn;
using brenic::Ref;

namespace
{
class JsonScriptFieldRead : public testing::Test
{
protected:
    // googletest calls this once, before the first test of the suite. The environment is set up
    // before the command tables are built.
    static void SetUpTestSuite()
    {
        SetUpScriptSerializationEnvironment();
        BuildJsonCommandTables();
    }

    // The class comes from the instance itself, so callers pass just the text and the object. The
    // result tells whether the read succeeded: "{}" gives true and malformed text gives false.
    static bool Read(const char* text, ScriptingObjectPtr instance, uint32_t options = 0)
    {
        return ReadScriptObjectFromJson(text, instance, ScriptingObjectGetClass(instance), nullptr, options);
    }

    static std::string Json(ScriptingObjectPtr instance)
    {
        core::string text;
        WriteScriptObjectToJson(instance, ScriptingObjectGetClass(instance), nullptr, text);
        return text.c_str();
    }
};


// The std::string is built before the temporary returned by ScriptingStringToCpp is destroyed, so
// the result owns its characters.
std::string TextOf(ManagedString text)
{
    return ScriptingStringToCpp(text.Get()).c_str();
}
} // namespace

// An absent member and a null one differ: "{}" keeps "keep", while a null text turns the string
// empty. Values are converted across kinds, so "12" becomes the integer 12 and 5 becomes the text
// "5". Text that does not parse leaves i32 at 12.
TEST_F(JsonScriptFieldRead, AFieldChangesOnlyWhenItsMemberIsPresent)
{
    Ref<Scalars> s = NewScript<Scalars>();
    s->i32 = 4;
    s->text = ManagedString::FromObject(reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew("keep")));
    EXPECT_TRUE(Read("{}", s.GetObject()));
    EXPECT_EQ(s->i32, 4);
    EXPECT_EQ(TextOf(s->text), "keep");
    EXPECT_TRUE(Read(R"({"i32":"12","text":5})", s.GetObject()));
    EXPECT_EQ(s->i32, 12);
    EXPECT_EQ(TextOf(s->text), "5");
    EXPECT_TRUE(Read(R"({"text":null})", s.GetObject()));
    EXPECT_EQ(TextOf(s->text), "");
    EXPECT_FALSE(Read("{not json", s.GetObject()));
    EXPECT_EQ(s->i32, 12);
}

// The cases share one object and depend on their order. Cases three and four have no byteValue, so
// they expect the 7 stored by case two. Case three sets flag to true, which lets case four show
// that the string "true" really stores false and does not merely leave the field alone.
TEST_F(JsonScriptFieldRead, BooleansAndBytesFollowTheReadersConversions)
{
    struct Case
    {
        const char* json;
        bool flag;
        uint8_t byte;
    };
    const Case cases[] = {
        {R"({"flag":true,"byteValue":true})", true, 0},
        {R"({"flag":0,"byteValue":7})", false, 7},
        {R"({"flag":1})", true, 7},
        {R"({"flag":"true"})", false, 7},
    };
    Ref<AllRows> rows = NewScript<AllRows>();
    for (const Case& c : cases)
    {
        Read(c.json, rows.GetObject());
        EXPECT_EQ(rows->flag, c.flag) << c.json;
        EXPECT_EQ(rows->byteValue, c.byte) << c.json;
    }
}

// An array whose length already matches is filled in place, so the field still points at the same
// object. Another length, here 2 instead of 3, brings a new array. Null and a plain number both
// give an empty array, not a null field.
TEST_F(JsonScriptFieldRead, ValueArraysAreReusedResizedOrEmptied)
{
    Ref<Arrays> a = NewScript<Arrays>();
    ManagedArray<int32_t> three = NewTestArray<int32_t>(3);
    a->ints = three;
    Read(R"({"ints":[1,2,3]})", a.GetObject());
    EXPECT_EQ(a->ints.GetObject(), three.GetObject());
    EXPECT_EQ(a->ints->Data()[2], 3);
    Read(R"({"ints":[1,2]})", a.GetObject());
    EXPECT_NE(a->ints.GetObject(), three.GetObject());
    EXPECT_EQ(a->ints->GetLength(), 2);
    for (const char* json : {R"({"ints":null})", R"({"ints":7})"})
    {
        // Puts the three-element array back for each case, so a length of 0 must come from this
        // read and not from the one before.
        a->ints = three;
        Read(json, a.GetObject());
        EXPECT_EQ(a->ints->GetLength(), 0) << json;
    }
    // An absent member leaves a null field null; a list gets its items and size.
    Read(R"({"intList":[5,6]})", a.GetObject());
    EXPECT_FALSE(a->shorts);
    ASSERT_TRUE(a->intList);
    EXPECT_EQ(a->intList->get_Count(), 2);
}

// The buffer has four elements: FixedElementField is index 0 and more holds indexes 1 to 3.
// Reading [9] changes index 0 and leaves -2 in place. Reading [1,2,3,4,5] fills all four, so
// more[2] is 4 and the 5 has no slot.
TEST_F(JsonScriptFieldRead, FixedBuffersTakeWhatFits)
{
    Ref<Buffered> b = NewScript<Buffered>();
    b->inner.buffer = {-1, {-2, -3, -4}};
    Read(R"({"inner":{"buffer":[9]}})", b.GetObject());
    EXPECT_EQ(b->inner.buffer.FixedElementField, 9);
    EXPECT_EQ(b->inner.buffer.more[0], -2);
    Read(R"({"inner":{"buffer":[1,2,3,4,5]}})", b.GetObject());
    EXPECT_EQ(b->inner.buffer.more[2], 4);
}

TEST_F(JsonScriptFieldRead, WrappedValuesStartFromDefaultsAndNullFieldsGetObjects)
{
    Ref<Wrapped> w = NewScript<Wrapped>();
    Read(R"({"curve":{"m_Curve":[{"time":0,"value":1,"inSlope":0,"outSlope":0}]}})", w.GetObject());
    ASSERT_TRUE(w->curve);
    // This reference to the native curve is used again after the second read. That relies on the
    // read keeping the same wrapper and native object.
    AnimationCurveFloat& curve = *static_cast<AnimationCurveFloat*>(w->curve->m_Ptr);
    EXPECT_EQ(curve.GetKeyCount(), 1);
    Ref<S::AnimationCurve> kept = w->curve;
    // The text names no keys, yet the key count drops from 1 to 0: a wrapped value returns to its
    // defaults before the members present are applied. Absent members inside a wrapped value are
    // therefore reset, unlike absent script fields.
    Read(R"({"curve":{"m_PreInfinity":1}})", w.GetObject());
    EXPECT_EQ(w->curve.GetObject(), kept.GetObject());
    EXPECT_EQ(curve.GetKeyCount(), 0);
    EXPECT_EQ(curve.GetPreInfinity(), 1);
    // The node is made before the JSON is looked at.
    EXPECT_TRUE(w->node);
}

TEST_F(JsonScriptFieldRead, ReferencesResolveOrBecomeNull)
{
    Object* object = Object::CreateObjectOfType(SerializedTestAsset::GetClassTypeRecord(), 0, kMemBaseObject);
    Ref<References> r = NewScript<References>();
    // The object's instance ID is spliced into m_FileID with m_PathID 0, so an ID of 42 would give
    // {"m_FileID":42,"m_PathID":0}. The array element has both at 0, the form that reads as null.
    const std::string json = R"({"asset":{"m_FileID":)" + std::to_string(object->GetInstanceID()) +
                             R"(,"m_PathID":0},"assets":[{"m_FileID":0,"m_PathID":0}]})";
    Read(json.c_str(), r.GetObject());
    // Compares object identity: the field must hold the very wrapper that belongs to the native
    // object.
    EXPECT_EQ(r->asset.GetObject(), Scripting::GetOrCreateScriptingWrapper(object));
    ASSERT_TRUE(r->assets);
    EXPECT_EQ(r->assets->GetLength(), 1);
    Read("{}", r.GetObject());
    EXPECT_TRUE(r->asset) << "absent: kept";
    Read(R"({"asset":{"m_FileID":0,"m_PathID":0}})", r.GetObject());
    EXPECT_FALSE(r->asset);
    Object::DestroyAndFree(object);
}

// Three JSON items match the array's length of three. Four items do not, so the array is replaced
// and its elements are new instances: index 1 held 2 before, and {} gives it the constructor's 7
// instead of keeping the 2.
TEST_F(JsonScriptFieldRead, NestedClassArraysUpdateInPlaceOrMakeNewInstances)
{
    Ref<AllRows> rows = NewScript<AllRows>();
    rows->nodes = NewTestArray<Ref<Node>>(3);
    Read(R"({"nodes":[{"value":1},{"value":2},{"value":3}]})", rows.GetObject());
    Ref<Node> first = rows->nodes->Data()[0];
    EXPECT_EQ(rows->nodes->Data()[2]->value, 3);
    Read(R"({"nodes":[{"value":4},{},{},{}]})", rows.GetObject());
    EXPECT_EQ(rows->nodes->GetLength(), 4);
    EXPECT_NE(rows->nodes->Data()[0].GetObject(), first.GetObject());
    EXPECT_EQ(rows->nodes->Data()[0]->value, 4);
    EXPECT_EQ(rows->nodes->Data()[1]->value, 7) << "a new instance keeps its constructor's values";
    // Not an array: the field is left as it was.
    Read(R"({"nodes":5})", rows.GetObject());
    EXPECT_EQ(rows->nodes->GetLength(), 4);
}

TEST_F(JsonScriptFieldRead, CallbacksRunAfterTheFieldsUnlessSkipped)
{
    Ref<Wrapped> w = NewScript<Wrapped>();
    // The log is shared and keeps counting, so it is reset before each read to make the expected
    // counts exact.
    GetCallbackLog() = CallbackLog();
    Read(R"({"node":{"value":3}})", w.GetObject());
    EXPECT_EQ(GetCallbackLog().after, 1);
    // The callback saw 3, the value from the JSON, which shows that the field was filled before
    // the callback ran.
    EXPECT_EQ(GetCallbackLog().lastValueAtAfter, 3);
    EXPECT_EQ(GetCallbackLog().before, 0);
    GetCallbackLog() = CallbackLog();
    Read(R"({"node":{"value":3}})", w.GetObject(), kSkipSerializationCallbacks);
    EXPECT_EQ(GetCallbackLog().after, 0);
}

TEST_F(JsonScriptFieldRead, WriteThenReadRestoresEveryField)
{
    Ref<AllRows> source = NewScript<AllRows>();
    source->i32 = -9;
    // The largest 64-bit value shows whether a number passes through a double on the way: a double
    // would round it to 2^64.
    source->u64 = 0xFFFFFFFFFFFFFFFFull;
    source->real = 0.125;
    source->character = u'Q';
    source->v3 = {1, 2, 3};
    source->matrix.m01 = 5;
    source->color32 = {1, 2, 3, 4};
    source->mask = {0x30};
    source->property = {8};
    source->mood = ByteMood::Angry;
    source->ints = NewTestArray<int32_t>(2);
    source->ints->Data()[1] = 6;
    source->texts = NewTestArray<ManagedString>(1);
    // Characters beyond U+FFFF are surrogate pairs in the script and keep their bytes in the text.
    source->text = ManagedString::FromObject(reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew("a\xf0\x9f\x98\x80")));
    source->texts->Data()[0] = source->text;
    source->pairs = NewTestArray<Pair>(1);
    source->pairs->Data()[0] = {2, 0.5f};
    source->outer.inner.buffer.more[2] = 11;
    const std::string written = Json(source.GetObject());
    Ref<AllRows> copy = NewScript<AllRows>();
    EXPECT_TRUE(Read(written.c_str(), copy.GetObject()));
    // Writing the copy again compares all the serialized fields at once. A field missing from both
    // texts would go unnoticed, so the checks below look at some values directly.
    EXPECT_EQ(Json(copy.GetObject()), written);
    EXPECT_EQ(copy->u64, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(copy->matrix.m01, 5.0f);
    EXPECT_EQ(copy->outer.inner.buffer.more[2], 11);
    EXPECT_EQ(TextOf(copy->text), "a\xf0\x9f\x98\x80");
    // The four UTF-8 bytes encode U+1F600, which is D83D DE00 in UTF-16. With the "a" in front,
    // that makes 3 units, and index 1 is the high surrogate.
    ASSERT_EQ(copy->text->GetLength(), 3);
    EXPECT_EQ(copy->text->GetChars()[1], 0xD83D);
    EXPECT_EQ(TextOf(copy->texts->Data()[0]), "a\xf0\x9f\x98\x80");
    // An escaped pair in the text reads as the same character.
    EXPECT_TRUE(Read(R"({"text":"\ud83d\ude00!"})", copy.GetObject()));
    EXPECT_EQ(TextOf(copy->text), "\xf0\x9f\x98\x80!");
}

TEST_F(JsonScriptFieldRead, StylesTravelBothWaysAndRunTheirAfterDeserializeOncePerStyleRead)
{
    Ref<Styles> written = NewScript<Styles>();
    written->style = Ref<S::GUIStyle>::FromObject(NewScriptInstance(brenic::ClassOf<S::GUIStyle>()));
    FillTestStyle(*static_cast<GUIStyle*>(written->style->m_Ptr), 4);
    written->styles = NewTestArray<Ref<S::GUIStyle>>(2);
    // The same style is stored a second time and element 0 stays null, so the text covers a shared
    // object and an empty slot.
    written->styles->Data()[1] = written->style;
    const std::string text = Json(written.GetObject());
    EXPECT_NE(text.find(R"("m_Font":{"instanceID":450})"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("m_OnFocused":{"m_Background":{"instanceID":407})"), std::string::npos) << text;
    // Writing leaves null fields null.
    EXPECT_FALSE(written->unset);

    GetStyleAfterDeserializeCalls().clear();
    Ref<Styles> read = NewScript<Styles>();
    EXPECT_TRUE(Read(text.c_str(), read.GetObject()));
    ASSERT_TRUE(read->style);
    const GUIStyle& style = *static_cast<GUIStyle*>(read->style->m_Ptr);
    EXPECT_EQ(StoredStyleDifference(style, *static_cast<GUIStyle*>(written->style->m_Ptr)), "");
    EXPECT_EQ(style.m_ClipOffset, Vector2f(0.0f, 0.0f));
    ASSERT_TRUE(read->unset);
    ASSERT_EQ(read->styles->GetLength(), 2);
    // Built after the read, because the read creates these objects. The order is part of the
    // check: style, unset, then the array elements by index. Styles that were null when written
    // are objects here and get their call too.
    const std::vector<System::Object*> expected = {read->style.GetObject(), read->unset.GetObject(),
                                                   read->styles->Data()[0].GetObject(),
                                                   read->styles->Data()[1].GetObject()};
    EXPECT_EQ(GetStyleAfterDeserializeCalls(), expected);
    EXPECT_EQ(Json(read.GetObject()), text);

    // Members the document lacks leave their fields alone and call nothing; a style member lacking
    // some of its own takes a new style's values for them.
    GetStyleAfterDeserializeCalls().clear();
    EXPECT_TRUE(Read(R"({"before":3})", read.GetObject()));
    EXPECT_TRUE(GetStyleAfterDeserializeCalls().empty());
    EXPECT_EQ(static_cast<GUIStyle*>(read->style->m_Ptr)->m_FontSize, 15);
    EXPECT_TRUE(Read(R"({"style":{"m_FontSize":9}})", read.GetObject()));
    EXPECT_EQ(GetStyleAfterDeserializeCalls().size(), 1u);
    EXPECT_EQ(static_cast<GUIStyle*>(read->style->m_Ptr)->m_FontSize, 9);
    // The font was 450 before this read. The member gave just m_FontSize, so the font went back to
    // a new style's 0.
    EXPECT_EQ(static_cast<GUIStyle*>(read->style->m_Ptr)->m_Font, 0);
}
