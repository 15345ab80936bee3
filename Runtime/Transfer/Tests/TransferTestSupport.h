/*
 * Supplies the sample types and helpers that the transfer tests share. One Transfer method per
 * type drives writing, reading and tree building, so the order of its calls is the stream layout.
 * A typical test writes a value to bytes, builds a tree from the same value, then reads the bytes
 * back either directly or through that tree and compares. Data in the other byte order is made by
 * swapping native bytes along the tree, and trees that no type here produces are put together by
 * hand.
 */
#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/Transfer/CoreValueTransfers.h"
#include "Runtime/Transfer/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/Transfer/TransferMacros.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <cstring>
#include <utility>

// A reference to an engine object, as the object model's PPtr will provide it.
struct TestReference
{
    static constexpr bool kIsObjectReference = true;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int id) { m_InstanceID = id; }
    int m_InstanceID = 0;
};

// A class with one field of every kind the visitors handle.
struct SampleData
{
    DECLARE_SERIALIZE_TYPE("SampleData")

    bool m_Enabled = false;
    uint8_t m_Byte = 0;
    int16_t m_Short = 0;
    int32_t m_Int = 0;
    uint32_t m_UInt = 0;
    int64_t m_Long = 0;
    uint64_t m_ULong = 0;
    float m_Float = 0;
    double m_Double = 0;
    core::string m_Name;
    dynamic_array<int32_t> m_Values;
    dynamic_array<core::string> m_Tags;
    TestReference m_Reference;
    dynamic_array<TestReference> m_Children;
    Vector3f m_Position{0, 0, 0};
    ColorRGBA8 m_Tint{0, 0, 0, 0};
    std::pair<GUID, int64_t> m_Key{};
    dynamic_array<uint8_t> m_Blob;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order of the calls below fixes the layout for writers, readers and trees alike;
        // moving one changes the bytes and the tree together.
        transfer.SetVersion(3);
        TRANSFER(m_Enabled);
        TRANSFER(m_Byte);
        // The fields before this are smaller than four bytes, so the padding starts m_Short on a
        // four-byte boundary; the next Align does the same for m_Int.
        transfer.Align();
        TRANSFER(m_Short);
        transfer.Align();
        TRANSFER(m_Int);
        TRANSFER(m_UInt);
        TRANSFER(m_Long);
        TRANSFER(m_ULong);
        TRANSFER(m_Float);
        TRANSFER(m_Double);
        TRANSFER(m_Name);
        TRANSFER(m_Values);
        TRANSFER(m_Tags);
        TRANSFER_WITH_FLAGS(m_Reference, kMetaStrongReference);
        TRANSFER(m_Children);
        TRANSFER(m_Position);
        TRANSFER(m_Tint);
        TRANSFER(m_Key);
        // When writing, this carries the blob's length into the stream; when reading,
        // TransferTypeless replaces it with the stored length.
        uint32_t blobSize = static_cast<uint32_t>(m_Blob.size());
        transfer.TransferTypeless(&blobSize, "m_Blob");
        // The buffer must hold blobSize bytes before its pointer is passed on, and data() must be
        // called after the resize, since resizing may move the storage.
        if (transfer.IsReading())
            m_Blob.resize_initialized(blobSize, 0);
        transfer.TransferTypelessData(blobSize, m_Blob.data());
    }
};

inline SampleData MakeSample()
{
    SampleData s;
    s.m_Enabled = true;
    s.m_Byte = 0xAB;
    // A negative value with unequal bytes shows a missed swap: 0xFFFE would come back as 0xFEFF,
    // which is -257.
    s.m_Short = -2;
    s.m_Int = -123456;
    s.m_UInt = 0xDEADBEEF;
    s.m_Long = -0x0102030405060708LL;
    s.m_ULong = 0x1122334455667788ULL;
    s.m_Float = 1.5f;
    s.m_Double = -2.25;
    s.m_Name = "hello";
    s.m_Values = {1, 2, 3};
    s.m_Tags.push_back(core::string("a"));
    s.m_Tags.push_back(core::string("fives"));
    s.m_Tags.push_back(core::string(""));
    s.m_Reference.m_InstanceID = 42;
    s.m_Children.push_back(TestReference{});
    s.m_Children[0].m_InstanceID = 7;
    s.m_Position = Vector3f(1, 2, 3);
    s.m_Tint = ColorRGBA8(0x11, 0x22, 0x33, 0x44);
    s.m_Key.first.data[0] = 0xA0A1A2A3;
    s.m_Key.first.data[3] = 9;
    s.m_Key.second = 77;
    // Five bytes do not fill a multiple of four, so the blob also exercises the padding behind
    // typeless data.
    const uint8_t blob[] = {9, 8, 7, 6, 5};
    s.m_Blob.assign(blob, blob + 5);
    return s;
}

// The value is a non-const reference because the same Transfer method also serves reading, where
// it changes the fields.
template <typename T>
dynamic_array<uint8_t> WriteToBytes(T& value, uint32_t flags = 0)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(flags);
    transfer.SetCacheWriter(cacher);
    transfer.Transfer(value, "Base");
    transfer.CompleteWriting();
    return bytes;
}

// Reads with the streamed reader; gives the bytes consumed.
template <bool kSwap, typename T>
uint64_t ReadFromBytes(dynamic_array<uint8_t>& bytes, T& value, uint32_t flags = 0, bool* error = nullptr)
{
    // The byte order is fixed here by a template argument, whereas ReadByTree takes it at run time
    // from kSwapEndianess in its flags.
    MemoryCacheReader cacher(bytes);
    BlockReadTransfer<kSwap> transfer(flags);
    transfer.SetCacheReader(cacher, 0, bytes.size());
    transfer.Transfer(value, "Base");
    if (error != nullptr)
        *error = transfer.HasError();
    return transfer.EndReading();
}

template <typename T>
void BuildTree(T& value, TypeTree& tree, uint32_t flags = 0)
{
    GenerateTypeTree(value, tree, flags);
}

template <typename T>
uint64_t ReadByTree(const TypeTree& tree, dynamic_array<uint8_t>& bytes, T& value, uint32_t flags = 0,
                    const FieldNameConversionTable* renames = nullptr)
{
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    // The tree must describe the layout of the stored bytes, which may differ from the fields that
    // T transfers now.
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), flags, kMemDefault);
    transfer.SetFieldNameConversions(renames);
    transfer.Transfer(value, "Base");
    return transfer.EndReading();
}

// Turns native data into the other byte order by walking its tree, the way a writer of that order
// lays it out: every 2-, 4- and 8-byte value swapped, colour bytes kept.
uint64_t SwapDataByTypeTree(const TypeTreeIterator& node, uint8_t* data, uint64_t position, uint64_t size);

// A tiny tree writer for hand-made layouts: Add(level, type, name, byteSize, flags, isArray, version).
struct TreeMaker
{
    TypeTree tree;
    // True until the first Add, which fills the root that the empty tree already offers instead of
    // adding a child; one TreeMaker therefore builds one tree.
    bool first = true;
    // Nodes go in depth first, with a father added before its children. For levels 0, 1, 2, 1 the
    // last node searches backwards for level 0 and so becomes a child of the root, not of the node
    // before it.
    TypeTreeIterator Add(int level, const char* type, const char* name, int32_t byteSize,
                         uint32_t metaFlags = 0, bool isArray = false, int version = 1);
};
