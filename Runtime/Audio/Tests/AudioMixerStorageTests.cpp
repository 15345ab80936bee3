/*
 * Writes mixer, group and snapshot objects into memory buffers and reads them back along two
 * paths, one streamed and one led by a type tree, then compares the copies with the originals. One
 * writer makes the bytes for both readers, and each reader reports failure through its bool. The
 * constant the tests store is built by hand with the smallest useful contents, and its GUIDs match
 * the IDs given to the group and snapshot objects. Objects made during a test live until the test
 * ends.
 */
#include "Runtime/Animation/Kinevra/Constants/NewRecords.h"
#include "Runtime/Audio/Mixer/AudioMixerConstantTransfer.h"
#include "Runtime/Audio/Mixer/AudioMixerGroup.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The mixer, group and snapshot assets' stored forms; a damaged constant read with a mixer is dropped.

namespace
{
// Owns the objects a test makes. The vector holds pointers, so references returned by Make stay
// valid as more objects are added.
class MixerAssets
{
public:
    ~MixerAssets()
    {
        // Runs in creation order, so in the first test the mixer goes before the groups and
        // snapshot that refer to it.
        for (Object* object : m_Objects)
            Object::DestroyAndFree(object);
    }
    template <typename T>
    T& Make()
    {
        T* object = static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
        m_Objects.push_back(object);
        return *object;
    }

private:
    std::vector<Object*> m_Objects;
};

dynamic_array<uint8_t> WriteMixerAsset(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(cacher);
    object.VirtualRedirectTransfer(transfer);
    // Finishes the transfer while the cacher and the buffer it was given are still alive; only
    // then is the buffer returned.
    transfer.CompleteWriting();
    return bytes;
}

// The bytes read into the object by the tree the object's class gives; false when the reader failed.
bool ReadMixerAssetByTree(Object& into, dynamic_array<uint8_t>& bytes)
{
    // The tree comes from the target object itself, so it describes the layout of the current
    // class and not one stored with the bytes.
    TypeTree tree(kMemTypeTree);
    {
        // The inner scope ends the building transfer before the tree's root is used for reading.
        TypeTreeBuildTransfer transfer(tree, 0);
        TransferObjectData(into, transfer);
    }
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemDefault);
    TransferObjectData(into, transfer);
    const bool failed = transfer.HasError();
    transfer.EndReading();
    return !failed;
}

// Stricter than the read by tree: the end position must also equal the buffer size, so a read that
// stops short fails even without an error. EndReading stands first in the condition and so runs
// after a failed read too.
bool ReadMixerAssetStreamed(Object& into, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    BlockReadTransferNative transfer(0, kMemDefault);
    transfer.SetCacheReader(cacher, 0, bytes.size());
    into.VirtualRedirectTransfer(transfer);
    const bool failed = transfer.HasError();
    return transfer.EndReading() == bytes.size() && !failed;
}

// Sizes an array whose pointer and count are separate fields, through a temporary view over both.
// The caller fills the returned elements; resizing the same array again may move them.
template <typename T>
T* ArrayOf(kinevra::OffsetPtr<T>& data, uint32_t& count, uint32_t n, kinevra::memory::Allocator& allocator)
{
    kinevra::OffsetPtrArray<T> array(data, count, &allocator);
    EXPECT_TRUE(array.Resize(n));
    return data.Get();
}

// One master group, one snapshot of two values ("Snapshot"), named "Master".
AudioMixerConstant* SmallestConstant(kinevra::memory::Allocator& allocator)
{
    AudioMixerConstant* c = CreateMixerConstant(allocator);
    // Serves both GUID arrays, which get one entry each, in step with the single group and single
    // snapshot.
    uint32_t count = 0;
    // Selects entry 1 of the snapshot's two values, the 1.0 set below. Indices must stay under
    // that count of 2.
    ArrayOf(c->groups, c->groupCount, 1, allocator)[0].pitchIndex = 1;
    ArrayOf(c->groupGUIDs, count, 1, allocator)[0] = GUID{{1, 2, 3, 4}};
    SnapshotConstant& snapshot = ArrayOf(c->snapshots, c->snapshotCount, 1, allocator)[0];
    // Only the hash is set here, no text; FindSnapshotByName with the same string later gives
    // index 0.
    snapshot.nameHash = MixerNameHash("Snapshot");
    float* values = ArrayOf(snapshot.values, snapshot.valueCount, 2, allocator);
    values[0] = -6.0f;
    values[1] = 1.0f;
    ArrayOf(c->snapshotGUIDs, count, 1, allocator)[0] = GUID{{5, 6, 7, 8}};
    // Seven bytes are the six letters and the terminating zero.
    std::memcpy(ArrayOf(c->groupNameBuffer, c->groupNameBufferLength, 7, allocator), "Master", 7);
    return c;
}
} // namespace

TEST(AudioMixerStorage, MixerGroupAndSnapshotKeepTheirFieldsAndConstant)
{
    MixerAssets assets;
    AudioMixer& mixer = assets.Make<AudioMixer>();
    AudioMixerGroup& master = assets.Make<AudioMixerGroup>();
    AudioMixerGroup& output = assets.Make<AudioMixerGroup>();
    AudioMixerSnapshot& snapshot = assets.Make<AudioMixerSnapshot>();
    mixer.SetName("Mix");
    // Built from the mixer's own allocator, because the mixer is handed the pointer and the test
    // never frees it.
    mixer.SetMixerConstant(SmallestConstant(mixer.GetAllocator()));
    mixer.SetMasterGroup(&master);
    mixer.SetOutputGroup(&output);
    mixer.AddSnapshot(&snapshot);
    mixer.SetStartSnapshot(&snapshot);
    mixer.SetSuspendThreshold(-60.0f);
    mixer.SetEnableSuspend(false);
    mixer.SetUpdateMode(1);
    master.SetAudioMixer(&mixer);
    master.SetGroupID(GUID{{1, 2, 3, 4}});
    master.AddChild(&output);
    snapshot.SetAudioMixer(&mixer);
    snapshot.SetSnapshotID(GUID{{5, 6, 7, 8}});

    for (bool byTree : {false, true})
    {
        SCOPED_TRACE(byTree ? "by tree" : "streamed");
        // Takes the bytes by value so that the temporary from WriteMixerAsset can be passed on to
        // readers that want a non-const reference.
        auto read = [byTree](Object& into, dynamic_array<uint8_t> bytes)
        { return byTree ? ReadMixerAssetByTree(into, bytes) : ReadMixerAssetStreamed(into, bytes); };
        // Fresh copies for each path, so no value can be left over from the other one.
        AudioMixer& mixerCopy = assets.Make<AudioMixer>();
        AudioMixerGroup& groupCopy = assets.Make<AudioMixerGroup>();
        AudioMixerSnapshot& snapshotCopy = assets.Make<AudioMixerSnapshot>();
        // Covers the writes as well as the reads: a valid constant must pass through both without
        // a log entry.
        LogCapture capture;
        ASSERT_TRUE(read(mixerCopy, WriteMixerAsset(mixer)));
        ASSERT_TRUE(read(groupCopy, WriteMixerAsset(master)));
        ASSERT_TRUE(read(snapshotCopy, WriteMixerAsset(snapshot)));
        EXPECT_TRUE(capture.Entries().empty());
        EXPECT_STREQ(mixerCopy.GetName(), "Mix");
        // References are stored, not the objects behind them, so the copy points at the original
        // group.
        EXPECT_EQ(mixerCopy.GetMasterGroup(), PPtr<AudioMixerGroup>(&master));
        EXPECT_EQ(mixerCopy.GetOutputGroup(), PPtr<AudioMixerGroup>(&output));
        ASSERT_EQ(mixerCopy.GetSnapshots().size(), 1u);
        EXPECT_EQ(mixerCopy.GetStartSnapshot(), PPtr<AudioMixerSnapshot>(&snapshot));
        EXPECT_EQ(mixerCopy.GetSuspendThreshold(), -60.0f);
        EXPECT_FALSE(mixerCopy.GetEnableSuspend());
        EXPECT_EQ(mixerCopy.GetUpdateMode(), 1);
        const AudioMixerConstant* constant = mixerCopy.GetMixerConstant();
        ASSERT_NE(constant, nullptr);
        EXPECT_EQ(FindSnapshotByName(*constant, "Snapshot"), 0);
        EXPECT_EQ(constant->snapshots[0].values[0], -6.0f);
        EXPECT_EQ(groupCopy.GetAudioMixer(), &mixer);
        EXPECT_EQ(groupCopy.GetGroupID(), (GUID{{1, 2, 3, 4}}));
        ASSERT_EQ(groupCopy.GetChildren().size(), 1u);
        EXPECT_EQ(snapshotCopy.GetAudioMixer(), &mixer);
        EXPECT_EQ(snapshotCopy.GetSnapshotID(), (GUID{{5, 6, 7, 8}}));
        // A second read replaces the constant.
        ASSERT_TRUE(read(mixerCopy, WriteMixerAsset(mixer)));
        EXPECT_NE(mixerCopy.GetMixerConstant(), nullptr);
    }
}

TEST(AudioMixerStorage, AMixerRefusesADamagedConstantAndWritesAnEmptyOneWithoutAny)
{
    MixerAssets assets;
    AudioMixer& mixer = assets.Make<AudioMixer>();
    mixer.SetName("Broken");
    AudioMixerConstant* constant = SmallestConstant(mixer.GetAllocator());
    // With two values the valid indices are 0 and 1, so 2 is the first one out of range.
    constant->groups[0].volumeIndex = 2;
    mixer.SetMixerConstant(constant);
    // Written before the capture starts, so the message counted below comes from reading.
    const dynamic_array<uint8_t> damaged = WriteMixerAsset(mixer);
    {
        AudioMixer& copy = assets.Make<AudioMixer>();
        LogCapture capture;
        // The reader needs a non-const buffer, hence a copy of the const one.
        dynamic_array<uint8_t> bytes(kMemSerialization);
        bytes.assign(damaged.begin(), damaged.end());
        // The rest of the object reads on: only the constant is dropped.
        ASSERT_TRUE(ReadMixerAssetStreamed(copy, bytes));
        // The test never names the copy, so "Broken" in the message shows that the name was read
        // before the constant was refused.
        EXPECT_EQ(capture.Count("AudioMixer Broken has invalid mixer data."), 1);
        EXPECT_EQ(copy.GetMixerConstant(), nullptr);
    }

    AudioMixer& empty = assets.Make<AudioMixer>();
    empty.SetName("Empty");
    // One capture spans writing and reading; the two steps log different messages, each expected
    // once.
    LogCapture capture;
    dynamic_array<uint8_t> written = WriteMixerAsset(empty);
    EXPECT_EQ(capture.Count("Unable to generate valid runtime data for serialization of AudioMixer: Empty."),
              1);
    AudioMixer& copy = assets.Make<AudioMixer>();
    // A missing constant still leaves bytes that read without error. This goes by tree, where the
    // damaged case was streamed.
    ASSERT_TRUE(ReadMixerAssetByTree(copy, written));
    EXPECT_EQ(capture.Count("AudioMixer Empty has invalid mixer data."), 1);
    EXPECT_EQ(copy.GetMixerConstant(), nullptr);
}
