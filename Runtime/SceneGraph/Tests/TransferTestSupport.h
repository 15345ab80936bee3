#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/SceneGraph/Objects/ObjectTransfer.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"

#include <cstdint>
#include <initializer_list>

// An object's data moved through the transfer back ends the way loading and saving move it.

// An old layout's bytes and type tree, as a file written by an older version stores them.
template <class Layout>
dynamic_array<uint8_t> WriteOldLayout(Layout& old, TypeTree& tree)
{
    GenerateTypeTree(old, tree, 0);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter writer(bytes);
    BlockWriteTransfer write(0);
    write.SetCacheWriter(writer);
    old.Transfer(write);
    write.CompleteWriting();
    return bytes;
}

// The bytes the streamed writer produces.
dynamic_array<uint8_t> WriteObject(Object& object, uint32_t flags = 0);

// Reads streamed bytes with the native or the byte-swapping reader.
template <class Reader = BlockReadTransferNative>
void ReadObject(Object& object, dynamic_array<uint8_t>& bytes, uint32_t flags = 0)
{
    MemoryCacheReader reader(bytes);
    Reader transfer(flags, kMemBaseObject);
    transfer.SetCacheReader(reader, 0, bytes.size());
    TransferObjectData(object, transfer);
    transfer.EndReading();
}

void BuildTypeTree(Object& object, TypeTree& tree);
// Reads bytes laid out as the stored tree says.
void ReadObjectByTypeTree(Object& object, const TypeTree& stored, dynamic_array<uint8_t>& bytes);
// Reads bytes of `layout`'s layout through the tree generated from `layout`.
void ReadObjectByTypeTree(Object& object, Object& layout, dynamic_array<uint8_t>& bytes);

// Hand-made streamed data in either byte order.
class ByteFixture
{
public:
    explicit ByteFixture(bool bigEndian) : m_BigEndian(bigEndian) {}

    ByteFixture& U8(uint8_t value);
    ByteFixture& U32(uint32_t value);
    // Length, bytes, then padding to 4, as strings are streamed.
    ByteFixture& String(const char* text);
    ByteFixture& StringList(std::initializer_list<const char*> texts);
    ByteFixture& Align();

    dynamic_array<uint8_t> bytes = dynamic_array<uint8_t>(kMemTempAlloc);

private:
    bool m_BigEndian;
};
