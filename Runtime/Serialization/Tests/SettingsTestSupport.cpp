/*
 * Carries an object through a byte array or a serialized file and back for the settings tests.
 * WriteObjectBytes makes a stream that ReadObjectBytes reads with a native or swapped transfer and
 * ReadObjectByTree reads with the guidance of a type tree. The array readers span it from offset 0
 * to its full size and finish with EndReading.
 */
#include "Runtime/Serialization/Tests/SettingsTestSupport.h"

#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"

dynamic_array<uint8_t> WriteObjectBytes(Object& object, uint32_t flags)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(flags);
    transfer.SetCacheWriter(cacher);
    TransferObjectData(object, transfer);
    transfer.CompleteWriting();
    return bytes;
}

// The swapped flag changes how the bytes are interpreted, not the array itself. Bytes written
// natively therefore come out reversed: a 32-bit count of 2 is read as 0x02000000, or 33554432.
void ReadObjectBytes(Object& object, dynamic_array<uint8_t>& bytes, bool swapped, uint32_t flags)
{
    MemoryCacheReader cacher(bytes);
    if (swapped)
    {
        BlockReadTransferSwapped transfer(flags);
        transfer.SetCacheReader(cacher, 0, bytes.size());
        TransferObjectData(object, transfer);
        transfer.EndReading();
    }
    else
    {
        BlockReadTransferNative transfer(flags);
        transfer.SetCacheReader(cacher, 0, bytes.size());
        TransferObjectData(object, transfer);
        transfer.EndReading();
    }
}

void ReadObjectByTree(Object& object, const TypeTree& tree, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    TypeTreeReadTransfer transfer;
    transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemDefault);
    TransferObjectData(object, transfer);
    transfer.EndReading();
}

bool WriteFileAndReadBack(const std::string& path, Object& source, Object& target)
{
    SerializedFileWriter writer;
    if (!writer.AddObject(1, source) || !writer.WriteToFile(core::string(path.c_str())))
        return false;
    // Released on the single path below, whether or not opening succeeded.
    LoadedSerializedFile* file = PLIMO_NEW(LoadedSerializedFile, kMemSerialization)(kMemSerialization);
    const SerializedFileOpenResult opened =
        file->OpenForReading(core::string(path.c_str()), nullptr, 7168, 0, 0, 0, -1);
    bool found = false;
    // The order matters: nothing is read from a file that failed to open, and found is looked at
    // only after ReadObject had the chance to set it.
    const bool read = opened == kSerializedFileOpenSucceeded &&
                      file->ReadObject(1, 0, false, nullptr, &found, target) && found;
    file->Release();
    return read;
}
