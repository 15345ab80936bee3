/*
 * Writes script objects to JSON and compares the text, either whole or by searching for a
 * fragment. Whole comparisons also fix the order of the members. The tests then look at the object
 * again, because writing can change it: null nested class fields and elements are filled with new
 * instances, while other null fields stay null.
 */
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptSerialization/Json/ScriptFields/JsonScriptFields.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestClasses.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestSupport.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <gtest/gtest.h>

#include <string>

using namespace SerializationTests;
namespace S = SerializationStandIn;
using brenic::Ref;

namespace
{
class JsonScriptFieldWrite : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        SetUpScriptSerializationEnvironment();
        BuildJsonCommandTables();
    }

    // Returns the text as a std::string so that tests can compare it or search it. The options go
    // straight to the writer, and the default 0 leaves callbacks on.
    static std::string Json(ScriptingObjectPtr instance, uint32_t options = 0)
    {
        core::string text;
        WriteScriptObjectToJson(instance, ScriptingObjectGetClass(instance), nullptr, text, options);
        return text.c_str();
    }
};

} // namespace

TEST_F(JsonScriptFieldWrite, ValuesAndArraysBecomeMembersNamedAfterTheirFields)
{
    Ref<TwoBools> bools = NewScript<TwoBools>();
    bools->first = true;
    EXPECT_EQ(Json(bools.GetObject()), R"({"first":true,"second":false})");

    Ref<Arrays> arrays = NewScript<Arrays>();
    arrays->chars = NewTestArray<char16_t>(2);
    // char16_t elements are written as numbers, not as text, so 'a' and 'b' appear as 97 and 98.
    arrays->chars->Data()[0] = u'a';
    arrays->chars->Data()[1] = u'b';
    // Null arrays and lists give [] and stay null.
    EXPECT_EQ(Json(arrays.GetObject()), R"({"ints":[],"intList":[],"shorts":[],"chars":[97,98]})");
    EXPECT_FALSE(arrays->ints);
    EXPECT_FALSE(arrays->intList);

    Ref<Buffered> buffered = NewScript<Buffered>();
    buffered->inner.buffer.FixedElementField = 3;
    // The fixed buffer becomes an array of its four elements, with FixedElementField first.
    EXPECT_EQ(Json(buffered.GetObject()), R"({"inner":{"a":0,"buffer":[3,0,0,0]},"after":0})");
}

TEST_F(JsonScriptFieldWrite, NullValuesAreWrittenAsDefaultsAndOnlyNestedClassesAreStored)
{
    Ref<Scalars> scalars = NewScript<Scalars>();
    const std::string text = Json(scalars.GetObject());
    EXPECT_NE(text.find(R"("text":"")"), std::string::npos) << text;

    // Both fields start null and appear in the text as objects. The curve is written from defaults
    // and not stored, whereas the node is created with its constructor's value 7 and kept in the
    // field.
    Ref<Wrapped> wrapped = NewScript<Wrapped>();
    GetCallbackLog() = CallbackLog();
    const std::string json = Json(wrapped.GetObject());
    EXPECT_NE(json.find(R"("curve":{)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("node":{"value":7,"label":""})"), std::string::npos) << json;
    EXPECT_FALSE(wrapped->curve);
    ASSERT_TRUE(wrapped->node);
    // The node created during the write gets its before callback as well.
    EXPECT_EQ(GetCallbackLog().before, 1);

    // By now the node exists, so the zero counts come from the skip flag and not from a missing
    // object.
    GetCallbackLog() = CallbackLog();
    Json(wrapped.GetObject(), kSkipSerializationCallbacks);
    EXPECT_EQ(GetCallbackLog().before, 0);
    EXPECT_EQ(GetCallbackLog().after, 0);
}

// A null reference, as a field or as an array element, is written as an object with both IDs 0.
// Null strings in an array become "".
TEST_F(JsonScriptFieldWrite, ReferencesAndNestedArraysAreObjects)
{
    Ref<References> refs = NewScript<References>();
    refs->assets = NewTestArray<Ref<S::TestAsset>>(1);
    EXPECT_EQ(Json(refs.GetObject()),
              R"({"asset":{"m_FileID":0,"m_PathID":0},"assets":[{"m_FileID":0,"m_PathID":0}]})");

    Ref<AllRows> rows = NewScript<AllRows>();
    // Both elements start null, so the two nodes in the text are instances made during the write.
    rows->nodes = NewTestArray<Ref<Node>>(2);
    rows->texts = NewTestArray<ManagedString>(1);
    const std::string text = Json(rows.GetObject());
    EXPECT_NE(text.find(R"("nodes":[{"value":7,"label":""},{"value":7,"label":""}])"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("texts":[""])"), std::string::npos) << text;
    EXPECT_TRUE(rows->nodes->Data()[1]) << "a null element is replaced by a new instance";
}
