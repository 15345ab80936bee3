#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <gtest/gtest.h>

// The stored forms of sources and clips: what is written comes back through the type-tree reader. Scenes
// the data writer makes carry them by name into the player (Game/Tests/Player).

namespace
{
template <typename T>
T& NewObject()
{
    return *static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
}

// Written with the block writer, read back into the other object by the tree the first one gives.
template <typename T>
void CopyByTree(T& from, T& to)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    {
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer transfer(0);
        transfer.SetCacheWriter(cacher);
        from.VirtualRedirectTransfer(transfer);
        transfer.CompleteWriting();
    }
    TypeTree tree(kMemTypeTree);
    {
        TypeTreeBuildTransfer transfer(tree, 0);
        TransferObjectData(from, transfer);
    }
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemDefault);
    TransferObjectData(to, transfer);
    transfer.EndReading();
}

TEST(AudioStorage, TheSourceKeepsItsPitchAndTheClipItsNameAndLength)
{
    AudioSource& source = NewObject<AudioSource>();
    AudioSource& readSource = NewObject<AudioSource>();
    source.SetPitch(1.25f);
    CopyByTree(source, readSource);
    EXPECT_EQ(readSource.GetPitch(), 1.25f);
    EXPECT_EQ(readSource.GetClip(), nullptr);

    AudioClip& clip = NewObject<AudioClip>();
    AudioClip& readClip = NewObject<AudioClip>();
    clip.SetName("Club Hit");
    clip.SetLength(0.4f);
    CopyByTree(clip, readClip);
    EXPECT_STREQ(readClip.GetName(), "Club Hit");
    EXPECT_EQ(readClip.GetLength(), 0.4f);

    for (Object* object : {static_cast<Object*>(&source), static_cast<Object*>(&readSource),
                           static_cast<Object*>(&clip), static_cast<Object*>(&readClip)})
        Object::DestroyAndFree(object);
}
} // namespace
