/*
 * Checks that a script holding many kinds of fields is written to an exact byte layout and read
 * back to the same values. MakeAllRows fills the script, and AllRowsFixture builds the expected
 * bytes by hand from the same values, in either byte order. The two must change together, field by
 * field, or the comparison fails. Both tests end by writing the script they have just read, which
 * also covers fields they do not check one by one. The shared callback log is cleared before each
 * step whose callbacks are counted.
 */
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestClasses.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestSupport.h"

#include <gtest/gtest.h>

using namespace SerializationTests;
namespace S = SerializationStandIn;
using brenic::Ref;

namespace
{
template <typename E>
ManagedArray<E> ArrayOf(std::initializer_list<E> values)
{
    // The array is allocated with sizeof(E) per element, so the loop below can store through
    // Data() by plain index. A nullptr in the list simply becomes a null element.
    ManagedArray<E> array = ManagedArray<E>::FromObject(reinterpret_cast<ScriptingObjectPtr>(
        ScriptingArrayNew(brenic::ClassOf<E>(), sizeof(E), static_cast<int32_t>(values.size()))));
    int32_t i = 0;
    for (const E& value : values)
        array->Data()[i++] = value;
    return array;
}

ManagedString Text(const char* text)
{
    return ManagedString::FromObject(reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(text)));
}

AnimationCurveFloat& CurveOf(Ref<S::AnimationCurve> curve)
{
    // m_Ptr is untyped, so the cast has to name the native type behind it. The result is a
    // reference to the curve the script object holds, not a copy; curve must not be null.
    return *static_cast<AnimationCurveFloat*>(curve->m_Ptr);
}

void SetCurve(Ref<S::AnimationCurve> curve, int keys)
{
    AnimationCurveFloat& value = CurveOf(curve);
    // Key i gets i and i + 1, so two keys are (0, 1) and (1, 2). Keys are added to what the curve
    // already has, so FixtureCurve matches only if the curve starts empty.
    for (int i = 0; i < keys; ++i)
        value.AddKey(Keyframe<float>(static_cast<float>(i), static_cast<float>(i + 1)));
    value.SetPreInfinity(kCurveLoop);
    value.SetPostInfinity(kCurvePingPong);
}

void FixtureCurve(ByteFixture& f, int keys)
{
    f.Int(keys);
    // Each key takes four floats. The last two are zero because SetCurve gives its keys only the
    // first two values.
    for (int i = 0; i < keys; ++i)
        f.Float(static_cast<float>(i)).Float(static_cast<float>(i + 1)).Float(0).Float(0);
    f.Align().Int(kCurveLoop).Int(kCurvePingPong).Int(4);
}

void FixtureGradient(ByteFixture& f, const Gradient& g)
{
    // Everything is taken from the gradient itself, so the caller only repeats the keys it changed
    // and the defaults follow the native class.
    for (const ColorRGBA& key : g.m_Keys)
        f.Float(key.r).Float(key.g).Float(key.b).Float(key.a);
    for (uint16_t time : g.m_ColorTimes)
        f.Value(time);
    for (uint16_t time : g.m_AlphaTimes)
        f.Value(time);
    f.Int(g.m_Mode).Byte(g.m_NumColorKeys).Byte(g.m_NumAlphaKeys).Align();
}

S::Matrix4x4 CountingMatrix()
{
    // Row r, column c holds r * 10 + c; stored column by column.
    S::Matrix4x4 m;
    // Treats the sixteen fields as one float array, which needs them to lie together in column
    // order. Row 1, column 0 goes to cells[1] (m10) as 10; row 0, column 1 goes to cells[4] (m01)
    // as 1.
    float* cells = &m.m00;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            cells[c * 4 + r] = static_cast<float>(r * 10 + c);
    return m;
}

void FixtureMatrix(ByteFixture& f)
{
    // The stream runs row by row, 0, 1, 2, 3, 10 and so on, while memory runs 0, 10, 20, 30, 1. A
    // writer that copied the memory straight through would fail the comparison.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            f.Float(static_cast<float>(r * 10 + c));
}

// Keeps the script together with the ID of the native asset it refers to. The asset is destroyed
// when the case goes out of scope, so a test must hold the case for as long as it needs the
// reference to resolve.
struct AllRowsCase
{
    Ref<AllRows> script;
    int32_t assetID;
    ~AllRowsCase() { Object::DestroyAndFree(Object::IDToPointer(assetID)); }
};

// Leaves pointList, node and nodeList null on purpose: the fixture expects an empty count for the
// two lists and a new instance for the node.
AllRowsCase MakeAllRows()
{
    Ref<AllRows> s = NewScript<AllRows>();
    s->i32 = -5;
    s->flag = true;
    s->single = 1.5f;
    // The literal is split before the c because a hex escape takes every hex digit that follows;
    // joined, \x80c would be read as one escape.
    s->text = Text("a\xf0\x9f\x98\x80" "c"); // a character beyond U+FFFF: a surrogate pair in the script
    s->v3 = {1, 2, 3};
    s->v2 = {4, 5};
    s->rotation = {0, 0, 0, 1};
    s->color = {0.25f, 0.5f, 0.75f, 1};
    s->bounds = {{1, 2, 3}, {4, 5, 6}};
    s->byteValue = 200;
    s->i16 = -2;
    s->i64 = -3;
    s->character = u'Z';
    s->v4 = {1, 2, 3, 4};
    s->rect = {1, 2, 3, 4};
    s->matrix = CountingMatrix();
    s->color32 = {1, 2, 3, 4};
    s->mask = {0x55};
    s->property = {99};
    s->curve = Ref<S::AnimationCurve>::FromObject(NewScriptInstance(brenic::ClassOf<S::AnimationCurve>()));
    SetCurve(s->curve, 2);
    s->gradient = Ref<S::Gradient>::FromObject(NewScriptInstance(brenic::ClassOf<S::Gradient>()));
    static_cast<Gradient*>(s->gradient->m_Ptr)->m_Keys[0] = ColorRGBA(0.5f, 0.25f, 0, 1);
    s->offset = Ref<S::RectOffset>::FromObject(NewScriptInstance(brenic::ClassOf<S::RectOffset>()));
    *static_cast<RectOffset*>(s->offset->m_Ptr) = RectOffset{1, 2, 3, 4};
    s->i8 = -1;
    s->u16 = 65535;
    s->u32 = 0xDEADBEEFu;
    s->u64 = 0x0102030405060708ull;
    s->real = 2.5;
    s->mood = ByteMood::Angry;
    s->ints = ArrayOf<int32_t>({1, 2, 3});
    s->flags = ArrayOf<bool>({true, false, true});
    s->shorts = ArrayOf<int16_t>({1, 2, 3});
    s->chars = ArrayOf<char16_t>({u'a', u'b'});
    s->reals = ArrayOf<double>({0.5});
    s->points = ArrayOf<S::Vector3>({{1, 2, 3}});
    s->matrices = ArrayOf<S::Matrix4x4>({CountingMatrix()});
    s->colors32 = ArrayOf<S::Color32>({{5, 6, 7, 8}});
    s->properties = ArrayOf<S::PropertyName>({{1}, {2}});
    s->texts = ArrayOf<ManagedString>({Text("a"), Text("bc")});
    Ref<S::AnimationCurve> element =
        Ref<S::AnimationCurve>::FromObject(NewScriptInstance(brenic::ClassOf<S::AnimationCurve>()));
    SetCurve(element, 1);
    s->curves = ArrayOf<Ref<S::AnimationCurve>>({element});
    // Capacity 8, three items.
    s->intList = NewScript<System::Collections::Generic::List<int32_t>>();
    // Adds 10 to 17, then removes index 3 five times, which leaves 10, 11 and 12. The backing
    // array stays longer than the count, so a writer that went by the array's length would be
    // caught.
    for (int32_t i = 0; i < 8; ++i)
        s->intList->Add(i + 10);
    for (int32_t i = 0; i < 5; ++i)
        s->intList->RemoveAt(3);
    s->textList = NewScript<System::Collections::Generic::List<ManagedString>>();
    s->textList->Add(Text("x"));
    Ref<Node> node = NewScript<Node>();
    node->value = 1;
    node->label = Text("n");
    s->nodes = ArrayOf<Ref<Node>>({node});
    s->pair = {3, 0.5f};
    s->pairs = ArrayOf<Pair>({{1, 1.0f}, {2, 2.0f}});
    s->outer.f = 1.0f;
    s->outer.inner.a = 2;
    // The buffer's first element is FixedElementField and the other three lie in more, so its
    // values in order are 9, 8, 7, 6.
    s->outer.inner.buffer.FixedElementField = 9;
    s->outer.inner.buffer.more[0] = 8;
    s->outer.inner.buffer.more[1] = 7;
    s->outer.inner.buffer.more[2] = 6;
    Object* asset = Object::CreateObjectOfType(SerializedTestAsset::GetClassTypeRecord(), 0, kMemBaseObject);
    s->asset = Ref<S::TestAsset>::FromObject(Scripting::GetOrCreateScriptingWrapper(asset));
    s->assets = ArrayOf<Ref<S::TestAsset>>({s->asset, nullptr});
    return {s, asset->GetInstanceID()};
}

// The streamed layout of MakeAllRows' script, built by hand.
dynamic_array<uint8_t> AllRowsFixture(bool swapped, int32_t assetID)
{
    // Fields follow the order in which AllRows is described to the runtime. The asset's ID is
    // passed in because it is known only once the asset exists.
    ByteFixture f(swapped);
    f.Int(-5).Byte(1).Align().Float(1.5f).String("a\xf0\x9f\x98\x80" "c");
    f.Float(1).Float(2).Float(3).Float(4).Float(5);
    f.Float(0).Float(0).Float(0).Float(1);
    f.Float(0.25f).Float(0.5f).Float(0.75f).Float(1);
    f.Float(1).Float(2).Float(3).Float(4).Float(5).Float(6);
    f.Byte(200).Align().Value<int16_t>(-2).Align().Value<int64_t>(-3).Value<uint16_t>(u'Z').Align();
    f.Float(1).Float(2).Float(3).Float(4).Float(1).Float(2).Float(3).Float(4);
    FixtureMatrix(f);
    const uint8_t color32[] = {1, 2, 3, 4};
    f.Raw(color32, 4).Int(0x55).Int(99);
    FixtureCurve(f, 2);
    Gradient gradient;
    gradient.m_Keys[0] = ColorRGBA(0.5f, 0.25f, 0, 1);
    FixtureGradient(f, gradient);
    f.Int(1).Int(2).Int(3).Int(4);
    f.Value<int8_t>(-1).Align().Value<uint16_t>(65535).Align().Value<uint32_t>(0xDEADBEEFu);
    // The last byte before the padding is the mood field: the enum is written in one byte, not
    // widened to an int.
    f.Value<uint64_t>(0x0102030405060708ull).Value<double>(2.5).Byte(200).Align();
    // Arrays of simple values are a count, the elements without gaps, then padding. The three
    // bools on the next line take three bytes before their Align.
    f.Int(3).Int(1).Int(2).Int(3).Align();
    f.Int(3).Byte(1).Byte(0).Byte(1).Align();
    f.Int(3).Value<int16_t>(1).Value<int16_t>(2).Value<int16_t>(3).Align();
    f.Int(2).Value<uint16_t>(u'a').Value<uint16_t>(u'b').Align();
    f.Int(1).Value<double>(0.5).Align();
    f.Int(1).Float(1).Float(2).Float(3).Align();
    f.Int(1);
    FixtureMatrix(f);
    f.Align();
    const uint8_t colors32[] = {5, 6, 7, 8};
    f.Int(1).Raw(colors32, 4).Align();
    f.Int(2).Int(1).Int(2).Align();
    f.Int(2).String("a").String("bc").Align();
    f.Int(1);
    FixtureCurve(f, 1);
    f.Align();
    f.Int(3).Int(10).Int(11).Int(12).Align();
    // pointList is null in the script and is written just like an empty list.
    f.Int(0).Align();
    f.Int(1).String("x").Align();
    // node: null, written as a new instance (value 7, no label).
    f.Int(7).String("");
    // The nodes array: one element with value 1 and label "n". Arrays and lists of nested types
    // get no Align after their elements, as with nodeList and pairs below.
    f.Int(1).Int(1).String("n");
    f.Int(0);
    f.Int(3).Float(0.5f);
    f.Int(2).Int(1).Float(1).Int(2).Float(2);
    f.Float(1).Int(2).Int(4).Int(9).Int(8).Int(7).Int(6).Align();
    f.Reference(assetID);
    f.Int(2).Reference(assetID).Reference(0).Align();
    return f.Bytes();
}
} // namespace

TEST(ScriptFieldRoundTrip, EveryRowWritesTheHandMadeLayoutAndReadsBackByteIdentically)
{
    AllRowsCase c = MakeAllRows();
    // Cleared after the script is built, so that the counts below belong to the write alone.
    GetCallbackLog() = CallbackLog();
    const dynamic_array<uint8_t> written = WriteScript(c.script.GetObject());
    const dynamic_array<uint8_t> fixture = AllRowsFixture(false, c.assetID);
    EXPECT_EQ(HexOf(written), HexOf(fixture));
    // The script, the null node made for the write, and the array's node.
    EXPECT_EQ(GetCallbackLog().before, 3);
    EXPECT_EQ(GetCallbackLog().after, 0);
    EXPECT_TRUE(c.script->node) << "a null nested-class field receives a new instance";
    EXPECT_FALSE(c.script->nodeList) << "a null list stays null in a write";

    GetCallbackLog() = CallbackLog();
    Ref<AllRows> fresh = NewScript<AllRows>();
    EXPECT_FALSE(ReadScript(fixture, fresh.GetObject()));
    EXPECT_EQ(GetCallbackLog().after, 3);
    EXPECT_EQ(GetCallbackLog().before, 0);
    EXPECT_EQ(fresh->i32, -5);
    EXPECT_EQ(fresh->u64, 0x0102030405060708ull);
    // Both cells are checked because a transposed read would swap the 1 and the 10.
    EXPECT_EQ(fresh->matrix.m01, 1.0f);
    EXPECT_EQ(fresh->matrix.m10, 10.0f);
    EXPECT_EQ(fresh->intList->get_Count(), 3);
    // The list that was read has a backing array of exactly its three items, unlike the one it was
    // written from.
    EXPECT_EQ(fresh->intList->_items->GetLength(), 3);
    EXPECT_EQ(fresh->asset.GetObject(), c.script->asset.GetObject());
    ASSERT_TRUE(fresh->curve);
    EXPECT_EQ(CurveOf(fresh->curve).GetKeyCount(), 2);
    EXPECT_EQ(fresh->outer.inner.buffer.more[2], 6);
    EXPECT_EQ(HexOf(WriteScript(fresh.GetObject())), HexOf(fixture));
}

TEST(ScriptFieldRoundTrip, TheOtherByteOrderReadsToTheSameValues)
{
    AllRowsCase c = MakeAllRows();
    const dynamic_array<uint8_t> native = AllRowsFixture(false, c.assetID);
    const dynamic_array<uint8_t> swapped = AllRowsFixture(true, c.assetID);
    // If the two fixtures were equal, the swapped read below would prove nothing about byte order.
    ASSERT_NE(HexOf(native), HexOf(swapped));
    Ref<AllRows> fresh = NewScript<AllRows>();
    EXPECT_FALSE(ReadScript(swapped, fresh.GetObject(), true));
    // Swapping the four bytes as one integer would leave 1 here.
    EXPECT_EQ(fresh->color32.a, 4) << "colour bytes keep their order";
    EXPECT_EQ(HexOf(WriteScript(fresh.GetObject())), HexOf(native));
}
