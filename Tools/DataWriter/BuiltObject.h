#pragma once

#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Tools/DataWriter/DescribedObject.h"

#include <memory>

// Keeps a record the tool made as a described object: the type tree of its class and its stored bytes.
// The tree's root is named here as the loader names it.
// writeFields writes the record's fields into the transfer (most records: their own Transfer); references
// map the record's object references to file slots when it has any.
template <class Record, class WriteFields>
void StoreBuiltObject(DescribedObject& object, Record& record, const char* className,
                      const PersistentReferenceMapping* references, WriteFields&& writeFields)
{
    std::shared_ptr<TypeTree> tree = std::make_shared<TypeTree>(kMemTypeTree);
    {
        TypeTreeBuildTransfer build(*tree, kReadWriteFromSerializedFile, &record, sizeof(Record));
        build.BeginTransfer("Base", className, &record, kNoTransferFlags);
        record.Transfer(build);
        build.EndTransfer();
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(kReadWriteFromSerializedFile);
    if (references != nullptr)
        transfer.SetReferenceMapping(*references);
    transfer.SetCacheWriter(cacher);
    writeFields(transfer);
    transfer.CompleteWriting();
    object.builtTree = tree;
    object.builtBytes.assign(bytes.begin(), bytes.end());
}

template <class Record>
void StoreBuiltObject(DescribedObject& object, Record& record, const char* className,
                      const PersistentReferenceMapping* references = nullptr)
{
    StoreBuiltObject(object, record, className, references,
                     [&record](BlockWriteTransfer& transfer) { record.Transfer(transfer); });
}
