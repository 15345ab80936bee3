/*
 * Stores input axes and the manager that holds them, reads them back and compares the results. One
 * group of tests writes bytes with WriteStreamed and checks them against a hand-built layout or
 * reads them into a second manager. Another reads through a TypeTree, which lets data with fewer
 * fields or a lower version load into the present types. The remaining tests enter through
 * VirtualRedirectTransfer on the Object base. Tests that make a second manager finish by putting
 * the fixture's manager back with SetGameManager.
 */
#include "Runtime/PlayerLoop/Input/InputManager.h"

#include "Runtime/PlayerLoop/Tests/PlayerLoopTestSupport.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class InputSerializationTest : public testing::Test
{
protected:
    ScopedManager<InputManager> input{kInputManager};
};

// Little-endian bytes as the writer lays them out.
struct ByteBuilder
{
    std::vector<uint8_t> bytes;
    // The shift is done on the unsigned value so that negative numbers are well defined, and the
    // lowest byte goes first: 5 becomes 05 00 00 00.
    void Int(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    void Float(float v)
    {
        // Copying the bits avoids reading a float through an int pointer; 2.5f is 0x40200000 and
        // so lands as 00 00 20 40.
        int32_t bits;
        std::memcpy(&bits, &v, 4);
        Int(bits);
    }
    void String(const char* text)
    {
        const size_t n = std::strlen(text);
        // The length counts characters without a terminator and without the padding that follows.
        Int(static_cast<int32_t>(n));
        bytes.insert(bytes.end(), text, text + n);
        // Padding goes by the size of the whole buffer, which works because everything before the
        // string already ends on a multiple of four. "page down" takes 4 + 9 = 13 bytes and gets
        // three zeros; an empty string is just its four length bytes.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
};

// The fields get values that differ from one another where possible, so that two swapped fields
// show up in a comparison.
InputAxis MakeSampleAxis()
{
    InputAxis axis("Throttle");
    axis.descriptiveName = "more";
    axis.descriptiveNegativeName = "less";
    axis.positiveButton = KeyNameToCode("page up");
    axis.negativeButton = KeyNameToCode("page down");
    axis.altPositiveButton = 65; // no name: written empty
    axis.altNegativeButton = KeyNameToCode("joystick 3 button 7");
    axis.gravity = 2.5f;
    axis.dead = 0.25f;
    axis.sensitivity = 4;
    axis.snap = true;
    axis.invert = false;
    axis.type = kAxisJoystick;
    axis.axis = 5;
    axis.joyNum = 3;
    // Runtime state, set here so that the layout test would notice if it were written.
    axis.value = 0.75f;
    return axis;
}

TEST_F(InputSerializationTest, AxisStreamedLayoutWritesButtonsByName)
{
    InputAxis axis = MakeSampleAxis();
    const dynamic_array<uint8_t> bytes = WriteStreamed(axis);
    ByteBuilder expected;
    expected.String("Throttle");
    expected.String("more");
    expected.String("less");
    // The negative button comes before the positive one in both pairs, unlike the order in which
    // the sample sets them.
    expected.String("page down");
    expected.String("page up");
    expected.String("joystick 3 button 7");
    expected.String("");
    expected.Float(2.5f);
    expected.Float(0.25f);
    expected.Float(4);
    // Snap is 1 and invert is 0, one byte each, then two bytes of padding bring the next int to a
    // multiple of four.
    expected.bytes.insert(expected.bytes.end(), {1, 0, 0, 0});
    expected.Int(kAxisJoystick);
    expected.Int(5);
    expected.Int(3);
    // This must stop the test on a mismatch, since the memcmp below reads the same number of bytes
    // from both buffers. The sample axis comes to 112 bytes.
    ASSERT_EQ(expected.bytes.size(), bytes.size());
    EXPECT_EQ(0, std::memcmp(expected.bytes.data(), bytes.data(), bytes.size()));
}

TEST_F(InputSerializationTest, ManagerRoundTripsThroughTheStreamedReaders)
{
    InputManager::AxisList& axes = input->GetAxes();
    axes.resize_initialized(2);
    axes[1] = MakeSampleAxis();
    dynamic_array<uint8_t> bytes = WriteStreamed(*input);
    int32_t count;
    // The stream opens with the element count of the axis list, ahead of the first axis.
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(2, count);

    // A manager with more axes loses the surplus; one with fewer gains default axes.
    for (size_t starting : {18u, 1u, 0u})
    {
        ScopedManager<InputManager> read(kInputManager);
        read->GetAxes().resize_initialized(starting);
        // Marks the axes that exist before the read. With 18 at the start, axis 1 is reused and
        // keeps 0.5; with 1 or 0 it is newly made and has 0.
        for (InputAxis& a : read->GetAxes())
            a.value = 0.5f;
        // The reader must consume the stream exactly, whatever the list held before.
        EXPECT_EQ(bytes.size(), ReadStreamed<false>(bytes, *read));
        ASSERT_EQ(2u, read->GetAxes().size());
        const InputAxis& r = read->GetAxes()[1];
        EXPECT_STREQ("Throttle", r.GetName().c_str());
        // The hash is not part of the stream, so the read has to work it out again from the name.
        EXPECT_EQ(HashAxisName("Throttle", 8), r.GetNameHash());
        EXPECT_STREQ("less", r.descriptiveNegativeName.c_str());
        EXPECT_EQ(281, r.negativeButton);
        EXPECT_EQ(280, r.positiveButton);
        EXPECT_EQ(0, r.altPositiveButton); // code 65 had no name
        // Joystick buttons start at 350 with 20 codes per joystick, so joystick 3 button 7 is 350
        // + 40 + 7 = 397.
        EXPECT_EQ(350 + 2 * 20 + 7, r.altNegativeButton);
        EXPECT_EQ(2.5f, r.gravity);
        EXPECT_TRUE(r.snap);
        EXPECT_EQ(3, r.joyNum);
        // The value is not stored and the read leaves it alone.
        EXPECT_EQ(starting >= 2 ? 0.5f : 0.0f, r.value);
        dynamic_array<uint8_t> again = WriteStreamed(*read);
        ASSERT_EQ(bytes.size(), again.size());
        EXPECT_EQ(0, std::memcmp(bytes.data(), again.data(), bytes.size()));
    }
    SetGameManager(kInputManager, input.get());
}

TEST_F(InputSerializationTest, TypeTreeListsTheFieldsWithTheirTypes)
{
    TypeTree tree;
    GenerateTypeTree(*input, tree, 0);
    struct Node
    {
        int level;
        const char* type;
        const char* name;
        int version;
        bool alignAfter;
    };
    const Node expected[] = {
        {0, "InputManager", "Base", 2, false},
        {1, "vector", "m_Axes", 1, true},
        {2, "Array", "Array", 1, false},
        {3, "int", "size", 1, false},
        {3, "InputAxis", "data", 3, false},
        // The string layout pads after its character array.
        {4, "string", "m_Name", 1, false},
        {5, "Array", "Array", 1, true},
        {6, "int", "size", 1, false},
        {6, "char", "data", 1, false},
        {4, "string", "descriptiveName", 1, false},
        {4, "string", "descriptiveNegativeName", 1, false},
        {4, "string", "negativeButton", 1, false},
        {4, "string", "positiveButton", 1, false},
        {4, "string", "altNegativeButton", 1, false},
        {4, "string", "altPositiveButton", 1, false},
        {4, "float", "gravity", 1, false},
        {4, "float", "dead", 1, false},
        {4, "float", "sensitivity", 1, false},
        {4, "bool", "snap", 1, false},
        {4, "bool", "invert", 1, true},
        {4, "int", "type", 1, false},
        {4, "int", "axis", 1, false},
        {4, "int", "joyNum", 1, false},
    };
    // Each string's own three nodes follow it; compare the named fields in order.
    size_t e = 0;
    for (size_t i = 0; i < tree.GetNodeCount() && e < std::size(expected); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        const TypeTreeNode& n = node.GetNode();
        // The first nine entries spell out the nodes down to the characters of m_Name. After them
        // only level 4 is compared, so the inner nodes of the later strings are passed over
        // without advancing e.
        if (e >= 9 && n.m_Level > 4)
            continue;
        SCOPED_TRACE(expected[e].name);
        EXPECT_EQ(expected[e].level, n.m_Level);
        EXPECT_STREQ(expected[e].type, node.Type());
        EXPECT_STREQ(expected[e].name, node.Name());
        EXPECT_EQ(expected[e].version, n.m_Version);
        EXPECT_EQ(expected[e].alignAfter, (n.m_MetaFlag & kMetaAlignAfter) != 0);
        ++e;
    }
    // Fails if the tree ran out of nodes before the last expected field was met.
    EXPECT_EQ(std::size(expected), e);
}

TEST_F(InputSerializationTest, ReadByTypeTreeRoundTrips)
{
    InputManager::AxisList& axes = input->GetAxes();
    axes[3] = MakeSampleAxis();
    TypeTree tree;
    GenerateTypeTree(*input, tree, 0);
    dynamic_array<uint8_t> bytes = WriteStreamed(*input);

    ScopedManager<InputManager> read(kInputManager);
    // Leaves one axis, so the read has to grow the list back to 18.
    read->GetAxes().resize_initialized(1);
    ReadByTypeTree(tree, bytes, *read);
    // Version 2 data gets no extra navigation axes.
    ASSERT_EQ(18u, read->GetAxes().size());
    dynamic_array<uint8_t> again = WriteStreamed(*read);
    ASSERT_EQ(bytes.size(), again.size());
    EXPECT_EQ(0, std::memcmp(bytes.data(), again.data(), bytes.size()));
    EXPECT_EQ(HashAxisName("Throttle", 8), read->GetAxes()[3].GetNameHash());
    SetGameManager(kInputManager, input.get());
}

// The layout of older data: fewer axis fields, and version 1 of the manager had no navigation axes.
struct StoredAxis
{
    // Uses the present class's type name, so that the stored tree describes an InputAxis even
    // though this struct has fewer fields.
    DECLARE_SERIALIZE_TYPE("InputAxis")
    core::string m_Name;
    core::string positiveButton;
    float gravity = 0;
    bool snap = false;
    int32_t type = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // One below the version 3 that the present axis writes.
        transfer.SetVersion(2);
        TRANSFER(m_Name);
        TRANSFER(positiveButton);
        TRANSFER(gravity);
        TRANSFER(snap);
        // The single bool takes one byte, so three bytes of padding precede the type.
        transfer.Align();
        TRANSFER(type);
    }
};

struct StoredInputManager
{
    DECLARE_SERIALIZE_TYPE("InputManager")
    int version = 1;
    dynamic_array<StoredAxis> m_Axes;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Taken from the member so that the same struct can produce both version 1 and version 2
        // data.
        transfer.SetVersion(version);
        TRANSFER(m_Axes);
        transfer.Align();
    }
};

TEST_F(InputSerializationTest, OlderDataKeepsMissingFieldsAndVersionOneGainsNavigationAxes)
{
    for (int version : {1, 2})
    {
        SCOPED_TRACE(version);
        StoredInputManager stored;
        stored.version = version;
        stored.m_Axes.resize_initialized(2);
        stored.m_Axes[0].m_Name = "Horizontal";
        stored.m_Axes[0].positiveButton = "Right"; // names are lower case: reads as no button
        stored.m_Axes[0].gravity = 5;
        stored.m_Axes[1].m_Name = "Dive";
        stored.m_Axes[1].positiveButton = "left shift";
        stored.m_Axes[1].type = 0;
        TypeTree tree;
        GenerateTypeTree(stored, tree, 0);
        dynamic_array<uint8_t> bytes = WriteStreamed(stored);

        ScopedManager<InputManager> read(kInputManager);
        ReadByTypeTree(tree, bytes, *read);
        const InputManager::AxisList& axes = read->GetAxes();
        // Version 1 data gains three axes after the two stored ones, Submit twice and Cancel once;
        // version 2 data stays at two.
        ASSERT_EQ(version == 1 ? 5u : 2u, axes.size());
        EXPECT_EQ(0, axes[0].positiveButton);
        EXPECT_EQ(276, axes[0].negativeButton); // not stored: the default axis's value stays
        EXPECT_EQ(5.0f, axes[0].gravity);
        EXPECT_EQ(3.0f, axes[0].sensitivity);
        EXPECT_STREQ("Dive", axes[1].GetName().c_str());
        EXPECT_EQ(HashAxisName("Dive", 4), axes[1].GetNameHash());
        // Stored as the name "left shift" and turned into its code on reading, while the negative
        // button below keeps what the default axis had.
        EXPECT_EQ(304, axes[1].positiveButton);
        EXPECT_EQ(274, axes[1].negativeButton);
        if (version == 1)
        {
            EXPECT_STREQ("Submit", axes[2].GetName().c_str());
            EXPECT_STREQ("Submit", axes[3].GetName().c_str());
            EXPECT_STREQ("Cancel", axes[4].GetName().c_str());
            EXPECT_EQ(27, axes[4].positiveButton);
        }
    }
    SetGameManager(kInputManager, input.get());
}

// Counts the references it is shown and hands each ID back unchanged.
class NoReferences : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t) override
    {
        ++visits;
        return oldInstanceID;
    }
    int visits = 0;
};

TEST_F(InputSerializationTest, RemapVisitsNoReferencesAndRehashesNames)
{
    InputAxis& axis = input->GetAxes()[0];
    axis.m_Name = "Renamed"; // set past SetName: the hash is stale
    EXPECT_EQ(0.0f, input->GetAxis("Renamed"));
    NoReferences functor;
    ReferenceRemapTransfer remap(0, &functor, true);
    // The axes hold no object references, yet the remap still has to pass through them, because
    // that pass is what refreshes the name hash.
    static_cast<Object*>(input.get())->VirtualRedirectTransfer(remap);
    EXPECT_EQ(0, functor.visits);
    // Set after the remap, so the 0.5 below can only come from finding the axis under its new
    // name.
    axis.value = 0.5f;
    EXPECT_EQ(0.5f, input->GetAxis("Renamed"));
}

TEST_F(InputSerializationTest, VirtualTransfersWriteAndReadTheAxisList)
{
    Object* object = input.get();
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer writer;
    writer.SetCacheWriter(cacher);
    object->VirtualRedirectTransfer(writer);
    // The writer is completed before the byte array is measured and read.
    writer.CompleteWriting();
    TypeTree tree;
    // Runs the same virtual call with a builder in place of a writer, giving the tree that
    // describes the bytes just written.
    TypeTreeBuildTransfer builder(tree, 0);
    object->VirtualRedirectTransfer(builder);

    ScopedManager<InputManager> read(kInputManager);
    // Emptied first, so the 18 axes counted below must come from the stream.
    read->GetAxes().clear();
    MemoryCacheReader reader(bytes);
    TypeTreeReadTransfer byTree;
    byTree.Init(tree.Root(), reader, 0, bytes.size(), 0, kMemDefault);
    static_cast<Object*>(read.get())->VirtualRedirectTransfer(byTree);
    EXPECT_EQ(18u, read->GetAxes().size());
    SetGameManager(kInputManager, input.get());
}
} // namespace
