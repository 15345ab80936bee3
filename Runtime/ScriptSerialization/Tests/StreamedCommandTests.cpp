/*
 * Runs managed script objects through the streamed writer and reader and compares the results with
 * streams built by hand. A write case fills an object's fields, calls WriteScript and compares hex
 * text; a read case builds a ByteFixture, calls ReadScript, which returns true when the reader
 * failed, and then checks the fields. The callback log and the installed ObjectPersistence outlast
 * a single read or write, so the cases that change them reset the one and put back the other.
 */
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/SceneGraph/Objects/ObjectPersistence.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestClasses.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestSupport.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <gtest/gtest.h>

using namespace SerializationTests;
namespace S = SerializationStandIn;
using brenic::Ref;

namespace
{
std::string Hex(const ByteFixture& fixture)
{
    // As text, a mismatch makes the test print both streams in readable form.
    return HexOf(fixture.Bytes());
}


std::string Utf8(ManagedString text)
{
    // The std::string is built before the converted string goes out of scope, so the pointer from
    // c_str() does not outlive its text.
    return ScriptingStringToCpp(text.Get()).c_str();
}

// An engine object with its managed wrapper, destroyed with the case.
template <typename Engine, typename Managed>
struct Asset
{
    Asset()
    {
        object = Object::CreateObjectOfType(Engine::GetClassTypeRecord(), 0, kMemBaseObject);
        // Kept beside the object so that a case can still store the ID after Destroy, as a
        // reference to something that no longer exists.
        id = object->GetInstanceID();
        wrapper = Ref<Managed>::FromObject(Scripting::GetOrCreateScriptingWrapper(object));
    }
    ~Asset() { Destroy(); }
    void Destroy()
    {
        // A case may call Destroy itself and the destructor calls it again; the null set below
        // makes the second call do nothing.
        if (object != nullptr)
            Object::DestroyAndFree(object);
        object = nullptr;
    }
    Object* object;
    int32_t id;
    // Destroy leaves this set, so a managed field can go on holding the wrapper of an object that
    // is gone.
    Ref<Managed> wrapper;
};
typedef Asset<SerializedTestAsset, S::TestAsset> TestAssetObject;
typedef Asset<SerializedOtherAsset, S::OtherAsset> OtherAssetObject;
} // namespace

TEST(StreamedWrite, OneAndTwoByteValuesArePaddedAndArrayElementsPacked)
{
    Ref<TwoBools> bools = NewScript<TwoBools>();
    bools->first = true;
    bools->second = true;
    EXPECT_EQ(HexOf(WriteScript(bools.GetObject())), Hex(ByteFixture().Byte(1).Align().Byte(1).Align()));

    // The two null fields take 8 bytes. The shorts take 4 + 3 * 2 = 10, which ends at byte 18 and
    // is padded to 20; the characters take 4 + 2 * 2 = 8 and end at 28, so they need no padding.
    Ref<Arrays> arrays = NewScript<Arrays>();
    arrays->shorts = NewTestArray<int16_t>(3);
    arrays->chars = NewTestArray<char16_t>(2);
    arrays->chars->Data()[0] = u'a';
    arrays->chars->Data()[1] = u'b';
    // Null array and null list: the count 0 only, and the fields stay null.
    EXPECT_EQ(HexOf(WriteScript(arrays.GetObject())),
              Hex(ByteFixture().Int(0).Int(0).Int(3).Value<int16_t>(0).Value<int16_t>(0).Value<int16_t>(0).Align()
                      .Int(2).Value<uint16_t>('a').Value<uint16_t>('b')));
    EXPECT_FALSE(arrays->ints);
    EXPECT_FALSE(arrays->intList);
}

TEST(StreamedWrite, NullValuesAreWrittenAsDefaultsAndOnlyNestedClassesAreStored)
{
    Ref<Scalars> scalars = NewScript<Scalars>();
    // The second Int(0) covers the four colour bytes, and the last one is the length of the null
    // string.
    EXPECT_EQ(HexOf(WriteScript(scalars.GetObject())), Hex(ByteFixture().Int(0).Int(0).Value<int64_t>(0).Int(0)));
    EXPECT_FALSE(scalars->text);

    Ref<Wrapped> wrapped = NewScript<Wrapped>();
    // A default curve: no keys, clamped both ways, rotation order 4; a new node with its constructor's value.
    EXPECT_EQ(HexOf(WriteScript(wrapped.GetObject())),
              Hex(ByteFixture().Int(0).Int(kCurveClamp).Int(kCurveClamp).Int(4).Int(7).Int(0)));
    EXPECT_FALSE(wrapped->curve);
    // The write itself put this node into the object. The curve above was written from defaults
    // without being stored.
    ASSERT_TRUE(wrapped->node);
    EXPECT_EQ(wrapped->node->value, 7);
}

TEST(StreamedWrite, ReferencesWriteTheInstanceIDOrZero)
{
    TestAssetObject live;
    TestAssetObject gone;
    Ref<References> refs = NewScript<References>();
    refs->asset = live.wrapper;
    refs->assets = NewTestArray<Ref<S::TestAsset>>(3);
    refs->assets->Data()[0] = gone.wrapper;
    refs->assets->Data()[1] = live.wrapper;
    // Destroyed only after its wrapper went into the array, so the writer meets a managed object
    // whose native object is gone. Element 2 was never set. Both are written as ID 0, while
    // element 1 keeps its place between them.
    gone.Destroy();
    EXPECT_EQ(HexOf(WriteScript(refs.GetObject())),
              Hex(ByteFixture().Reference(live.id).Int(3).Reference(0).Reference(live.id).Reference(0)));
}

TEST(StreamedWrite, AFixedBufferWritesItsCountAndElementsWithoutTrailingBytes)
{
    Ref<Buffered> buffered = NewScript<Buffered>();
    buffered->inner.a = 1;
    // The first element is a field of its own and the other three follow it, so this is one buffer
    // of four: the stream holds a = 1, the count 4, the elements 2, 3, 4, 5 and then after = 6.
    buffered->inner.buffer = {2, {3, 4, 5}};
    buffered->after = 6;
    EXPECT_EQ(HexOf(WriteScript(buffered.GetObject())),
              Hex(ByteFixture().Int(1).Int(4).Int(2).Int(3).Int(4).Int(5).Int(6)));
}

TEST(StreamedCallbacks, OptionSkipsTheCallbacksOfBothDirections)
{
    struct Case
    {
        uint32_t options;
        int before;
        int after;
    };
    // Without the option a write runs one callback before it and a read runs one after it; with
    // the option neither runs.
    const Case cases[] = {{0, 1, 1}, {kSkipSerializationCallbacks, 0, 0}};
    for (const Case& c : cases)
    {
        Ref<Wrapped> wrapped = NewScript<Wrapped>();
        GetCallbackLog() = CallbackLog();
        const dynamic_array<uint8_t> bytes = WriteScript(wrapped.GetObject(), c.options);
        EXPECT_EQ(GetCallbackLog().before, c.before) << c.options;
        EXPECT_EQ(GetCallbackLog().after, 0) << c.options;
        // Cleared between the two directions, so that the counts below belong to the read alone.
        GetCallbackLog() = CallbackLog();
        ReadScript(bytes, wrapped.GetObject(), false, c.options);
        EXPECT_EQ(GetCallbackLog().before, 0) << c.options;
        EXPECT_EQ(GetCallbackLog().after, c.after) << c.options;
        // After the node's fields were read.
        if (c.after != 0)
        {
            EXPECT_EQ(GetCallbackLog().lastValueAtAfter, 7);
        }
    }
}

TEST(StreamedRead, ValuesArePaddedAsWrittenInEitherByteOrder)
{
    // The flag goes both to the fixture, which lays the values out, and to the reader, so the same
    // expected values hold in both passes.
    for (bool swapped : {false, true})
    {
        // Two booleans at bytes 0 and 4; the bytes between are skipped whatever they hold.
        ByteFixture bools(swapped);
        const uint8_t data[] = {1, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF};
        bools.Raw(data, sizeof data);
        Ref<TwoBools> two = NewScript<TwoBools>();
        EXPECT_FALSE(ReadScript(bools.Bytes(), two.GetObject(), swapped));
        EXPECT_TRUE(two->first);
        EXPECT_FALSE(two->second);

        // Three shorts (4 + 6 bytes and 2 of padding), then three characters (4 + 6 + 2).
        ByteFixture arrays(swapped);
        // The two leading zero counts belong to ints and intList, which come before the shorts in
        // the stream.
        arrays.Int(0).Int(0).Int(3).Value<int16_t>(1).Value<int16_t>(-2).Value<int16_t>(3).Align();
        arrays.Int(3).Value<uint16_t>('x').Value<uint16_t>('y').Value<uint16_t>('z').Align();
        Ref<Arrays> a = NewScript<Arrays>();
        EXPECT_FALSE(ReadScript(arrays.Bytes(), a.GetObject(), swapped));
        ASSERT_TRUE(a->shorts);
        EXPECT_EQ(a->shorts->GetLength(), 3);
        // -2 is 0xFFFE; with its two bytes left in the wrong order it would read as 0xFEFF, which
        // is -257.
        EXPECT_EQ(a->shorts->Data()[1], -2);
        ASSERT_TRUE(a->chars);
        EXPECT_EQ(a->chars->Data()[2], u'z');
        // Empty arrays and lists are made and stored.
        ASSERT_TRUE(a->ints);
        EXPECT_EQ(a->ints->GetLength(), 0);
        ASSERT_TRUE(a->intList);
        EXPECT_EQ(a->intList->get_Count(), 0);
    }
}

TEST(StreamedRead, OtherByteOrderReversesEveryValueButColourBytes)
{
    ByteFixture big;
    // Laid out by hand with the most significant byte first: i32, the four colour bytes, i64, the
    // string length 3, and the text with one byte of padding.
    const uint8_t data[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 'a', 'b', 'c', 0};
    big.Raw(data, sizeof data);
    Ref<Scalars> scalars = NewScript<Scalars>();
    EXPECT_FALSE(ReadScript(big.Bytes(), scalars.GetObject(), true));
    EXPECT_EQ(scalars->i32, 1);
    EXPECT_EQ(scalars->color32.r, 0);
    // The bytes 0, 0, 0, 1 keep their order, so the 1 lands in the last channel. Reversed as one
    // 32-bit value they would put it in r.
    EXPECT_EQ(scalars->color32.a, 1);
    // All eight bytes are reversed as one unit; reversing each half by itself would give 2 << 32.
    EXPECT_EQ(scalars->i64, 2);
    EXPECT_EQ(Utf8(scalars->text), "abc");
}

TEST(StreamedRead, AnArrayOfTheRightLengthIsReusedAndAnotherLengthGetsANewArray)
{
    for (int32_t count : {5, 4})
    {
        Ref<Arrays> a = NewScript<Arrays>();
        ManagedArray<int32_t> existing = NewTestArray<int32_t>(5);
        // The field starts with five elements, so the stored count 5 matches it and 4 does not.
        a->ints = existing;
        ByteFixture f;
        f.Int(count);
        for (int32_t i = 0; i < count; ++i)
            f.Int(i * 3);
        // Counts of zero for the three fields after ints, so that the stream is complete and the
        // reader does not fail.
        f.Int(0).Int(0).Int(0);
        EXPECT_FALSE(ReadScript(f.Bytes(), a.GetObject()));
        // Compares the array objects themselves, not their contents: they must be the same for 5
        // and different for 4.
        EXPECT_EQ(a->ints.GetObject() == existing.GetObject(), count == 5) << count;
        EXPECT_EQ(a->ints->GetLength(), count);
        EXPECT_EQ(a->ints->Data()[count - 1], (count - 1) * 3);
    }
}

TEST(StreamedRead, WrappedValuesKeepTheirObjectOrGetANewOne)
{
    ByteFixture f;
    // A curve of one key, whose second float is the value 2, then both loop modes, 4, and the
    // node's value 11.
    f.Int(1).Float(0.5f).Float(2).Float(0).Float(0).Int(kCurveLoop).Int(kCurveLoop).Int(4).Int(11).Int(0);
    Ref<Wrapped> fresh = NewScript<Wrapped>();
    EXPECT_FALSE(ReadScript(f.Bytes(), fresh.GetObject()));
    ASSERT_TRUE(fresh->curve);
    const AnimationCurveFloat& curve = *static_cast<AnimationCurveFloat*>(fresh->curve->m_Ptr);
    ASSERT_EQ(curve.GetKeyCount(), 1);
    EXPECT_EQ(curve.GetKey(0).value, 2.0f);
    EXPECT_EQ(curve.GetPreInfinity(), kCurveLoop);
    EXPECT_EQ(fresh->node->value, 11);

    // Held across the second read to show that it fills the objects already in the fields. Other
    // holders of the same curve or node then see the new values.
    Ref<S::AnimationCurve> kept = fresh->curve;
    Ref<Node> keptNode = fresh->node;
    EXPECT_FALSE(ReadScript(f.Bytes(), fresh.GetObject()));
    EXPECT_EQ(fresh->curve.GetObject(), kept.GetObject());
    EXPECT_EQ(fresh->node.GetObject(), keptNode.GetObject());
}

TEST(StreamedRead, AStringEndsAtItsFirstZeroByte)
{
    ByteFixture f;
    const char text[] = {'a', 'b', 0, 'c'};
    // The stored length is 4 and counts the zero and the 'c' after it, yet the resulting text has
    // two characters.
    f.Int(0).Int(0).Value<int64_t>(0).Int(4).Raw(text, 4);
    Ref<Scalars> scalars = NewScript<Scalars>();
    EXPECT_FALSE(ReadScript(f.Bytes(), scalars.GetObject()));
    EXPECT_EQ(Utf8(scalars->text), "ab");
}

TEST(StreamedRead, AFixedBufferTakesWhatFitsAndTheStreamPassesEveryElement)
{
    struct Case
    {
        int32_t count;
        int32_t expected[4];
    };
    // With 6 stored elements, 10 to 13 fill the four places and 14 and 15 are passed over. With 2,
    // the last two places keep -3 and -4, and with 0 nothing changes.
    const Case cases[] = {{6, {10, 11, 12, 13}}, {2, {10, 11, -3, -4}}, {0, {-1, -2, -3, -4}}};
    for (const Case& c : cases)
    {
        Ref<Buffered> buffered = NewScript<Buffered>();
        // Negative starting values cannot be mistaken for stored ones, so they show which places
        // the read left alone.
        buffered->inner.buffer = {-1, {-2, -3, -4}};
        ByteFixture f;
        f.Int(1).Int(c.count);
        for (int32_t i = 0; i < c.count; ++i)
            f.Int(10 + i);
        // Belongs to the field after the buffer. It arrives there only if the reader moved past
        // the whole stored count, including elements that did not fit.
        f.Int(99);
        EXPECT_FALSE(ReadScript(f.Bytes(), buffered.GetObject()));
        EXPECT_EQ(buffered->inner.buffer.FixedElementField, c.expected[0]) << c.count;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(buffered->inner.buffer.more[i], c.expected[i + 1]) << c.count;
        EXPECT_EQ(buffered->after, 99) << c.count;
    }
}

TEST(StreamedRead, ReferencesResolveOnlyToLiveObjectsOfTheFieldsClass)
{
    TestAssetObject asset;
    OtherAssetObject other;
    TestAssetObject gone;
    // Copied before the object goes, to give the stream an ID that once was valid.
    const int32_t goneID = gone.id;
    gone.Destroy();
    // The load option must not change how the IDs of finished, missing or wrongly typed objects
    // resolve.
    for (uint32_t options : {0u, uint32_t(kReadInLoadModeOne)})
    {
        ByteFixture f;
        f.Reference(asset.id).Int(4).Reference(other.id).Reference(0).Reference(goneID).Reference(asset.id);
        Ref<References> refs = NewScript<References>();
        EXPECT_FALSE(ReadScript(f.Bytes(), refs.GetObject(), false, options));
        // The field gets the wrapper the object already has, not a second one for the same object.
        EXPECT_EQ(refs->asset.GetObject(), asset.wrapper.GetObject());
        ASSERT_TRUE(refs->assets);
        const Ref<S::TestAsset>* items = refs->assets->Data();
        EXPECT_FALSE(items[0]) << "another class gives null";
        EXPECT_FALSE(items[1]) << "ID 0";
        EXPECT_FALSE(items[2]) << "no such object";
        EXPECT_EQ(items[3].GetObject(), asset.wrapper.GetObject());
    }
}

namespace
{
// A load in progress: one object that the file holds later than the one being read, made (not read) only
// when a reference asks for it, as the persistent manager produces the targets of a file's references.
class LaterInTheLoad final : public ObjectPersistence
{
public:
    // Constructing the object installs it, and the one it replaces is kept for the destructor.
    explicit LaterInTheLoad(int32_t id) : laterID(id) { previous = SetObjectPersistence(this); }
    ~LaterInTheLoad()
    {
        // Done ahead of the early return, so the earlier persistence comes back even when nothing
        // was produced.
        SetObjectPersistence(previous);
        if (produced == nullptr)
            return;
        // Handed over at the end of the load, then gone with the case.
        Object::RegisterInstanceID(produced);
        Object::DestroyAndFree(produced);
    }
    void ForgetObject(int32_t, ReleaseMode) override {}
    Object* LoadPersistentObject(int32_t) override { return nullptr; }
    // Not read yet: nothing finished to find.
    Object* LoadObjectThreadSafe(int32_t) override { return nullptr; }
    Object* ProduceReferencedObject(int32_t id) override
    {
        if (id != laterID)
            return nullptr;
        // Made on the first request and returned for each later one, so that several references to
        // the ID share one object.
        if (produced == nullptr)
            produced = Object::CreateObjectOfType(SerializedTestAsset::GetClassTypeRecord(), id, kMemBaseObject,
                                                  kCreateObjectFromNonMainThread);
        return produced;
    }
    bool IsObjectAvailable(int32_t id) override { return id == laterID; }

    const int32_t laterID;
    // Stays null until a reference asks for laterID, which lets the case check that nothing was
    // made.
    Object* produced = nullptr;
    ObjectPersistence* previous = nullptr;
};
} // namespace

// A field read from a file may name an object that the same load reads only later: it gets that object,
// the same one for every reference to it, and outside a file read nothing is produced.
TEST(StreamedRead, AReferenceToAnObjectLaterInTheLoadGetsThatObject)
{
    const int32_t laterID = 1000002;
    for (uint32_t options : {0u, uint32_t(kReadInLoadModeOne)})
    {
        // A new one for each pass, so produced starts out null; its destructor also runs when the
        // pass ends through continue.
        LaterInTheLoad load(laterID);
        ByteFixture f;
        f.Reference(laterID).Int(2).Reference(laterID).Reference(laterID);
        Ref<References> refs = NewScript<References>();
        EXPECT_FALSE(ReadScript(f.Bytes(), refs.GetObject(), false, options));
        ASSERT_TRUE(refs->assets);
        const Ref<S::TestAsset>* items = refs->assets->Data();
        // Without the load option the reader must leave the reference null and never call
        // ProduceReferencedObject for this ID.
        if (options == 0)
        {
            EXPECT_FALSE(refs->asset);
            EXPECT_EQ(load.produced, nullptr);
            continue;
        }
        ASSERT_NE(load.produced, nullptr);
        ASSERT_TRUE(refs->asset);
        // The wrapper in the field must be tied to the very object that was produced, not to
        // another one with the same ID.
        EXPECT_EQ(Scripting::GetCachedNativePointer(refs->asset.GetObject()), load.produced);
        // The three references share one wrapper as well as one native object.
        EXPECT_EQ(items[0].GetObject(), refs->asset.GetObject());
        EXPECT_EQ(items[1].GetObject(), refs->asset.GetObject());
    }
}

TEST(StreamedRead, ANullNestedFieldGetsANewInstanceEvenWhenItsConstructorThrows)
{
    LogCapture log;
    // Switched on before the read, because the read is what creates the missing node.
    GetCallbackLog().nodeConstructorThrows = true;
    Ref<Wrapped> wrapped = NewScript<Wrapped>();
    ByteFixture f;
    f.Int(0).Align().Int(kCurveClamp).Int(kCurveClamp).Int(4).Int(5).Int(0);
    ReadScript(f.Bytes(), wrapped.GetObject());
    // Reset before the first ASSERT, which could leave the case early and let the constructor go
    // on throwing in later cases.
    GetCallbackLog() = CallbackLog();
    ASSERT_TRUE(wrapped->node);
    // The instance is kept although its constructor threw, and its fields are then read from the
    // stream as usual.
    EXPECT_EQ(wrapped->node->value, 5);
    // The stand-in engine API has no stack-trace helpers: the report carries no text, only its type.
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].logType, kLogTypeException);
}

// Counts from damaged data never size anything beyond the bytes left: the reader fails, reads zeros from
// there on and makes no array.
TEST(StreamedRead, CutShortAndGarbledDataGiveZerosAndTheFailedState)
{
    LogCapture log;
    for (bool swapped : {false, true})
    {
        // After the count 12 bytes are left. Even 5 ints need 20, so each of these counts is too
        // large or negative, and 0x7FFFFFFF * 4 would also overflow 32 bits.
        for (int32_t count : {0x7FFFFFFF, -1, 1000, 5})
        {
            ByteFixture f(swapped);
            f.Int(count).Int(1).Int(2).Int(3);
            Ref<Arrays> a = NewScript<Arrays>();
            EXPECT_TRUE(ReadScript(f.Bytes(), a.GetObject(), swapped)) << count;
            EXPECT_FALSE(a->ints) << count;
            // Later fields read zeros: empty arrays.
            ASSERT_TRUE(a->shorts) << count;
            EXPECT_EQ(a->shorts->GetLength(), 0) << count;
        }
        // Cut inside the second field: the rest reads as zeros.
        ByteFixture cut(swapped);
        // i32 is complete, but only two of the four colour bytes follow.
        cut.Int(7).Value<int16_t>(1);
        Ref<Scalars> scalars = NewScript<Scalars>();
        // A value other than zero shows that the failed reader writes zero into the field and does
        // not just skip it.
        scalars->i64 = 5;
        EXPECT_TRUE(ReadScript(cut.Bytes(), scalars.GetObject(), swapped));
        EXPECT_EQ(scalars->i32, 7);
        EXPECT_EQ(scalars->i64, 0);
        EXPECT_EQ(Utf8(scalars->text), "");
    }
}
