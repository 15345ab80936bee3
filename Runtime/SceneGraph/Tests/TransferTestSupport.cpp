/*
 * Moves objects through memory buffers with the streamed writer and with the type-tree builder and
 * reader, and also builds streamed bytes by hand. The fixture's methods append to one buffer and
 * return the fixture, so calls can be chained.
 */
#include "Runtime/SceneGraph/Tests/TransferTestSupport.h"

#include <cstring>

dynamic_array<uint8_t> WriteObject(Object& object, uint32_t flags)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter writer(bytes);
    BlockWriteTransfer transfer(flags);
    transfer.SetCacheWriter(writer);
    TransferObjectData(object, transfer);
    transfer.CompleteWriting();
    return bytes;
}

void BuildTypeTree(Object& object, TypeTree& tree)
{
    TypeTreeBuildTransfer build(tree, 0);
    TransferObjectData(object, build);
}

void ReadObjectByTypeTree(Object& object, const TypeTree& stored, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader reader(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(stored.Root(), reader, 0, bytes.size(), 0, kMemBaseObject);
    TransferObjectData(object, transfer);
    transfer.EndReading();
}

void ReadObjectByTypeTree(Object& object, Object& layout, dynamic_array<uint8_t>& bytes)
{
    TypeTree tree;
    BuildTypeTree(layout, tree);
    ReadObjectByTypeTree(object, tree, bytes);
}

ByteFixture& ByteFixture::U8(uint8_t value)
{
    bytes.push_back(value);
    return *this;
}

ByteFixture& ByteFixture::U32(uint32_t value)
{
    // For 0x01020304 the big-endian shifts 24, 16, 8, 0 give 01 02 03 04; the little-endian shifts
    // 0, 8, 16, 24 give 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (m_BigEndian ? 24 - 8 * i : 8 * i)));
    return *this;
}

ByteFixture& ByteFixture::String(const char* text)
{
    const size_t length = std::strlen(text);
    // The terminator is not stored: "abc" in an empty fixture gives length 3, three bytes and one
    // zero, 8 bytes in all.
    U32(static_cast<uint32_t>(length));
    for (size_t i = 0; i < length; ++i)
        bytes.push_back(static_cast<uint8_t>(text[i]));
    return Align();
}

ByteFixture& ByteFixture::StringList(std::initializer_list<const char*> texts)
{
    U32(static_cast<uint32_t>(texts.size()));
    for (const char* text : texts)
        String(text);
    return *this;
}

ByteFixture& ByteFixture::Align()
{
    // Alignment counts from the start of the buffer, so an earlier U8 changes how much padding
    // follows.
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    return *this;
}
