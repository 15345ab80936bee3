/*
 * Checks two things: the type tree made from a script instance, compared as indented text, and the
 * reading of bytes through a stored tree whose layout differs from the script class. For the
 * reads, small native structs stand for the older layout. Store runs such a struct's Transfer
 * method through both the tree builder and the streamed writer, so that tree and bytes agree, and
 * ReadByTree feeds the pair to a script instance. Fields are often given values before the read,
 * which shows afterwards whether they were converted, kept or replaced. The callback logs are
 * shared state, so a test that checks one resets it before its read.
 */
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/SceneGraph/Objects/PPtr.h"
#include "Runtime/ScriptSerialization/Running/TransferScriptObject.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestClasses.h"
#include "Runtime/ScriptSerialization/Tests/ScriptSerializationTestSupport.h"
#include "Runtime/ScriptSerialization/TypeTree/ScriptTypeTreeNames.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using namespace SerializationTests;
namespace S = SerializationStandIn;
using brenic::Ref;

namespace
{
// Returns by value on purpose: the converted string is a temporary, and its characters are copied
// into the std::string before the temporary dies at the end of the return statement.
std::string Utf8(ScriptingStringPtr text)
{
    return ScriptingStringToCpp(text).c_str();
}

// One line per node: name:type size flags, the version when not 1, [] on arrays; children indented.
void Dump(const TypeTreeIterator& node, int depth, std::ostringstream& out)
{
    const TypeTreeNode& n = node.GetNode();
    // The stream goes back to decimal right after the flags. Without that, the version and the
    // sizes of all later nodes would print in hexadecimal, since the same stream is handed down
    // the recursion.
    out << std::string(depth * 2, ' ') << node.Name() << ":" << node.Type() << " " << n.m_ByteSize << " 0x"
        << std::hex << n.m_MetaFlag << std::dec;
    if (n.m_Version != 1)
        out << " v" << n.m_Version;
    if (n.m_IsArray)
        out << " []";
    out << "\n";
    // A parent's line is finished before its children are visited, so the text lists nodes depth
    // first in tree order. Siblings that change places therefore change the text, and the
    // comparisons catch it.
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        Dump(child, depth + 1, out);
}

std::string DumpTree(const TypeTree& tree)
{
    std::ostringstream out;
    Dump(tree.Root(), 0, out);
    return out.str();
}

// The nodes of one field of the root.
std::string DumpField(const TypeTree& tree, const char* name)
{
    // Looks at direct children of the root alone, so a nested member of the same name is not
    // found. The field is dumped at depth 0, which is why the expected strings start without
    // indentation although the field sits one level down in the tree.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
    {
        if (std::string(child.Name()) == name)
        {
            std::ostringstream out;
            Dump(child, 0, out);
            return out.str();
        }
    }
    // Returned rather than asserted, so that a comparison with the expected nodes fails and shows
    // which field was not found.
    return "missing " + std::string(name);
}
} // namespace

// Compares whole trees, root included, so an extra or missing field fails as well as a wrong one.
// Sizes add up through the parents: TwoBools is 1 + 1 = 2 and a reference is 4 + 8 = 12. A node
// that holds an array somewhere below it has size -1, as Buffered does through inner and buffer.
TEST(ScriptTypeTree, SmallClassesGiveTheNodesOfTheStreamedLayout)
{
    struct Case
    {
        ScriptingClassPtr klass;
        const char* expected;
    };
    const Case cases[] = {
        {brenic::ClassOf<TwoBools>(), "Base:TwoBools 2 0x8000\n"
                                      "  first:UInt8 1 0x4100\n"
                                      "  second:UInt8 1 0x4100\n"},
        // Arrays and lists alike; short elements pad the whole field; characters carry their mark down.
        {brenic::ClassOf<Arrays>(), "Base:Arrays -1 0x8000\n"
                                    "  ints:vector -1 0x8000\n"
                                    "    Array:Array -1 0x4000 []\n"
                                    "      size:int 4 0x0\n"
                                    "      data:int 4 0x0\n"
                                    "  intList:vector -1 0x8000\n"
                                    "    Array:Array -1 0x4000 []\n"
                                    "      size:int 4 0x0\n"
                                    "      data:int 4 0x0\n"
                                    "  shorts:vector -1 0xc000\n"
                                    "    Array:Array -1 0x4000 []\n"
                                    "      size:int 4 0x0\n"
                                    "      data:SInt16 2 0x0\n"
                                    "  chars:vector -1 0x200c000\n"
                                    "    Array:Array -1 0x2004000 []\n"
                                    "      size:int 4 0x2000000\n"
                                    "      data:UInt16 2 0x2000000\n"},
        {brenic::ClassOf<References>(), "Base:References -1 0x0\n"
                                        "  asset:PPtr<$SerializedTestAsset> 12 0x0\n"
                                        "    m_FileID:int 4 0x1\n"
                                        "    m_PathID:SInt64 8 0x1\n"
                                        "  assets:vector -1 0x0\n"
                                        "    Array:Array -1 0x0 []\n"
                                        "      size:int 4 0x0\n"
                                        "      data:PPtr<$SerializedTestAsset> 12 0x0\n"
                                        "        m_FileID:int 4 0x1\n"
                                        "        m_PathID:SInt64 8 0x1\n"},
        // A fixed buffer has the array's nodes, marked down to its last node.
        {brenic::ClassOf<Buffered>(), "Base:Buffered -1 0x8000\n"
                                      "  inner:Inner -1 0x8000\n"
                                      "    a:int 4 0x0\n"
                                      "    buffer:vector -1 0x8008000\n"
                                      "      Array:Array -1 0x8004000 []\n"
                                      "        size:int 4 0x8000000\n"
                                      "        data:int 4 0x8000000\n"
                                      "  after:int 4 0x0\n"},
    };
    // A tree and an instance are made afresh for each case, so nodes of one class can't show up in
    // the dump of the next. The class name is added to the failure text because the table has no
    // label of its own.
    for (const Case& c : cases)
    {
        TypeTree tree(kMemTypeTree);
        BuildScriptTypeTree(NewScriptInstance(c.klass), tree);
        EXPECT_EQ(DumpTree(tree), c.expected) << ScriptingClassGetName(c.klass);
    }
}

// Uses one class with many field types and checks its fields one at a time, so a failure names the
// field instead of printing the whole tree.
TEST(ScriptTypeTree, EveryRowHasItsNodeShape)
{
    Ref<AllRows> rows = NewScript<AllRows>();
    TypeTree tree(kMemTypeTree);
    BuildScriptTypeTree(rows.GetObject(), tree);
    struct Case
    {
        const char* field;
        const char* expected;
    };
    // Fixed-size rows add up from their members: rect is four floats, 16 bytes, and bounds is two
    // vectors of 12, 24 bytes. A trailing v2 appears just for types whose version is not 1, so a
    // row without it also checks that the version is 1.
    const Case cases[] = {
        {"i32", "i32:int 4 0x0\n"},
        {"character", "character:UInt16 2 0x2004000\n"},
        {"u16", "u16:UInt16 2 0x4000\n"},
        {"i64", "i64:SInt64 8 0x0\n"},
        {"real", "real:double 8 0x0\n"},
        {"text",
         "text:string -1 0x8000\n  Array:Array -1 0x4001 []\n    size:int 4 0x1\n    data:char 1 0x1\n"},
        {"v2", "v2:Vector2f 8 0x200000\n  x:float 4 0x200000\n  y:float 4 0x200000\n"},
        {"rect", "rect:Rectf 16 0x0 v2\n  x:float 4 0x0\n  y:float 4 0x0\n  width:float 4 0x0\n  "
                 "height:float 4 0x0\n"},
        {"color32", "color32:ColorRGBA 4 0x0 v2\n  rgba:unsigned int 4 0x1\n"},
        {"mask", "mask:BitField 4 0x0 v2\n  m_Bits:unsigned int 4 0x400000\n"},
        {"property", "property:string 4 0x8000\n  id:int 4 0x4000\n"},
        {"bounds", "bounds:AABB 24 0x0\n  m_Center:Vector3f 12 0x200000\n    x:float 4 0x200000\n    y:float "
                   "4 0x200000\n"
                   "    z:float 4 0x200000\n  m_Extent:Vector3f 12 0x200000\n    x:float 4 0x200000\n"
                   "    y:float 4 0x200000\n    z:float 4 0x200000\n"},
        {"offset", "offset:RectOffset 16 0x0\n  m_Left:int 4 0x0\n  m_Right:int 4 0x0\n  m_Top:int 4 0x0\n"
                   "  m_Bottom:int 4 0x0\n"},
        {"flags", "flags:vector -1 0xc100\n  Array:Array -1 0x4100 []\n    size:int 4 0x100\n    data:UInt8 "
                  "1 0x100\n"},
        {"points", "points:vector -1 0x8000\n  Array:Array -1 0x4000 []\n    size:int 4 0x0\n"
                   "    data:Vector3f 12 0x200000\n      x:float 4 0x200000\n      y:float 4 0x200000\n"
                   "      z:float 4 0x200000\n"},
        // A list of nested classes: the element class names the field and its elements; the string's
        // padding mark rises to the field.
        {"nodeList",
         "nodeList:Node -1 0x8000\n  Array:Array -1 0x8000 []\n    size:int 4 0x0\n    data:Node -1 0x8000\n"
         "      value:int 4 0x0\n      label:string -1 0x8000\n        Array:Array -1 0x4001 []\n"
         "          size:int 4 0x1\n          data:char 1 0x1\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DumpField(tree, c.field), c.expected) << c.field;
    // An array and a list of the same class must give the same nodes. The first 8 characters of
    // the list's dump are its name, "nodeList"; with "nodes" in their place the two texts have to
    // match exactly, so the array needs no table entry.
    EXPECT_EQ(DumpField(tree, "nodes"), std::string(DumpField(tree, "nodeList")).replace(0, 8, "nodes"));
    // Describing a live object leaves its null class field holding a new instance.
    EXPECT_TRUE(rows->node);
}

// The expected text is 6 + 200 + 1 = 207 characters long, so a name builder that cut its result at
// some shorter fixed length would fail here.
TEST(ScriptTypeTree, ReferenceTypeNamesKeepLongClassNames)
{
    const std::string name(200, 'N');
    EXPECT_EQ(std::string(ScriptReferenceTypeName(name.c_str()).c_str()), "PPtr<$" + name + ">");
}

namespace
{
// Data of an older layout: the tree and bytes of a native stand-in whose fields carry the script's names.
struct StoredNode
{
    // The script's Node also has a label, which is left out here. That makes label a member absent
    // from the data, and the tests use it to tell an updated element from a new one.
    int32_t value = 0;
    static const char* GetTypeString() { return "Node"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
    }
};

// Field names match AllRows while many types differ on purpose, and the script fields not listed
// here are absent from the data. The order in Transfer is the order of the bytes: the
// damaged-count test computes the offset of ints from the fields before it, so inserting, moving
// or resizing one of those means changing that sum too.
struct OldRows
{
    float i32 = 3.5f;
    int32_t single = 7;
    int32_t i64 = -5;
    // Needs more than 32 bits, so that narrowing shows: the upper half holds 1 and the lower half
    // 2, and the script's 32-bit field is expected to end up with 2.
    uint64_t u32 = 0x100000002ull;
    int64_t u16 = 9;
    int32_t text = 4;
    Vector2f v3 = Vector2f(1, 2);
    float real = 0.5f;
    dynamic_array<int32_t> ints{kMemTempAlloc};
    dynamic_array<float> shorts{kMemTempAlloc};
    dynamic_array<core::string> texts{kMemTempAlloc};
    PPtr<Object> asset;
    StoredNode node;
    dynamic_array<StoredNode> nodes{kMemTempAlloc};

    static const char* GetTypeString() { return "AllRows"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(i32, "i32");
        transfer.Transfer(single, "single");
        transfer.Transfer(i64, "i64");
        transfer.Transfer(u32, "u32");
        transfer.Transfer(u16, "u16");
        transfer.Transfer(text, "text");
        // Two floats stored under the three-float type name. The stored node therefore matches the
        // script field by name and type, but has x and y beneath it and no z, which is how the
        // test gets a partly filled struct.
        transfer.TransferWithTypeString(v3, "v3", "Vector3f");
        transfer.Transfer(real, "real");
        transfer.Transfer(ints, "ints");
        transfer.Transfer(shorts, "shorts");
        transfer.Transfer(texts, "texts");
        transfer.Transfer(asset, "asset");
        transfer.Transfer(node, "node");
        // The field is typed with its element class, as the script's own tree does for an array of
        // nested classes.
        transfer.TransferWithTypeString(nodes, "nodes", "Node");
    }
};

// The tree and the bytes belong together: the tree tells the reader where a field lies in the
// bytes, so a test that fills them separately has to keep both in the same order.
struct StoredData
{
    TypeTree tree{kMemTypeTree};
    dynamic_array<uint8_t> bytes{kMemTempAlloc};
};

// The same Transfer method describes the value and writes it, so the two can't drift apart. It
// suits structs whose Transfer opens no node of its own; StoredBuffered does open one and is
// written by hand instead.
template <typename T>
StoredData Store(T& value)
{
    StoredData data;
    GenerateTypeTree(value, data.tree, 0);
    MemoryCacheWriter cacher(data.bytes);
    BlockWriteTransfer write(0);
    write.SetCacheWriter(cacher);
    write.Transfer(value, "Base");
    // Has to come before the bytes are used: it completes the writer's output, and the data is
    // returned right after it.
    write.CompleteWriting();
    return data;
}

// Returns true when the reader failed, so a good read is checked with EXPECT_FALSE. No script
// cache is passed on.
bool ReadByTree(StoredData& data, ScriptingObjectPtr instance, uint32_t options = 0)
{
    return ReadScriptByTree(data.tree, data.bytes, instance, options);
}

// An engine object with its managed wrapper, destroyed with the case.
struct TreeAssetObject
{
    // The ID is kept apart from the object so that a test can store it as a reference and later
    // compare the field read back with the wrapper made here.
    TreeAssetObject()
    {
        object = Object::CreateObjectOfType(SerializedTestAsset::GetClassTypeRecord(), 0, kMemBaseObject);
        id = object->GetInstanceID();
        wrapper = Ref<S::TestAsset>::FromObject(Scripting::GetOrCreateScriptingWrapper(object));
    }
    ~TreeAssetObject() { Destroy(); }
    // May be called more than once. The pointer is cleared after the object is freed, so the
    // destructor does nothing if a test has already destroyed the object.
    void Destroy()
    {
        if (object != nullptr)
            Object::DestroyAndFree(object);
        object = nullptr;
    }
    Object* object;
    int32_t id;
    Ref<S::TestAsset> wrapper;
};
} // namespace

// Covers the outcomes of reading an older layout in one pass: a value converts, a field keeps what
// it held, or it gets something new. The instance is filled first with values unlike the stored
// ones, so that "kept" and "read" can't look the same.
TEST(ScriptTypeTreeRead, ChangedLayoutsConvertKeepOrRenewFields)
{
    TreeAssetObject asset;
    OldRows old;
    old.ints.push_back(4);
    old.ints.push_back(5);
    old.ints.push_back(6);
    old.shorts.push_back(1.5f);
    old.shorts.push_back(2.5f);
    old.texts.push_back(core::string("a"));
    old.texts.push_back(core::string("bc"));
    // Without file remapping the stored file ID is the instance ID.
    old.asset.SetInstanceID(asset.id);
    old.node.value = 11;
    old.nodes.resize_initialized(2, StoredNode());
    old.nodes[0].value = 21;
    old.nodes[1].value = 22;
    StoredData data = Store(old);

    // The values set here decide what the checks prove. i32 starts at 1, so keeping it differs
    // from both zero and the stored 3.5. The ints array has the stored length of 3, while shorts
    // has 5 against 2 stored, which forces a new array.
    Ref<AllRows> rows = NewScript<AllRows>();
    rows->i32 = 1;
    rows->single = 0;
    rows->u16 = 3;
    rows->v3 = {9, 9, 9};
    rows->flag = true;
    rows->text = ManagedString::FromObject(reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew("kept?")));
    rows->ints = NewTestArray<int32_t>(3);
    // A second reference to the array, held for the comparison of identity after the read; equal
    // contents alone would not show that the array was reused.
    ManagedArray<int32_t> sameLength = rows->ints;
    rows->shorts = NewTestArray<int16_t>(5);
    rows->nodes = NewTestArray<Ref<Node>>(2);
    rows->nodes->Data()[0] = NewScript<Node>();
    rows->nodes->Data()[1] = NewScript<Node>();
    Ref<Node> firstNode = rows->nodes->Data()[0];
    // The stored nodes have no label, so this text survives only if the element itself is updated.
    // A replaced element would come back without it.
    rows->nodes->Data()[0]->label =
        ManagedString::FromObject(reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew("label")));

    EXPECT_FALSE(ReadByTree(data, rows.GetObject()));
    EXPECT_EQ(rows->i32, 1) << "float to int has no conversion";
    EXPECT_EQ(rows->single, 7.0f);
    EXPECT_EQ(rows->i64, -5);
    EXPECT_EQ(rows->u32, 2u) << "UInt64 narrows";
    EXPECT_EQ(rows->u16, 3) << "SInt64 has no conversion";
    EXPECT_EQ(Utf8(rows->text.Get()), "") << "a string stored as int reads empty";
    EXPECT_EQ(rows->v3.x, 1.0f);
    EXPECT_EQ(rows->v3.y, 2.0f);
    EXPECT_EQ(rows->v3.z, 9.0f) << "a member the data lacks keeps its value";
    EXPECT_EQ(rows->real, 0.5);
    EXPECT_TRUE(rows->flag) << "absent";
    EXPECT_EQ(rows->ints.Get(), sameLength.Get()) << "the same length reuses the array";
    EXPECT_EQ(rows->ints->Data()[2], 6);
    ASSERT_EQ(rows->shorts->GetLength(), 2) << "a new array of the stored length";
    // The array is new because the length changed, and its elements get no value because the
    // conversion is refused. They keep the zero of a new array, not the old contents and not 1.5
    // cut down to 1.
    EXPECT_EQ(rows->shorts->Data()[0], 0) << "floats do not convert to SInt16";
    ASSERT_TRUE(rows->texts);
    ASSERT_EQ(rows->texts->GetLength(), 2);
    EXPECT_EQ(Utf8(rows->texts->Data()[1].Get()), "bc");
    EXPECT_EQ(rows->asset.GetObject(), asset.wrapper.GetObject());
    ASSERT_TRUE(rows->node) << "a null class field receives an instance";
    EXPECT_EQ(rows->node->value, 11);
    ASSERT_EQ(rows->nodes->GetLength(), 2);
    EXPECT_EQ(rows->nodes->Data()[0].Get(), firstNode.Get()) << "same count: elements updated in place";
    EXPECT_EQ(rows->nodes->Data()[0]->value, 21);
    EXPECT_EQ(Utf8(rows->nodes->Data()[0]->label.Get()), "label");

    // Three stored nodes into two: a new array of fresh elements.
    old.nodes.resize_initialized(3, StoredNode());
    old.nodes[2].value = 23;
    StoredData grown = Store(old);
    EXPECT_FALSE(ReadByTree(grown, rows.GetObject()));
    ASSERT_EQ(rows->nodes->GetLength(), 3);
    EXPECT_NE(rows->nodes->Data()[0].Get(), firstNode.Get());
    EXPECT_EQ(rows->nodes->Data()[2]->value, 23);
    EXPECT_FALSE(rows->nodes->Data()[0]->label);
}

namespace
{
struct StoredBuffered
{
    int32_t a = 1;
    dynamic_array<int32_t> buffer{kMemTempAlloc};
    int32_t after = 2;
    static const char* GetTypeString() { return "Buffered"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.BeginTransfer("inner", "Inner", nullptr, kNoTransferFlags);
        transfer.Transfer(a, "a");
        transfer.Transfer(buffer, "buffer");
        transfer.EndTransfer();
        transfer.Transfer(after, "after");
    }
};
} // namespace

// The script's buffer has four slots whatever the data holds. With 6 stored, the first four are
// taken; with 2, the last two slots keep their values; with 0, the buffer stays as it was.
TEST(ScriptTypeTreeRead, FixedBuffersTakeWhatFits)
{
    struct Case
    {
        int stored;
        int32_t expected[4];
    };
    const Case cases[] = {
        {6, {10, 11, 12, 13}},
        {2, {10, 11, -1, -1}},
        {0, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases)
    {
        StoredBuffered stored;
        for (int i = 0; i < c.stored; ++i)
            stored.buffer.push_back(10 + i);
        StoredData data;
        {
            // The stand-in opens its own nested node, so it is written through the two visitors by hand.
            TypeTreeBuildTransfer build(data.tree, 0);
            // Opens the root node by hand, since the struct's Transfer adds only what lies below
            // it. The matching EndTransfer must follow once the fields are in.
            build.BeginTransfer("Base", "Buffered", nullptr, 0);
            stored.Transfer(build);
            build.EndTransfer();
            MemoryCacheWriter cacher(data.bytes);
            BlockWriteTransfer write(0);
            write.SetCacheWriter(cacher);
            // Same order as in the tree. The nested node is structure alone and adds no bytes of
            // its own, so the three values are written one after another without it.
            write.Transfer(stored.a, "a");
            write.Transfer(stored.buffer, "buffer");
            write.Transfer(stored.after, "after");
            write.CompleteWriting();
        }
        Ref<Buffered> buffered = NewScript<Buffered>();
        // The field is the first element of the buffer, and its address serves as the start of all
        // four slots. The -1 put into them differs from the stored values, which start at 10, so
        // an untouched slot can be told apart.
        int32_t* slots = &buffered->inner.buffer.FixedElementField;
        for (int i = 0; i < 4; ++i)
            slots[i] = -1;
        EXPECT_FALSE(ReadByTree(data, buffered.GetObject()));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(slots[i], c.expected[i]) << c.stored << " stored, slot " << i;
        EXPECT_EQ(buffered->inner.a, 1);
        // Stored behind the buffer, so it also shows that the reader moved past everything stored
        // there. With 6 elements, stopping after the four that fit would leave it reading 14 here.
        EXPECT_EQ(buffered->after, 2);
    }
}

namespace
{
// Serves to build the tree alone; the bytes come from ByteFixture, because the streamed writer in
// Store is not asked for the other byte order.
struct StoredScalars
{
    int32_t i32 = 0;
    int64_t i64 = 0;
    static const char* GetTypeString() { return "Scalars"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(i32, "i32");
        transfer.Transfer(i64, "i64");
    }
};
} // namespace

// The values are chosen so that a missed or doubled reversal shows. 0x01020304 would read as
// 0x04030201, and -2 would turn into a large negative number, as its one differing byte would move
// to the other end.
TEST(ScriptTypeTreeRead, OtherByteOrderReadsTheSameValues)
{
    StoredScalars stored;
    for (bool swapped : {false, true})
    {
        StoredData data;
        GenerateTypeTree(stored, data.tree, 0);
        ByteFixture bytes(swapped);
        // Must follow the field order of StoredScalars. The 64-bit value starts at offset 4,
        // directly behind the first one, without padding between them.
        bytes.Int(0x01020304).Value<int64_t>(-2);
        data.bytes = bytes.Bytes();
        Ref<Scalars> scalars = NewScript<Scalars>();
        // The option tells the reader about the data's byte order; the tree was built in memory
        // and needs no reversal. Both orders run through the same checks, so the plain one acts as
        // the control.
        EXPECT_FALSE(ReadByTree(data, scalars.GetObject(), swapped ? uint32_t(kSwapEndianess) : 0u));
        EXPECT_EQ(scalars->i32, 0x01020304) << swapped;
        EXPECT_EQ(scalars->i64, -2) << swapped;
    }
}

// A count far beyond the data must make the reader report failure before an array of that length
// is made.
TEST(ScriptTypeTreeRead, DamagedCountFailsTheReaderWithoutSizingAnything)
{
    OldRows old;
    old.ints.push_back(1);
    StoredData data = Store(old);
    // The ints count sits after the eight leading scalar fields; make it huge.
    const size_t countAt = 4 + 4 + 4 + 8 + 8 + 4 + 8 + 4;
    ASSERT_EQ(*reinterpret_cast<int32_t*>(data.bytes.data() + countAt), 1);
    // Still positive as a signed 32-bit number, so a check for negative counts would not catch it.
    // At 4 bytes per element it asks for over 8 billion bytes, while few follow in the data.
    const int32_t huge = 0x7FFFFFF0;
    std::memcpy(data.bytes.data() + countAt, &huge, sizeof huge);
    Ref<AllRows> rows = NewScript<AllRows>();
    LogCapture log;
    EXPECT_TRUE(ReadByTree(data, rows.GetObject()));
    // Either result is accepted, a null field or an empty array; what matters is that no array of
    // the damaged length appears.
    EXPECT_TRUE(!rows->ints || rows->ints->GetLength() == 0);
}

TEST(ScriptTypeTreeRead, CallbacksFollowTheOption)
{
    OldRows old;
    StoredData data = Store(old);
    for (uint32_t options : {0u, uint32_t(kSkipSerializationCallbacks)})
    {
        Ref<AllRows> rows = NewScript<AllRows>();
        // Reset after the instance is made, so that the counts cover this read and nothing from
        // the constructor or from the round before.
        GetCallbackLog() = CallbackLog();
        ReadByTree(data, rows.GetObject(), options);
        // Reading is not writing: the callback that belongs before serialization must stay silent
        // under both options. The stored nodes array is empty, so no array elements add to the
        // count checked next.
        EXPECT_EQ(GetCallbackLog().before, 0);
        // The class's own and the node's.
        EXPECT_EQ(GetCallbackLog().after, options == 0 ? 2 : 0) << options;
    }
}

namespace
{
struct StoredInts
{
    dynamic_array<int32_t> ints{kMemTempAlloc};
    static const char* GetTypeString() { return "Arrays"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(ints, "ints");
    }
};
} // namespace

// An array is reused just when its length equals the stored one. With 3 stored, an array of 3
// stays and an array of 5 is replaced, though the values would fit into it.
TEST(ScriptTypeTreeRead, ArraysTakeTheStoredLengthAndKeepAnArrayOfIt)
{
    struct Case
    {
        int stored;
        int held;
        bool reused;
    };
    // A null field counts as no array: any stored length gives a new one, an empty one included.
    const Case cases[] = {{3, 3, true}, {3, 5, false}, {0, 2, false}, {0, -1, false}, {2, -1, false}};
    for (const Case& c : cases)
    {
        StoredInts stored;
        for (int i = 0; i < c.stored; ++i)
            stored.ints.push_back(100 + i);
        StoredData data = Store(stored);
        Ref<Arrays> arrays = NewScript<Arrays>();
        // A held length of -1 leaves the field as the constructor left it, which is how the table
        // expresses the null case.
        if (c.held >= 0)
            arrays->ints = NewTestArray<int32_t>(c.held);
        const ManagedArray<int32_t> before = arrays->ints;
        EXPECT_FALSE(ReadByTree(data, arrays.GetObject()));
        ASSERT_TRUE(arrays->ints) << c.stored << " into " << c.held;
        EXPECT_EQ(arrays->ints->GetLength(), c.stored);
        // Compares identity, not contents. In the null cases the earlier pointer is null and the
        // new one is not, so they count as not reused, even where the stored array is empty.
        EXPECT_EQ(arrays->ints.Get() == before.Get(), c.reused) << c.stored << " into " << c.held;
        for (int i = 0; i < c.stored; ++i)
            EXPECT_EQ(arrays->ints->Data()[i], 100 + i);
        EXPECT_FALSE(arrays->intList) << "absent from the data";
    }
}

namespace
{
// The nodes of a style named F at the given depth, as the dump writes them.
std::string StyleShape(const std::string& field, int depth)
{
    // Levels are relative to the style's own node, and the depth is added to all of them. One
    // description thus serves a style that is a field and a style that is an array element.
    std::ostringstream out;
    auto line = [&](int level, const std::string& text)
    { out << std::string((depth + level) * 2, ' ') << text << "\n"; };
    auto reference = [&](int level, const std::string& name, const char* type)
    {
        line(level, name + ":" + type + " 12 0x0");
        line(level + 1, "m_FileID:int 4 0x1");
        line(level + 1, "m_PathID:SInt64 8 0x1");
    };
    line(0, field + ":GUIStyle -1 0x8000");
    line(1, "m_Name:string -1 0xc000");
    line(2, "Array:Array -1 0x4001 []");
    line(3, "size:int 4 0x1");
    line(3, "data:char 1 0x1");
    for (const char* state : {"m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover",
                              "m_OnActive", "m_OnFocused"})
    {
        // 28 bytes are a 12-byte reference and a color of four floats, 16 bytes.
        line(1, std::string(state) + ":GUIStyleState 28 0x0");
        reference(2, "m_Background", "PPtr<Texture2D>");
        line(2, "m_TextColor:ColorRGBA 16 0x200000");
        for (const char* channel : {"r", "g", "b", "a"})
            line(3, std::string(channel) + ":float 4 0x200001");
    }
    for (const char* offset : {"m_Border", "m_Margin", "m_Padding", "m_Overflow"})
    {
        line(1, std::string(offset) + ":RectOffset 16 0x0");
        for (const char* side : {"m_Left", "m_Right", "m_Top", "m_Bottom"})
            line(2, std::string(side) + ":int 4 0x0");
    }
    reference(1, "m_Font", "PPtr<Font>");
    // Order matters twice here. In the pairs of bools the padding mark sits on the second one, so
    // the pair is padded together. And m_ContentOffset has to stay last, because the two lines
    // after the loop are its children.
    for (const char* number :
         {"m_FontSize:int 4 0x0", "m_FontStyle:int 4 0x0", "m_Alignment:int 4 0x0", "m_WordWrap:bool 1 0x0",
          "m_RichText:bool 1 0x4000", "m_TextClipping:int 4 0x0", "m_ImagePosition:int 4 0x0",
          "m_ContentOffset:Vector2f 8 0x200000"})
        line(1, number);
    line(2, "x:float 4 0x200000");
    line(2, "y:float 4 0x200000");
    for (const char* number : {"m_FixedWidth:float 4 0x0", "m_FixedHeight:float 4 0x0",
                               "m_StretchWidth:bool 1 0x0", "m_StretchHeight:bool 1 0x4000"})
        line(1, number);
    return out.str();
}
} // namespace

TEST(ScriptTypeTree, StyleFieldsGiveTheStyleShape)
{
    Ref<Styles> styles = NewScript<Styles>();
    TypeTree tree(kMemTypeTree);
    BuildScriptTypeTree(styles.GetObject(), tree);
    EXPECT_EQ(DumpField(tree, "style"), StyleShape("style", 0));
    EXPECT_EQ(DumpField(tree, "unset"), StyleShape("unset", 0));
    // The text stops after the size node, at depth 2, and the element's style is appended at that
    // same depth. Unlike an array of nested script classes, the field is typed "vector" and not
    // with its element class.
    const std::string vector = "styles:vector -1 0x8000\n  Array:Array -1 0xc000 []\n    size:int 4 0x0\n";
    EXPECT_EQ(DumpField(tree, "styles"), vector + StyleShape("data", 2));
    // The list must look like the array except for its name, so the 6 letters of "styles" are cut
    // off and the list's name is put in front.
    EXPECT_EQ(DumpField(tree, "styleList"), "styleList" + (vector + StyleShape("data", 2)).substr(6));
}

namespace
{
// A style stored before its font existed.
struct StoredStyleWithoutFont
{
    // A complete style is held, but Transfer hands over four of its members. The others, the font
    // among them, get no node in the tree and no bytes, whatever they contain.
    GUIStyle style;
    static const char* GetTypeString() { return "GUIStyle"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(style.m_Name, "m_Name");
        transfer.Align();
        transfer.Transfer(style.m_Normal, "m_Normal");
        transfer.Transfer(style.m_FontSize, "m_FontSize");
        transfer.Transfer(style.m_StretchHeight, "m_StretchHeight");
        // Pads after the single byte of the bool, so that in an array the next style starts
        // aligned. The Align after m_Name does the same for the text's length.
        transfer.Align();
    }
};

struct StoredStyles
{
    int32_t before = 5;
    StoredStyleWithoutFont style;
    dynamic_array<StoredStyleWithoutFont> styles{kMemTempAlloc};
    static const char* GetTypeString() { return "Styles"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(before, "before");
        transfer.Transfer(style, "style");
        // The element type is given as the field's type, while the script's own tree calls this
        // field a "vector". The read below is expected to work despite that difference.
        transfer.TransferWithTypeString(styles, "styles", "GUIStyle");
    }
};
} // namespace

// Styles follow another rule than plain structs. There a member the data lacks keeps its value, as
// z does in the changed-layout test; here it goes back to the value of a new style.
TEST(ScriptTypeTreeRead, StylesStoredWithoutAFontKeepTheDefaultFont)
{
    StoredStyles old;
    old.style.style.m_Name = "old";
    old.style.style.m_Normal.m_Background = 3;
    old.style.style.m_FontSize = 21;
    old.style.style.m_StretchHeight = true;
    old.styles.resize_initialized(2, StoredStyleWithoutFont());
    old.styles[1].style.m_FontSize = 8;
    StoredData data = Store(old);

    GetStyleAfterDeserializeCalls().clear();
    Ref<Styles> styles = NewScript<Styles>();
    styles->style = Ref<S::GUIStyle>::FromObject(NewScriptInstance(brenic::ClassOf<S::GUIStyle>()));
    // The values go into the native style behind the managed one. 77 and 5 are unlike a new
    // style's values, so they would show up below if the old style had merely been updated.
    GUIStyle& kept = *static_cast<GUIStyle*>(styles->style->m_Ptr);
    kept.m_Font = 77;
    kept.m_FixedWidth = 5.0f;
    EXPECT_FALSE(ReadByTree(data, styles.GetObject()));
    EXPECT_EQ(styles->before, 5);
    // The stored members arrive; the rest take a new style's values, font included.
    const GUIStyle& read = *static_cast<GUIStyle*>(styles->style->m_Ptr);
    EXPECT_EQ(read.m_Name, "old");
    EXPECT_EQ(read.m_Normal.m_Background, 3);
    EXPECT_EQ(read.m_FontSize, 21);
    EXPECT_TRUE(read.m_StretchHeight);
    EXPECT_EQ(read.m_Font, 0);
    EXPECT_EQ(read.m_FixedWidth, 0.0f);
    ASSERT_EQ(styles->styles->GetLength(), 2);
    EXPECT_EQ(static_cast<GUIStyle*>(styles->styles->Data()[1]->m_Ptr)->m_FontSize, 8);
    // Once for the single style, then once per element after the array is filled; the absent list none.
    const std::vector<System::Object*> expected = {styles->style.GetObject(),
                                                   styles->styles->Data()[0].GetObject(),
                                                   styles->styles->Data()[1].GetObject()};
    // Compares the objects themselves and their order, so a call on the wrong instance, a repeated
    // call or a call made too early fails, and not just a wrong count.
    EXPECT_EQ(GetStyleAfterDeserializeCalls(), expected);
    EXPECT_FALSE(styles->styleList);
}
