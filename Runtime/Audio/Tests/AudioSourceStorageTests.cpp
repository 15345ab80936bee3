/*
 * Source objects are filled, written to a byte array by the block writer, and read into a second
 * source, after which the two are compared field by field. Data in an older layout comes from
 * small record structs: one Transfer method yields both the type tree and the bytes, so the
 * source's own transfer code meets the old version number and upgrades what it reads. Readers work
 * over the caller's byte array, which has to outlive them. Sources are created by hand and belong
 * to no scene, so each test destroys the ones it made.
 */
#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Source/AudioSourceTransfer.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Tests/TransferTestSupport.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <gtest/gtest.h>

// The source's stored form: version 4 through every back end, and older versions upgraded when read by
// their stored tree.

namespace
{
// The caller owns the returned object and must pass it to Object::DestroyAndFree. The cast relies
// on the type record handed over being that of AudioSource.
AudioSource& NewStoredSource()
{
    return *static_cast<AudioSource*>(
        Object::CreateObjectOfType(AudioSource::GetClassTypeRecord(), 0, kMemBaseObject));
}

dynamic_array<uint8_t> WriteSource(AudioSource& source)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(0);
    transfer.SetCacheWriter(cacher);
    TransferObjectData(source, transfer);
    // The write is finished before the array is handed out, while the cacher and the transfer that
    // refer to it still exist.
    transfer.CompleteWriting();
    return bytes;
}

// Reader is one of the block readers, which get no type tree and so take the fields purely by
// position. Flags matter for the swapped reader, which is given kSwapEndianess. The result is
// false once the reader has recorded an error, and that is how a truncated copy is noticed.
template <class Reader>
bool ReadSource(AudioSource& source, dynamic_array<uint8_t>& bytes, uint32_t flags = 0)
{
    MemoryCacheReader cacher(bytes);
    Reader transfer(flags);
    transfer.SetCacheReader(cacher, 0, bytes.size());
    TransferObjectData(source, transfer);
    transfer.EndReading();
    return !transfer.HasError();
}

// Written by a record of an older layout: its tree and bytes, read into a source by that tree.
template <class Record>
void ReadOlderRecord(Record& record, AudioSource& source)
{
    TypeTree tree(kMemTypeTree);
    {
        TypeTreeBuildTransfer build(tree, 0, &record, sizeof(Record));
        // The record's Transfer lists only its fields, so the root node is opened here by hand,
        // and the SetVersion call inside Transfer applies to it. For a real source
        // TransferObjectData supplies the root, as TreeOf shows.
        build.BeginTransfer("Base", "AudioSource", &record, kNoTransferFlags);
        record.Transfer(build);
        build.EndTransfer();
    }
    dynamic_array<uint8_t> bytes(kMemSerialization);
    {
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer transfer(0);
        transfer.SetCacheWriter(cacher);
        // The same Transfer that built the tree writes the bytes, so both have the same fields in
        // the same order. If they differed, the tree would describe the wrong offsets.
        record.Transfer(transfer);
        transfer.CompleteWriting();
    }
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    // The tree given here is the record's, not the source's. A field the record lacks keeps the
    // value the fresh source had: a version 1 record has no MaxDistance, so the source's 500 stays
    // and becomes the end of the curve built for it.
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemDefault);
    TransferObjectData(source, transfer);
    transfer.EndReading();
}

TypeTree TreeOf(AudioSource& source)
{
    TypeTree tree(kMemTypeTree);
    TypeTreeBuildTransfer transfer(tree, 0);
    TransferObjectData(source, transfer);
    return tree;
}

void ExpectSameCurve(const AnimationCurveFloat& a, const AnimationCurveFloat& b)
{
    // An ASSERT in a void helper leaves only this helper, and the caller goes on. It keeps the
    // loop from asking the shorter curve for a key it does not have.
    ASSERT_EQ(a.GetKeyCount(), b.GetKeyCount());
    for (int i = 0; i < a.GetKeyCount(); ++i)
    {
        // Storage copies the floats without arithmetic, so the comparison is exact and has no
        // tolerance.
        EXPECT_EQ(a.GetKey(i).time, b.GetKey(i).time);
        EXPECT_EQ(a.GetKey(i).value, b.GetKey(i).value);
        EXPECT_EQ(a.GetKey(i).inSlope, b.GetKey(i).inSlope);
        EXPECT_EQ(a.GetKey(i).outSlope, b.GetKey(i).outSlope);
    }
    EXPECT_EQ(a.GetPreInfinity(), b.GetPreInfinity());
    EXPECT_EQ(a.GetPostInfinity(), b.GetPostInfinity());
}

// Compares the settings and curves. The object references and the enabled state, which are also
// stored, are left out; FillSource does not set them either.
void ExpectSameSource(AudioSource& a, AudioSource& b)
{
    EXPECT_EQ(a.GetVolume(), b.GetVolume());
    EXPECT_EQ(a.GetPitch(), b.GetPitch());
    EXPECT_EQ(a.GetLoop(), b.GetLoop());
    EXPECT_EQ(a.GetPlayOnAwake(), b.GetPlayOnAwake());
    EXPECT_EQ(a.GetSpatialize(), b.GetSpatialize());
    EXPECT_EQ(a.Mute, b.Mute);
    EXPECT_EQ(a.SpatializePostEffects, b.SpatializePostEffects);
    EXPECT_EQ(a.Priority, b.Priority);
    EXPECT_EQ(a.DopplerLevel, b.DopplerLevel);
    EXPECT_EQ(a.MinDistance, b.MinDistance);
    EXPECT_EQ(a.MaxDistance, b.MaxDistance);
    EXPECT_EQ(a.Pan2D, b.Pan2D);
    EXPECT_EQ(a.rolloffMode, b.rolloffMode);
    EXPECT_EQ(a.BypassEffects, b.BypassEffects);
    EXPECT_EQ(a.BypassListenerEffects, b.BypassListenerEffects);
    EXPECT_EQ(a.BypassReverbZones, b.BypassReverbZones);
    ExpectSameCurve(a.rolloffCustomCurve, b.rolloffCustomCurve);
    ExpectSameCurve(a.panLevelCustomCurve, b.panLevelCustomCurve);
    ExpectSameCurve(a.spreadCustomCurve, b.spreadCustomCurve);
    ExpectSameCurve(a.reverbZoneMixCustomCurve, b.reverbZoneMixCustomCurve);
}

// Every setting differs from its default, so a field read into the wrong place shows.
void FillSource(AudioSource& source)
{
    source.SetVolume(0.75f);
    source.SetPitch(-1.5f);
    source.SetLoop(true);
    source.SetPlayOnAwake(false);
    source.SetSpatialize(true);
    source.Mute = true;
    source.SpatializePostEffects = true;
    source.Priority = 17;
    source.DopplerLevel = 2.5f;
    source.MinDistance = 3.0f;
    source.MaxDistance = 40.0f;
    source.Pan2D = -0.25f;
    source.rolloffMode = AudioSource::kRolloffCustom;
    source.BypassEffects = true;
    source.BypassReverbZones = true;
    // The two slopes differ in sign and size, so a reader that exchanged them would be noticed.
    Keyframe<float> key(0.5f, 0.25f);
    key.inSlope = -1.0f;
    key.outSlope = 2.0f;
    // A fresh source has an empty rolloff curve, so these two keys, added in time order, are all
    // it holds.
    source.rolloffCustomCurve.AddKey(Keyframe<float>(0.0f, 1.0f));
    source.rolloffCustomCurve.AddKey(key);
    // The two ends get different modes, so exchanging them shows in ExpectSameCurve.
    source.rolloffCustomCurve.SetPreInfinity(kCurveLoop);
    source.rolloffCustomCurve.SetPostInfinity(kCurvePingPong);
    // Changes the value in place. This needs the single spread key that a fresh source comes with;
    // the key count stays 1.
    source.spreadCustomCurve.GetKeys()[0].value = 0.5f;
    source.reverbZoneMixCustomCurve.SetPostInfinity(kCurveLoop);
}

// Version 4 written and read back by the native, swapped and tree readers is unchanged, curve infinity
// modes included; its tree lists the fields in the stored order.
TEST(AudioSourceStorage, Version4ComesBackThroughEveryReader)
{
    AudioSource& stored = NewStoredSource();
    FillSource(stored);
    dynamic_array<uint8_t> bytes = WriteSource(stored);

    AudioSource& native = NewStoredSource();
    ASSERT_TRUE(ReadSource<BlockReadTransferNative>(native, bytes));
    ExpectSameSource(stored, native);
    // Only a version other than 4 sets the upgrade mark, so reading current data must leave it
    // clear.
    EXPECT_FALSE(native.HasLegacyUpgrade());

    TypeTree tree = TreeOf(stored);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 4);
    // The order matters as much as the names: the block readers see no names, so moving a field
    // would make them read its bytes into another one.
    const char* const kNames[] = {"m_GameObject",
                                  "m_Enabled",
                                  "OutputAudioMixerGroup",
                                  "m_audioClip",
                                  "m_PlayOnAwake",
                                  "m_Volume",
                                  "m_Pitch",
                                  "Loop",
                                  "Mute",
                                  "Spatialize",
                                  "SpatializePostEffects",
                                  "Priority",
                                  "DopplerLevel",
                                  "MinDistance",
                                  "MaxDistance",
                                  "Pan2D",
                                  "rolloffMode",
                                  "BypassEffects",
                                  "BypassListenerEffects",
                                  "BypassReverbZones",
                                  "rolloffCustomCurve",
                                  "panLevelCustomCurve",
                                  "spreadCustomCurve",
                                  "reverbZoneMixCustomCurve"};
    TypeTreeIterator child = tree.Root().Children();
    for (const char* name : kNames)
    {
        // Stops before Name is asked of a null iterator when the tree has fewer children than the
        // list.
        ASSERT_FALSE(child.IsNull());
        EXPECT_STREQ(child.Name(), name);
        child = child.Next();
    }
    // Catches a field added after the last listed one, which the loop alone would miss.
    EXPECT_TRUE(child.IsNull());

    // The swap works in place, so it gets a copy; the original bytes are needed again for the tree
    // reader. The tree is required because raw bytes do not tell field widths: the four bytes of a
    // float are reversed, while a one-byte bool stays as it is.
    dynamic_array<uint8_t> swapped = bytes;
    SwapDataByTypeTree(tree.Root(), swapped.data(), 0, swapped.size());
    AudioSource& bigEndian = NewStoredSource();
    ASSERT_TRUE(ReadSource<BlockReadTransferSwapped>(bigEndian, swapped, kSwapEndianess));
    ExpectSameSource(stored, bigEndian);

    AudioSource& byTree = NewStoredSource();
    {
        MemoryCacheReader cacher(bytes);
        TypeTreeReadTransfer transfer;
        transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemDefault);
        TransferObjectData(byTree, transfer);
        transfer.EndReading();
    }
    ExpectSameSource(stored, byTree);
    EXPECT_FALSE(byTree.HasLegacyUpgrade());

    for (AudioSource* source : {&stored, &native, &bigEndian, &byTree})
        Object::DestroyAndFree(source);
}

// Cut short anywhere, a stored source is reported as damaged rather than read past its end.
TEST(AudioSourceStorage, ADamagedCopyIsRefused)
{
    AudioSource& stored = NewStoredSource();
    FillSource(stored);
    const dynamic_array<uint8_t> bytes = WriteSource(stored);
    // The lengths are an empty array, a cut near the start, one in the middle, and one a single
    // byte short. The last is the strictest, since every field but the end of the final one is
    // still there.
    for (size_t length : {size_t(0), size_t(7), bytes.size() / 2, bytes.size() - 1})
    {
        SCOPED_TRACE(length);
        dynamic_array<uint8_t> cut(kMemSerialization);
        // The reader takes its limit from the array's size, so the cut has to be a shorter array
        // of its own. The new source per length keeps results of one read out of the next.
        cut.assign(bytes.begin(), bytes.begin() + length);
        AudioSource& read = NewStoredSource();
        EXPECT_FALSE(ReadSource<BlockReadTransferNative>(read, cut));
        Object::DestroyAndFree(&read);
    }
    Object::DestroyAndFree(&stored);
}

// Version 2: curves over absolute distance.
struct SourceVersion2
{
    // Differs from the 500 of a fresh source, so the rescaling is seen to use the stored value: 50
    // / 100 gives 0.5, while 50 / 500 would give 0.1.
    float MaxDistance = 100.0f;
    AnimationCurveFloat rolloffCustomCurve;
    AnimationCurveFloat reverbZoneMixCustomCurve;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // The tree reader matches fields by name, so the members of these records must be spelled
        // as the source's transfer code asks for them.
        TRANSFER(MaxDistance);
        TRANSFER(rolloffCustomCurve);
        TRANSFER(reverbZoneMixCustomCurve);
    }
};

// Version 1: volumes and a rolloff factor instead of curves.
struct SourceVersion1
{
    float m_Volume = 1.0f;
    // This and the next two fields have no counterpart in the version 4 list; what they say
    // survives only in the rolloff curve built from them.
    float m_MinVolume = 0.0f;
    float m_MaxVolume = 1.0f;
    float m_RolloffFactor = 1.0f;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(m_Volume);
        TRANSFER(m_MinVolume);
        TRANSFER(m_MaxVolume);
        TRANSFER(m_RolloffFactor);
    }
};

// One field is enough, as the case needs only a version number other than 4. The volume differs
// from the default of 1, which proves the record was really read.
struct SourceVersion3
{
    float m_Volume = 0.5f;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(m_Volume);
    }
};

// A version-2 key at distance 50 of 100 lands at 0.5, its slopes steepened to match; the reverb curve
// stays as it was.
TEST(AudioSourceStorage, Version2CurvesAreRescaledToNormalisedDistance)
{
    SourceVersion2 record;
    Keyframe<float> key(50.0f, 0.5f);
    // A slope is value per unit of distance. Dividing times by 100 multiplies slopes by 100, so
    // -0.01 becomes -1 and -0.02 becomes -2.
    key.inSlope = -0.01f;
    key.outSlope = -0.02f;
    record.rolloffCustomCurve.AddKey(key);
    // Placed at the same distance as the rolloff key, so a rescaling applied to this curve too
    // would show as 0.5 instead of 50.
    record.reverbZoneMixCustomCurve.AddKey(Keyframe<float>(50.0f, 1.0f));
    AudioSource& source = NewStoredSource();
    ReadOlderRecord(record, source);
    ASSERT_EQ(source.rolloffCustomCurve.GetKeyCount(), 1);
    EXPECT_FLOAT_EQ(source.rolloffCustomCurve.GetKey(0).time, 0.5f);
    EXPECT_FLOAT_EQ(source.rolloffCustomCurve.GetKey(0).inSlope, -1.0f);
    EXPECT_FLOAT_EQ(source.rolloffCustomCurve.GetKey(0).outSlope, -2.0f);
    EXPECT_EQ(source.reverbZoneMixCustomCurve.GetKey(0).time, 50.0f);
    EXPECT_TRUE(source.HasLegacyUpgrade());
    Object::DestroyAndFree(&source);
}

// Rolloff factor 1, volume 1, volumes 0..1: g(0) falls back to 1, g(0.1) = 10 is limited to 1; the curve
// is custom and over absolute distance up to the maximum.
TEST(AudioSourceStorage, Version1BuildsALegacyRolloffCurve)
{
    SourceVersion1 record;
    AudioSource& source = NewStoredSource();
    ReadOlderRecord(record, source);
    EXPECT_EQ(source.rolloffMode, AudioSource::kRolloffCustom);
    const AnimationCurveFloat& curve = source.rolloffCustomCurve;
    // Guards the reads of keys 0 to 2 below.
    ASSERT_GE(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(0).value, 1.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(1).time, 0.1f);
    EXPECT_EQ(curve.GetKey(1).value, 1.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(2).time, 0.2f);
    EXPECT_EQ(curve.GetKey(curve.GetKeyCount() - 1).time, 500.0f);
    // With a factor of 1 the gain is one over the distance, here 1 / 500 = 0.002, which lies
    // within 0..1 and is not limited.
    EXPECT_NEAR(curve.GetKey(curve.GetKeyCount() - 1).value, 1.0f / 500.0f, 1e-6f);
    // 0.1 doubling below 500: 0.1 .. 409.6, thirteen keys between the ends.
    EXPECT_EQ(curve.GetKeyCount(), 15);
    EXPECT_TRUE(source.HasLegacyUpgrade());
    Object::DestroyAndFree(&source);
}

// Any version other than 4 marks the source: its check then keeps a formerly 2-D sound 2-D.
TEST(AudioSourceStorage, AnOlderVersionMarksTheSourceForThe2DUpgrade)
{
    AudioClip& clip = *static_cast<AudioClip*>(
        Object::CreateObjectOfType(AudioClip::GetClassTypeRecord(), 0, kMemBaseObject));
    SampleClip::Description description;
    // Marks the clip as 2-D in the old sense, where the clip and not the source decided.
    description.legacy3D = false;
    clip.SetDescription(description, StreamedResource());

    SourceVersion3 record;
    AudioSource& upgraded = NewStoredSource();
    ReadOlderRecord(record, upgraded);
    EXPECT_EQ(upgraded.GetVolume(), 0.5f);
    EXPECT_TRUE(upgraded.HasLegacyUpgrade());
    // The clip has to be in place before the check runs, and the record read before both, because
    // the upgrade combines the mark on the source with the clip's old setting.
    upgraded.SetClip(&clip);
    upgraded.CheckConsistency();
    EXPECT_EQ(upgraded.panLevelCustomCurve.GetKey(0).value, 0.0f);
    EXPECT_EQ(upgraded.reverbZoneMixCustomCurve.GetKey(0).value, 0.0f);

    // Current data keeps its 3-D blend.
    AudioSource& current = NewStoredSource();
    // The same clip on a source that read no older data: the only difference is the mark, so the
    // mark is what decides.
    current.SetClip(&clip);
    current.CheckConsistency();
    EXPECT_EQ(current.panLevelCustomCurve.GetKey(0).value, 1.0f);
    EXPECT_EQ(current.reverbZoneMixCustomCurve.GetKey(0).value, 1.0f);

    Object::DestroyAndFree(&upgraded);
    Object::DestroyAndFree(&current);
    // The clip goes last, after the two sources that refer to it.
    Object::DestroyAndFree(&clip);
}
} // namespace
