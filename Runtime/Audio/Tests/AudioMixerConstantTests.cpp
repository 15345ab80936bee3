/*
 * Builds mixer constants in an allocator that counts its open blocks and sends them through four
 * readers: plain stream and stored type tree, each in native and in swapped byte order. Every
 * reader takes the same native bytes and swaps a copy where it needs to, so a test writes its
 * stream once and loops over AllReaders. Some streams come from a sample record, others are laid
 * out word by word to pin the stored format. Records a reader accepts may still be unusable, which
 * ValidateMixerConstant decides separately. Tests that allocate release their records through the
 * same allocator and end by expecting a live count of 0.
 */
#include "Runtime/Animation/Tests/KinevraTestRecords.h"
#include "Runtime/Audio/Effects/EffectHost.h"
#include "Runtime/Audio/Mixer/AudioMixerConstantTransfer.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// The mixer constant through every transfer back end, its lookups, its validation and its release.

namespace
{
using kinevra::memory::Allocator;
using kinevra::memory::KinevraAllocator;

// Engine memory that counts what is still out, so a release that misses an array shows.
class CountingAllocator final : public Allocator
{
public:
    // A failed allocation is not counted, and neither is the release of a null pointer below, so
    // live is the number of blocks still out. A value below 0 would mean a block was given back
    // twice.
    void* Allocate(size_t size, size_t align) override
    {
        void* p = m_Inner.Allocate(size, align);
        live += p != nullptr ? 1 : 0;
        return p;
    }
    void Deallocate(void* pointer) override
    {
        live -= pointer != nullptr ? 1 : 0;
        m_Inner.Deallocate(pointer);
    }
    int live = 0;

private:
    KinevraAllocator m_Inner{kMemAudioData};
};

// Sets the array to n entries and writes n into count. Where two arrays of the record share one
// count, the second is filled against a local variable, so that the shared field is set by one of
// them. With n at 0 the result must not be written through.
template <typename T>
T* Fill(kinevra::OffsetPtr<T>& data, uint32_t& count, uint32_t n, Allocator& allocator)
{
    kinevra::OffsetPtrArray<T> array(data, count, &allocator);
    EXPECT_TRUE(array.Resize(n));
    return data.Get();
}

// Packs the names one after another, each with its closing zero, and the length counts these
// zeros: Abc and Def give 8 bytes. An empty list gives length 0 and copies nothing.
void FillNames(kinevra::OffsetPtr<char>& data, uint32_t& length, const std::vector<std::string>& names,
               Allocator& allocator)
{
    std::string joined;
    for (const std::string& name : names)
        joined += name + '\0';
    char* bytes = Fill(data, length, static_cast<uint32_t>(joined.size()), allocator);
    if (!joined.empty())
        std::memcpy(bytes, joined.data(), joined.size());
}

// Four consecutive words from the seed, so expected GUIDs can be written as one number:
// MakeGUID(5) is 5, 6, 7, 8, as the hand-written streams spell it. Seeds at least 4 apart share no
// word.
GUID MakeGUID(uint32_t seed)
{
    return GUID{{seed, seed + 1, seed + 2, seed + 3}};
}

// Master with "Music" below it and "Voice" below "Music"; a fader, a send into a receive, a ducking unit
// on the master and two plug-ins; snapshots "Normal" and "Quiet"; one exposed volume. Parameters:
// 0..2 group volumes, 3..5 pitches, 6 send level, 7..8 ducking parameters, 9 the plug-in's wet level.
AudioMixerConstant* MakeSampleConstant(Allocator& allocator)
{
    // The caller owns the result and must release it with DestroyMixerConstant and the same
    // allocator.
    AudioMixerConstant* c = CreateMixerConstant(allocator);
    // Takes the counts of the three GUID arrays, which have no count of their own in the record:
    // each goes by the count of the groups, effects or snapshots it belongs to.
    uint32_t guidCount = 0;
    GroupConstant* groups = Fill(c->groups, c->groupCount, 3, allocator);
    GUID* groupGUIDs = Fill(c->groupGUIDs, guidCount, 3, allocator);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // The parents come out as -1, 0 and 1, a chain with the master at index 0. Group 2 thus
        // has parent 1, volume 2 and pitch 5.
        groups[i].parentConstantIndex = static_cast<int32_t>(i) - 1;
        groups[i].volumeIndex = i;
        groups[i].pitchIndex = 3 + i;
        groupGUIDs[i] = MakeGUID(0x100 * (i + 1));
    }
    groups[1].mute = true;
    groups[2].solo = true;
    groups[2].bypassEffects = true;

    // Prev links effects of one group into a chain: the send (1) follows the fader (0), the
    // ducking unit (3) follows the receive (2), and plug-in 1000 (5) follows plug-in 1002 (4). The
    // send's target 2 is the receive on the master. Types from 1000 up choose a plug-in name, so
    // 1002 is Flange and 1000 is Echo Plus. Parameter 8 is listed by two effects, which validation
    // accepts.
    struct
    {
        int32_t type;
        uint32_t group, target, wet, prev;
        std::vector<uint32_t> parameters;
    } const effects[] = {
        {kMixerEffectFader, 1, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, {}},
        {kMixerEffectSend, 1, 2, 6, 0, {}},
        {kMixerEffectReceive, 0, kMixerNoIndex, kMixerNoIndex, kMixerNoIndex, {}},
        {kMixerEffectDuckVolume, 0, kMixerNoIndex, kMixerNoIndex, 2, {7, 8}},
        {1002, 2, kMixerNoIndex, 9, kMixerNoIndex, {8}},
        {1000, 2, kMixerNoIndex, kMixerNoIndex, 4, {}},
    };
    EffectConstant* e = Fill(c->effects, c->effectCount, 6, allocator);
    GUID* effectGUIDs = Fill(c->effectGUIDs, guidCount, 6, allocator);
    for (uint32_t i = 0; i < 6; ++i)
    {
        e[i].type = effects[i].type;
        e[i].groupConstantIndex = effects[i].group;
        e[i].sendTargetEffectIndex = effects[i].target;
        e[i].wetMixLevelIndex = effects[i].wet;
        e[i].prevEffectIndex = effects[i].prev;
        e[i].bypass = i == 5;
        // Each effect owns its own index array. Four of the six have no parameters, so the empty
        // case goes through the readers as well.
        uint32_t* p = Fill(e[i].parameterIndices, e[i].parameterCount,
                           static_cast<uint32_t>(effects[i].parameters.size()), allocator);
        for (size_t j = 0; j < effects[i].parameters.size(); ++j)
            p[j] = effects[i].parameters[j];
        effectGUIDs[i] = MakeGUID(0x1000 * (i + 1));
    }
    c->numSideChainBuffers = 2;

    const char* const snapshotNames[] = {"Normal", "Quiet"};
    SnapshotConstant* s = Fill(c->snapshots, c->snapshotCount, 2, allocator);
    GUID* snapshotGUIDs = Fill(c->snapshotGUIDs, guidCount, 2, allocator);
    for (uint32_t i = 0; i < 2; ++i)
    {
        s[i].nameHash = MixerNameHash(snapshotNames[i]);
        // Both snapshots get 10 values, because every parameter index in the record is checked
        // against one table length.
        float* values = Fill(s[i].values, s[i].valueCount, 10, allocator);
        // The volumes differ between the snapshots and the rest do not: value 1 of Quiet is -6 - 1
        // = -7, while value 9 is 1 + 2.25 = 3.25 in both. All are exact in binary, so the tests
        // compare them directly.
        for (uint32_t j = 0; j < 10; ++j)
            values[j] = j < 3 ? -6.0f * static_cast<float>(i) - static_cast<float>(j)
                              : 1.0f + 0.25f * static_cast<float>(j);
        snapshotGUIDs[i] = MakeGUID(0x10000 * (i + 1));
    }
    // Transition types and indices share transitionCount, which the types fill; the indices count
    // into this local. Normal gets no transitions, so the absent case is covered too.
    uint32_t transitionGUIDs = 0;
    uint32_t* types = Fill(s[1].transitionTypes, s[1].transitionCount, 3, allocator);
    uint32_t* indices = Fill(s[1].transitionIndices, transitionGUIDs, 3, allocator);
    for (uint32_t j = 0; j < 3; ++j)
    {
        // The pairs of type and parameter index are 1 with 0, 2 with 2 and 3 with 4, all within
        // the 10 values.
        types[j] = j + 1;
        indices[j] = 2 * j;
    }

    FillNames(c->groupNameBuffer, c->groupNameBufferLength, {"Master", "Music", "Voice"}, allocator);
    FillNames(c->snapshotNameBuffer, c->snapshotNameBufferLength, {"Normal", "Quiet"}, allocator);
    FillNames(c->pluginEffectNameBuffer, c->pluginEffectNameBufferLength, {"Echo Plus", "Chorus", "Flange"},
              allocator);
    uint32_t exposed = 0;
    // The record holds the hash of an exposed name and not its text, so lookups hash what they are
    // asked for. The index beside it, 1, is the volume of Music.
    Fill(c->exposedParameterNames, c->exposedParameterCount, 1, allocator)[0] = MixerNameHash("MusicVolume");
    Fill(c->exposedParameterIndices, exposed, 1, allocator)[0] = 1;
    return c;
}

dynamic_array<uint8_t> Write(AudioMixerConstant& constant, Allocator& allocator)
{
    return kinevra_test::WriteStreamed(constant, &allocator);
}

// Gives the stream as a machine of the other byte order would store it. The swap follows the type
// tree because widths differ by field: words and floats turn round, while flags and name bytes
// stay as they are. It works on a copy, so the caller's native bytes can go on to the next reader.
dynamic_array<uint8_t> SwappedByTree(const dynamic_array<uint8_t>& bytes)
{
    TypeTree tree;
    kinevra_test::BuildDefaultTree<AudioMixerConstant>(tree);
    dynamic_array<uint8_t> swapped(kMemSerialization);
    swapped.assign(bytes.begin(), bytes.end());
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());
    return swapped;
}

// The four readers, each on the bytes in its own byte order.
struct Reader
{
    // Names the reader in the trace, as one loop body runs for all of them.
    const char* what;
    std::function<bool(const dynamic_array<uint8_t>& native, AudioMixerConstant&, Allocator&)> read;
};

// The template argument of ReadStreamed and the last argument of ReadByStoredTree tell the reader
// that its bytes are swapped. They must agree with what is passed, which is why the swapping sits
// inside each entry and not with the caller.
std::vector<Reader> AllReaders()
{
    return {
        {"native stream", [](const dynamic_array<uint8_t>& b, AudioMixerConstant& c, Allocator& a)
         { return kinevra_test::ReadStreamed<false>(b.data(), b.size(), c, &a); }},
        {"swapped stream",
         [](const dynamic_array<uint8_t>& b, AudioMixerConstant& c, Allocator& a)
         {
             const dynamic_array<uint8_t> s = SwappedByTree(b);
             return kinevra_test::ReadStreamed<true>(s.data(), s.size(), c, &a);
         }},
        {"stored tree",
         [](const dynamic_array<uint8_t>& b, AudioMixerConstant& c, Allocator& a)
         {
             TypeTree tree;
             kinevra_test::BuildDefaultTree<AudioMixerConstant>(tree);
             return kinevra_test::ReadByStoredTree(tree, b.data(), b.size(), c, &a);
         }},
        {"stored tree, swapped",
         [](const dynamic_array<uint8_t>& b, AudioMixerConstant& c, Allocator& a)
         {
             TypeTree tree;
             kinevra_test::BuildDefaultTree<AudioMixerConstant>(tree);
             const dynamic_array<uint8_t> s = SwappedByTree(b);
             return kinevra_test::ReadByStoredTree(tree, s.data(), s.size(), c, &a, true);
         }},
    };
}

// Looks at direct children alone and gives a null iterator when none has the name. The element of
// a vector is therefore two steps down, through Array and then data.
TypeTreeIterator Child(const TypeTreeIterator& node, const char* name)
{
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        if (std::strcmp(child.Name(), name) == 0)
            return child;
    return TypeTreeIterator();
}

// Little-endian stream words, as a hand-written file lays them out.
struct Bytes
{
    dynamic_array<uint8_t> data{kMemSerialization};
    Bytes& Word(uint32_t w)
    {
        // Lowest byte first, whatever the host's order: 0xABCD becomes CD AB 00 00.
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<uint8_t>(w >> (8 * i)));
        return *this;
    }
    Bytes& Float(float f)
    {
        uint32_t w;
        // Copies the bit pattern; a conversion to an integer would store -6.0f as a number and
        // lose the float's layout.
        std::memcpy(&w, &f, 4);
        return Word(w);
    }
    // Adds the bytes as they stand and pads nothing, so callers write the padding after flags and
    // names themselves.
    Bytes& Raw(std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes)
            data.push_back(b);
        return *this;
    }
};
} // namespace

TEST(AudioMixerConstant, RoundTripsThroughEveryReader)
{
    // The source record has an allocator apart from the readers', so a block left over points to
    // the side that lost it.
    CountingAllocator source;
    AudioMixerConstant* constant = MakeSampleConstant(source);
    ASSERT_TRUE(ValidateMixerConstant(*constant));
    const dynamic_array<uint8_t> written = Write(*constant, source);

    for (const Reader& reader : AllReaders())
    {
        SCOPED_TRACE(reader.what);
        CountingAllocator allocator;
        AudioMixerConstant* read = CreateMixerConstant(allocator);
        ASSERT_TRUE(reader.read(written, *read, allocator));
        EXPECT_TRUE(ValidateMixerConstant(*read));
        ASSERT_EQ(read->groupCount, 3u);
        EXPECT_EQ(read->groups[2].parentConstantIndex, 1);
        EXPECT_EQ(read->groups[2].pitchIndex, 5u);
        EXPECT_TRUE(read->groups[1].mute && !read->groups[1].solo);
        EXPECT_TRUE(read->groups[2].solo && read->groups[2].bypassEffects);
        EXPECT_EQ(read->groupGUIDs[2], MakeGUID(0x300));
        ASSERT_EQ(read->effectCount, 6u);
        EXPECT_EQ(read->effects[1].type, kMixerEffectSend);
        EXPECT_EQ(read->effects[1].sendTargetEffectIndex, 2u);
        EXPECT_EQ(read->effects[0].wetMixLevelIndex, kMixerNoIndex);
        EXPECT_TRUE(read->effects[5].bypass);
        ASSERT_EQ(read->effects[3].parameterCount, 2u);
        EXPECT_EQ(read->effects[3].parameterIndices[1], 8u);
        EXPECT_EQ(read->effects[0].parameterCount, 0u);
        // An array stored with count 0 comes back as a null pointer, not as an empty block, so
        // code using it must go by the count.
        EXPECT_TRUE(read->effects[0].parameterIndices.IsNull());
        EXPECT_EQ(read->effectGUIDs[5], MakeGUID(0x6000));
        EXPECT_EQ(read->numSideChainBuffers, 2u);
        ASSERT_EQ(read->snapshotCount, 2u);
        EXPECT_EQ(read->snapshots[1].nameHash, MixerNameHash("Quiet"));
        EXPECT_EQ(read->snapshots[1].values[1], -7.0f);
        EXPECT_EQ(read->snapshots[0].values[9], 3.25f);
        ASSERT_EQ(read->snapshots[1].transitionCount, 3u);
        EXPECT_EQ(read->snapshots[1].transitionTypes[2], 3u);
        EXPECT_EQ(read->snapshots[1].transitionIndices[2], 4u);
        EXPECT_EQ(read->snapshots[0].transitionCount, 0u);
        EXPECT_EQ(read->snapshotGUIDs[1], MakeGUID(0x20000));
        // Master and its zero take 7 bytes, so Music starts at offset 7. The plug-in names below
        // take 10 + 7 + 7 = 24 bytes with their zeros.
        EXPECT_STREQ(read->groupNameBuffer.Get() + 7, "Music");
        EXPECT_EQ(read->pluginEffectNameBufferLength, 24u);
        EXPECT_EQ(read->exposedParameterIndices[0], 1u);
        // Written again it is the same stream.
        const dynamic_array<uint8_t> again = Write(*read, allocator);
        // The comparison also covers fields that have no expectation above. The sizes are asserted
        // first because memcmp reads written.size() bytes from both buffers.
        ASSERT_EQ(again.size(), written.size());
        EXPECT_EQ(std::memcmp(again.data(), written.data(), written.size()), 0);
        DestroyMixerConstant(read, allocator);
        EXPECT_EQ(allocator.live, 0);
    }
    DestroyMixerConstant(constant, source);
    EXPECT_EQ(source.live, 0);
}

// One group, one effect without parameters, one snapshot with two values and one listed transition, a
// group name buffer of 5 bytes and no exposed parameters, byte by byte.
TEST(AudioMixerConstant, StreamsTheHandWrittenLayout)
{
    Bytes expected;
    // After the count comes parent -1 as all ones, then two indices, then the flags mute, solo and
    // bypass at one byte each with one byte of padding: 12 + 4 = 16.
    expected.Word(1).Word(0xFFFFFFFFu).Word(1).Word(0).Raw({1, 0, 1, 0}); // groups: 16-byte group
    expected.Word(1).Word(1).Word(2).Word(3).Word(4);                     // groupGUIDs
    // The type 0xFFFFFFFE is -2 as a signed word, which reads as the fader. Five words, the bypass
    // flag with three bytes of padding and the parameter count make 5 * 4 + 4 + 4 = 28 bytes; with
    // a count of 0 no indices follow.
    expected.Word(1)
        .Word(0xFFFFFFFEu)
        .Word(0)
        .Word(kMixerNoIndex)
        .Word(1)
        .Word(kMixerNoIndex)
        .Raw({1, 0, 0, 0})
        .Word(0);                                     // effects: 28-byte effect
    expected.Word(1).Word(5).Word(6).Word(7).Word(8); // effectGUIDs
    expected.Word(0);                                 // numSideChainBuffers
    // In order: one snapshot, its name hash, 2 values, then one transition type (5) and one
    // transition index (1). Types and indices each carry a count in the stream, though the record
    // keeps a single one for both.
    expected.Word(1).Word(0xABCD).Word(2).Float(-6).Float(1).Word(1).Word(5).Word(1).Word(1); // snapshots
    expected.Word(1).Word(9).Word(10).Word(11).Word(12);                                      // snapshotGUIDs
    // The stored length is 5 without the padding; the three zero bytes bring the next word back to
    // a multiple of 4.
    expected.Word(5).Raw({'M', 'a', 's', 't', 0}).Raw({0, 0, 0}); // groupNameBuffer + padding
    expected.Word(0);                                             // snapshotNameBuffer
    expected.Word(0);                                             // pluginEffectNameBuffer
    // Exposed names and indices have a count each as well, so the empty pair still takes two
    // words.
    expected.Word(0).Word(0);                                     // exposed parameters

    for (const Reader& reader : AllReaders())
    {
        SCOPED_TRACE(reader.what);
        CountingAllocator allocator;
        AudioMixerConstant* c = CreateMixerConstant(allocator);
        ASSERT_TRUE(reader.read(expected.data, *c, allocator));
        ASSERT_TRUE(ValidateMixerConstant(*c));
        EXPECT_EQ(c->groups[0].parentConstantIndex, -1);
        EXPECT_TRUE(c->groups[0].mute && !c->groups[0].solo && c->groups[0].bypassEffects);
        EXPECT_EQ(c->effects[0].type, kMixerEffectFader);
        EXPECT_EQ(c->effects[0].wetMixLevelIndex, 1u);
        EXPECT_EQ(c->effects[0].prevEffectIndex, kMixerNoIndex);
        EXPECT_TRUE(c->effects[0].bypass);
        EXPECT_EQ(c->effectGUIDs[0], MakeGUID(5));
        EXPECT_EQ(c->snapshots[0].values[0], -6.0f);
        EXPECT_EQ(c->snapshots[0].transitionIndices[0], 1u);
        // No word of the stream belongs to transitionType, so it keeps the 0 of a newly created
        // record.
        EXPECT_EQ(c->snapshots[0].transitionType, 0u);
        EXPECT_EQ(c->groupNameBufferLength, 5u);
        EXPECT_TRUE(c->snapshotNameBuffer.IsNull());
        EXPECT_EQ(c->exposedParameterCount, 0u);
        EXPECT_TRUE(c->exposedParameterNames.IsNull() && c->exposedParameterIndices.IsNull());
        // The lookup has to cope with null arrays and report a miss.
        EXPECT_EQ(FindExposedParameter(*c, "Anything"), -1);
        const dynamic_array<uint8_t> written = Write(*c, allocator);
        ASSERT_EQ(written.size(), expected.data.size());
        // Writing the record gives back the hand-written bytes, so the layout is pinned for the
        // writer as well as for the readers, padding included.
        EXPECT_EQ(std::memcmp(written.data(), expected.data.data(), written.size()), 0);
        DestroyMixerConstant(c, allocator);
        EXPECT_EQ(allocator.live, 0);
    }
}

TEST(AudioMixerConstant, NameBufferPaddingFollowsItsLength)
{
    // The padding fills the name bytes up to the next multiple of 4: 5 needs 3 more, 2 needs 2,
    // and 8 or 0 need none.
    const struct
    {
        std::vector<std::string> names;
        uint32_t length;
        size_t padding;
    } cases[] = {{{}, 0, 0}, {{"Mast"}, 5, 3}, {{"Abc", "Def"}, 8, 0}, {{"A"}, 2, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.length);
        CountingAllocator allocator;
        AudioMixerConstant* constant = CreateMixerConstant(allocator);
        AudioMixerConstant* empty = CreateMixerConstant(allocator);
        FillNames(constant->snapshotNameBuffer, constant->snapshotNameBufferLength, c.names, allocator);
        const size_t size = Write(*constant, allocator).size();
        // The second record has no names but still writes the buffer's length word, so the
        // difference between the two sizes is just the name bytes and their padding.
        EXPECT_EQ(size, Write(*empty, allocator).size() + c.length + c.padding);
        DestroyMixerConstant(constant, allocator);
        DestroyMixerConstant(empty, allocator);
        EXPECT_EQ(allocator.live, 0);
    }
}

TEST(AudioMixerConstant, TypeTreeNamesEveryFieldAndItsAlignment)
{
    TypeTree tree;
    kinevra_test::BuildDefaultTree<AudioMixerConstant>(tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "AudioMixerConstant");
    // The order matters as much as the names: the stream has no field names, so readers of plain
    // streams depend on this sequence. The walk below steps from sibling to sibling and expects
    // none after the last.
    const char* const fields[] = {"groups",
                                  "groupGUIDs",
                                  "effects",
                                  "effectGUIDs",
                                  "numSideChainBuffers",
                                  "snapshots",
                                  "snapshotGUIDs",
                                  "groupNameBuffer",
                                  "snapshotNameBuffer",
                                  "pluginEffectNameBuffer",
                                  "exposedParameterNames",
                                  "exposedParameterIndices"};
    TypeTreeIterator child = root.Children();
    for (const char* name : fields)
    {
        ASSERT_FALSE(child.IsNull()) << name;
        EXPECT_STREQ(child.Name(), name);
        child = child.Next();
    }
    EXPECT_TRUE(child.IsNull());

    const struct
    {
        const char* field;
        const char* element;
    } arrays[] = {{"groups", "GroupConstant"},   {"groupGUIDs", "GUID"},
                  {"effects", "EffectConstant"}, {"snapshots", "SnapshotConstant"},
                  {"groupNameBuffer", "char"},   {"exposedParameterNames", "unsigned int"}};
    for (const auto& a : arrays)
    {
        // A vector field holds an Array node, whose data child describes one element. The checks
        // go down these levels for each field.
        const TypeTreeIterator field = Child(root, a.field);
        EXPECT_STREQ(field.Type(), "vector") << a.field;
        const TypeTreeIterator array = Child(field, "Array");
        ASSERT_FALSE(array.IsNull()) << a.field;
        EXPECT_STREQ(Child(array, "data").Type(), a.element) << a.field;
    }
    EXPECT_STREQ(Child(root, "numSideChainBuffers").Type(), "unsigned int");
    // A name buffer may end at any byte, so its node must ask for alignment afterwards; without
    // the flag a reader by tree would take padding for the next length.
    for (const char* buffer : {"groupNameBuffer", "snapshotNameBuffer", "pluginEffectNameBuffer"})
        EXPECT_NE(Child(root, buffer).GetNode().m_MetaFlag & kMetaAlignAfter, 0u) << buffer;

    const TypeTreeIterator group = Child(Child(Child(root, "groups"), "Array"), "data");
    EXPECT_STREQ(Child(group, "parentConstantIndex").Type(), "int");
    EXPECT_STREQ(Child(group, "volumeIndex").Type(), "unsigned int");
    EXPECT_STREQ(Child(group, "mute").Type(), "bool");
    // Three one-byte flags end a group, and the last of them carries the alignment for all three.
    // In an effect the single bypass flag has to carry it.
    EXPECT_NE(Child(group, "bypassEffects").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    const TypeTreeIterator effect = Child(Child(Child(root, "effects"), "Array"), "data");
    EXPECT_STREQ(Child(effect, "type").Type(), "int");
    EXPECT_NE(Child(effect, "bypass").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    const TypeTreeIterator guid = Child(Child(Child(root, "groupGUIDs"), "Array"), "data");
    EXPECT_STREQ(Child(guid, "data[3]").Type(), "unsigned int");
    const TypeTreeIterator snapshot = Child(Child(Child(root, "snapshots"), "Array"), "data");
    EXPECT_STREQ(Child(Child(Child(snapshot, "values"), "Array"), "data").Type(), "float");
    EXPECT_FALSE(Child(snapshot, "transitionIndices").IsNull());
}

TEST(AudioMixerConstant, ATypeTreeReadKeepsDefaultsOfFieldsTheStoredTreeLacks)
{
    // Stored effects of an older layout, only their type and group, and their GUIDs.
    TreeMaker maker;
    // The first argument is the depth in the tree, so an entry belongs to the nearest one above it
    // with a smaller depth. Sizes of -1 mark nodes of variable length; the old effect is 8 bytes,
    // an int and an unsigned int, where the full one has more fields.
    maker.Add(0, "AudioMixerConstant", "Base", -1);
    maker.Add(1, "vector", "effects", -1);
    maker.Add(2, "Array", "Array", -1, 0, true);
    maker.Add(3, "int", "size", 4);
    maker.Add(3, "EffectConstant", "data", 8);
    maker.Add(4, "int", "type", 4);
    maker.Add(4, "unsigned int", "groupConstantIndex", 4);
    maker.Add(1, "vector", "effectGUIDs", -1);
    maker.Add(2, "Array", "Array", -1, 0, true);
    maker.Add(3, "int", "size", 4);
    maker.Add(3, "GUID", "data", 16);
    for (const char* word : {"data[0]", "data[1]", "data[2]", "data[3]"})
        maker.Add(4, "unsigned int", word, 4);
    Bytes bytes;
    // Two effects of two words each, -3 with group 0 and 1000 with group 0; -3 reads as the send.
    // The GUIDs in the line below are 1 to 4 and 5 to 8, so the second equals MakeGUID(5).
    bytes.Word(2).Word(0xFFFFFFFDu).Word(0).Word(1000).Word(0);
    bytes.Word(2).Word(1).Word(2).Word(3).Word(4).Word(5).Word(6).Word(7).Word(8);
    CountingAllocator allocator;
    AudioMixerConstant* c = CreateMixerConstant(allocator);
    ASSERT_TRUE(
        kinevra_test::ReadByStoredTree(maker.tree, bytes.data.data(), bytes.data.size(), *c, &allocator));
    ASSERT_EQ(c->effectCount, 2u);
    EXPECT_EQ(c->effects[0].type, kMixerEffectSend);
    EXPECT_EQ(c->effects[1].type, 1000);
    // Fields the stored tree lacks must keep kMixerNoIndex. A plain 0 would be a valid index and
    // would quietly link the effect to entry 0.
    EXPECT_EQ(c->effects[1].sendTargetEffectIndex, kMixerNoIndex);
    EXPECT_EQ(c->effects[1].wetMixLevelIndex, kMixerNoIndex);
    EXPECT_EQ(c->effects[1].prevEffectIndex, kMixerNoIndex);
    EXPECT_FALSE(c->effects[1].bypass);
    EXPECT_TRUE(c->effects[1].parameterIndices.IsNull());
    EXPECT_EQ(c->effectGUIDs[1], MakeGUID(5));
    // Without groups and snapshots the runtime cannot use it.
    EXPECT_FALSE(c->sharedCountsDiffer);
    // Effects and their GUIDs agree at 2 each, so no shared count is at odds; the record is
    // refused for what it lacks.
    EXPECT_FALSE(ValidateMixerConstant(*c));
    DestroyMixerConstant(c, allocator);
    EXPECT_EQ(allocator.live, 0);
}

TEST(AudioMixerConstant, LookupsByNameGUIDAndPluginType)
{
    CountingAllocator allocator;
    AudioMixerConstant* c = MakeSampleConstant(allocator);
    EXPECT_EQ(FindSnapshotByName(*c, "Quiet"), 1);
    EXPECT_EQ(FindSnapshotByName(*c, "Loud"), -1);
    // Two snapshots of one hash: the first wins.
    c->snapshots[0].nameHash = MixerNameHash("Quiet");
    EXPECT_EQ(FindSnapshotByName(*c, "Quiet"), 0);
    // The known check value of CRC-32 for these nine digits, so the name hash is the standard
    // CRC-32 of the text. Stored hashes depend on this never changing.
    EXPECT_EQ(MixerNameHash("123456789"), 0xCBF43926u);
    EXPECT_EQ(FindExposedParameter(*c, "MusicVolume"), 0);
    EXPECT_EQ(FindExposedParameter(*c, "musicvolume"), -1);
    EXPECT_EQ(FindGroupIndexByGUID(*c, MakeGUID(0x200)), 1);
    GUID almost = MakeGUID(0x200);
    // Flips the lowest bit of the last word, 0x203 to 0x202, so a comparison that left out part of
    // the GUID would still find group 1.
    almost.data[3] ^= 1;
    EXPECT_EQ(FindGroupIndexByGUID(*c, almost), -1);
    // The type less 1000 is the position in the name buffer: 1000 is the first name and 1002 the
    // third. With three names 1003 is past the end, and 999 lies below the range; both give null.
    EXPECT_STREQ(GetPluginEffectName(*c, 1000), "Echo Plus");
    EXPECT_STREQ(GetPluginEffectName(*c, 1002), "Flange");
    EXPECT_EQ(GetPluginEffectName(*c, 1003), nullptr);
    EXPECT_EQ(GetPluginEffectName(*c, 999), nullptr);

    AudioMixerConstant* empty = CreateMixerConstant(allocator);
    // A record with no arrays at all gives the same misses as a name that is not there, so callers
    // need no check beforehand.
    EXPECT_EQ(FindSnapshotByName(*empty, "Quiet"), -1);
    EXPECT_EQ(FindGroupIndexByGUID(*empty, kZeroGUID), -1);
    EXPECT_EQ(GetPluginEffectName(*empty, 1000), nullptr);
    DestroyMixerConstant(empty, allocator);

    // Plug-in definitions match by their whole name, in registry order.
    AudioEffectDefinition flange{};
    std::strcpy(flange.name, "Flange");
    AudioEffectDefinition longer{};
    std::strcpy(longer.name, "Flanger");
    // Flanger begins with Flange and stands first, so a match by prefix would return it. The two
    // equal definitions after it show that the earlier one wins.
    EffectDefinitionEntry* first = BuildEffectDescription(longer);
    EffectDefinitionEntry* second = BuildEffectDescription(flange);
    EffectDefinitionEntry* third = BuildEffectDescription(flange);
    const EffectDefinitionEntry* entries[] = {first, second, third};
    EXPECT_EQ(FindPluginEffectDefinition(*c, 1002, entries, 3), second);
    // Type 1001 is Chorus, which has a name in the record but no definition among the entries;
    // 1007 has no name to begin with. Both come back as null.
    EXPECT_EQ(FindPluginEffectDefinition(*c, 1001, entries, 3), nullptr);
    EXPECT_EQ(FindPluginEffectDefinition(*c, 1007, entries, 3), nullptr);
    // The entries were built without the counting allocator, so the live count at the end would
    // not show one that was forgotten.
    for (EffectDefinitionEntry* entry : {first, second, third})
        ReleaseEffectDefinitionEntry(entry);
    DestroyMixerConstant(c, allocator);
    EXPECT_EQ(allocator.live, 0);
}

TEST(AudioMixerConstant, NameReaderGivesEmptyNamesPastTheBuffer)
{
    // Read in turn this holds A, an empty name between two zeros, Bc, and D without a closing
    // zero. The empty name in the middle is a stored one, and reading goes on after it.
    const char buffer[] = {'A', 0, 0, 'B', 'c', 0, 'D'};
    MixerNameReader reader(buffer, sizeof(buffer));
    EXPECT_STREQ(reader.Next(), "A");
    EXPECT_STREQ(reader.Next(), "");
    EXPECT_STREQ(reader.Next(), "Bc");
    // The unended last string is no name.
    EXPECT_STREQ(reader.Next(), "");
    EXPECT_STREQ(reader.Next(), "");
    MixerNameReader none(nullptr, 0);
    // Next gives an empty string both for a stored empty name and past the end. NextStored returns
    // null at the end, so it is the call that can tell the two apart.
    EXPECT_EQ(none.NextStored(), nullptr);
}

TEST(AudioMixerConstant, DamagedRecordsAreRefused)
{
    // Each case spoils one thing in a sample that is otherwise valid. The sample has 10 values, 3
    // groups and 6 effects, so an index of 10, 3 or 6 is the first one out of range. In the parent
    // loop group 1 points to 2 while 2 already points to 1, so neither ever reaches the master,
    // although each parent index by itself is in range.
    const struct
    {
        const char* what;
        std::function<void(AudioMixerConstant&, Allocator&)> damage;
    } cases[] = {
        {"no snapshot", [](AudioMixerConstant& c, Allocator&) { c.snapshotCount = 0; }},
        {"no group", [](AudioMixerConstant& c, Allocator&) { c.groupCount = 0; }},
        {"an effect of type 0", [](AudioMixerConstant& c, Allocator&) { c.effects[2].type = 0; }},
        {"a plug-in past the names", [](AudioMixerConstant& c, Allocator&) { c.effects[5].type = 1003; }},
        {"a volume past the table", [](AudioMixerConstant& c, Allocator&) { c.groups[1].volumeIndex = 10; }},
        {"a pitch past the table", [](AudioMixerConstant& c, Allocator&) { c.groups[2].pitchIndex = 99; }},
        {"an effect of no group",
         [](AudioMixerConstant& c, Allocator&) { c.effects[0].groupConstantIndex = 3; }},
        {"a send past the effects",
         [](AudioMixerConstant& c, Allocator&) { c.effects[1].sendTargetEffectIndex = 6; }},
        {"a wet level past the table",
         [](AudioMixerConstant& c, Allocator&) { c.effects[4].wetMixLevelIndex = 10; }},
        {"a previous effect past the effects",
         [](AudioMixerConstant& c, Allocator&) { c.effects[3].prevEffectIndex = 6; }},
        {"a parameter past the table",
         [](AudioMixerConstant& c, Allocator&) { c.effects[3].parameterIndices[0] = 10; }},
        {"a transition past the table",
         [](AudioMixerConstant& c, Allocator&) { c.snapshots[1].transitionIndices[1] = 10; }},
        {"an exposed index past the table",
         [](AudioMixerConstant& c, Allocator&) { c.exposedParameterIndices[0] = 10; }},
        {"tables of two lengths", [](AudioMixerConstant& c, Allocator&) { c.snapshots[1].valueCount = 9; }},
        {"a master with a parent",
         [](AudioMixerConstant& c, Allocator&) { c.groups[0].parentConstantIndex = 1; }},
        {"a second root", [](AudioMixerConstant& c, Allocator&) { c.groups[2].parentConstantIndex = -1; }},
        {"a parent past the groups",
         [](AudioMixerConstant& c, Allocator&) { c.groups[2].parentConstantIndex = 3; }},
        {"a parent loop", [](AudioMixerConstant& c, Allocator&) { c.groups[1].parentConstantIndex = 2; }},
        {"a group its own parent",
         [](AudioMixerConstant& c, Allocator&) { c.groups[2].parentConstantIndex = 2; }},
        {"a name buffer without its last zero", [](AudioMixerConstant& c, Allocator&)
         { c.pluginEffectNameBuffer[c.pluginEffectNameBufferLength - 1] = 'x'; }},
        {"a counted array that is missing",
         [](AudioMixerConstant& c, Allocator& a)
         {
             // The block is given back before the pointer is cleared; otherwise nothing would lead
             // to it any more and the live count would end at 1.
             a.Deallocate(c.exposedParameterIndices.Get());
             c.exposedParameterIndices.Set(nullptr);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CountingAllocator allocator;
        AudioMixerConstant* constant = MakeSampleConstant(allocator);
        // The true counts are kept because some cases change them, and the release goes by counts:
        // with snapshotCount at 0 the arrays owned by the snapshots would not be found.
        const uint32_t groups = constant->groupCount;
        const uint32_t snapshots = constant->snapshotCount;
        const uint32_t values = constant->snapshots[1].valueCount;
        c.damage(*constant, allocator);
        EXPECT_FALSE(ValidateMixerConstant(*constant));
        // Restored after the check and before the release. The damaged indices can stay, since
        // they do not affect which blocks are given back.
        constant->groupCount = groups;
        constant->snapshotCount = snapshots;
        constant->snapshots[1].valueCount = values;
        DestroyMixerConstant(constant, allocator);
        EXPECT_EQ(allocator.live, 0);
    }
}

// Streams whose arrays of one count carry different counts read without running past either array, and
// the record is refused.
TEST(AudioMixerConstant, SharedCountsThatDifferAreRefusedByEveryReader)
{
    // Small streams in which one pair disagrees: effects with their parameters and one GUID fewer,
    // snapshots with two GUIDs, exposed names without indices.
    struct Counts
    {
        const char* what;
        // Element counts written to the stream, in pairs that share one count in the record:
        // effects with their GUIDs, snapshots with theirs, exposed names with their indices.
        uint32_t effects, effectGUIDs, snapshots, snapshotGUIDs, names, indices;
    };
    const Counts damages[] = {
        {"an effect GUID short", 2, 1, 1, 1, 0, 0},
        {"a snapshot GUID more", 0, 0, 1, 2, 0, 0},
        {"exposed indices missing", 0, 0, 1, 1, 1, 0},
    };
    for (const Counts& d : damages)
    {
        Bytes b;
        // One group with its GUID, in agreement, so that the pair under test is the only one at
        // odds.
        b.Word(1).Word(0xFFFFFFFFu).Word(0).Word(0).Raw({0, 0, 0, 0}).Word(1).Word(1).Word(2).Word(3).Word(4);
        b.Word(d.effects);
        // Each effect stores one parameter index. A reader that drops the effects must therefore
        // also give back an array inside each of them.
        for (uint32_t i = 0; i < d.effects; ++i)
            b.Word(1)
                .Word(0)
                .Word(kMixerNoIndex)
                .Word(kMixerNoIndex)
                .Word(kMixerNoIndex)
                .Raw({0, 0, 0, 0})
                .Word(1)
                .Word(0);
        b.Word(d.effectGUIDs);
        for (uint32_t i = 0; i < 4 * d.effectGUIDs; ++i)
            b.Word(i);
        b.Word(0).Word(d.snapshots);
        // Hash 7, one value, one transition type and one transition index, so the snapshots' own
        // arrays agree and do not add a second fault.
        for (uint32_t i = 0; i < d.snapshots; ++i)
            b.Word(7).Word(1).Float(0).Word(1).Word(0).Word(1).Word(0);
        b.Word(d.snapshotGUIDs);
        for (uint32_t i = 0; i < 4 * d.snapshotGUIDs; ++i)
            b.Word(i);
        // Three empty name buffers, followed by the count of the exposed names.
        b.Word(0).Word(0).Word(0).Word(d.names);
        for (uint32_t i = 0; i < d.names; ++i)
            b.Word(i);
        b.Word(d.indices);
        for (uint32_t i = 0; i < d.indices; ++i)
            b.Word(0);
        for (const Reader& reader : AllReaders())
        {
            SCOPED_TRACE(std::string(d.what) + ", " + reader.what);
            CountingAllocator allocator;
            AudioMixerConstant* read = CreateMixerConstant(allocator);
            // Reading still succeeds, as the stream itself is complete and each array is read by
            // its own stored count. The mismatch is noted in a flag, and it is validation that
            // refuses the record.
            EXPECT_TRUE(reader.read(b.data, *read, allocator));
            EXPECT_TRUE(read->sharedCountsDiffer);
            // A pair at odds is dropped whole, so its count ends at 0. In the case with the extra
            // snapshot GUID both of these counts are 0 from the start, so there the flag alone is
            // the test.
            EXPECT_EQ(read->effectCount + read->exposedParameterCount, 0u);
            EXPECT_FALSE(ValidateMixerConstant(*read));
            DestroyMixerConstant(read, allocator);
            // The effects' parameter arrays went back with the effects.
            EXPECT_EQ(allocator.live, 0);
        }
    }

    // A snapshot whose transition indices are stored with one entry fewer than its types.
    CountingAllocator allocator;
    Bytes bytes;
    // Hash, one value of 0, two transition types (1 and 2) but a single index (0).
    bytes.Word(MixerNameHash("Quiet")).Word(1).Float(0).Word(2).Word(1).Word(2).Word(1).Word(0);
    // The snapshot stands alone here, without a mixer constant around it, so the test releases its
    // arrays and then the record itself.
    SnapshotConstant* read = kinevra::NewRecords<SnapshotConstant>(allocator, 1);
    ASSERT_TRUE(kinevra_test::ReadStreamed<false>(bytes.data.data(), bytes.data.size(), *read, &allocator));
    EXPECT_TRUE(read->transitionCountsDiffer);
    EXPECT_EQ(read->transitionCount, 0u);
    // Neither list survives when their lengths differ; keeping the longer one would leave a type
    // without its index.
    EXPECT_TRUE(read->transitionTypes.IsNull() && read->transitionIndices.IsNull());
    ReleaseSnapshotArrays(*read, allocator);
    allocator.Deallocate(read);
    EXPECT_EQ(allocator.live, 0);
    AudioMixerConstant* c = MakeSampleConstant(allocator);
    // Such a snapshot inside a record refuses the record.
    c->snapshots[1].transitionCountsDiffer = true;
    EXPECT_FALSE(ValidateMixerConstant(*c));
    DestroyMixerConstant(c, allocator);
    EXPECT_EQ(allocator.live, 0);
}
