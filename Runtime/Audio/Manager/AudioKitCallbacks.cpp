/*
 * Adapts the kit's memory and file callbacks to the engine. Allocations are allowed to fail and
 * carry a label picked from the kit's type bits. An open file is a FileAccessor whose pointer
 * serves as the kit's handle, made by AudioKitFileOpen and freed by AudioKitFileClose.
 */
#include "Runtime/Audio/Manager/AudioKitCallbacks.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/FileSystem/FileAccessor.h"
#include "Runtime/FileSystem/FileUtilities.h"

namespace
{
const size_t kKitAlignment = 16;
}

MemLabelIdentifier AudioKitMemoryLabel(unsigned type)
{
    // The low 16 bits must match a case exactly: 0x10002 counts as 2, while 3 takes the default.
    switch (type & 0xFFFFu)
    {
    case 1:
    case 2:
        return kMemFMODStream;
    case 4:
        return kMemFMODSample;
    case 8:
        return kMemFMODExtraDSP;
    default:
        return kMemFMOD;
    }
}

void* AudioKitAlloc(unsigned size, unsigned type)
{
    return AllocateWithLabel(size, kKitAlignment, AudioKitMemoryLabel(type), kAllocateOptionMayFail);
}

void* AudioKitRealloc(void* pointer, unsigned size, unsigned type)
{
    return ReallocateWithLabel(pointer, size, kKitAlignment, AudioKitMemoryLabel(type), kAllocateOptionMayFail);
}

// The label is worked out again from the type, so the kit has to pass the type bits it allocated
// with.
void AudioKitFree(void* pointer, unsigned type)
{
    FreeWithLabel(pointer, AudioKitMemoryLabel(type));
}

audiokit::Result AudioKitFileOpen(const char* name, int, unsigned* fileSize, void** handle, void**)
{
    if (name == nullptr || fileSize == nullptr || handle == nullptr)
        return audiokit::kErrInvalidParam;
    const core::string path = PathToAbsolutePath(core::string(name));
    void* memory = AllocateWithLabel(sizeof(FileAccessor), alignof(FileAccessor), kMemFile, kAllocateOptionMayFail);
    if (memory == nullptr)
        return audiokit::kErrMemory;
    FileAccessor* file = new (memory) FileAccessor();
    if (!file->OpenPath(path.c_str(), kFileModeRead))
    {
        DeleteWithLabel(file, kMemFile);
        return audiokit::kErrFileNotFound;
    }
    // The kit takes a 32-bit size, so larger files are capped; a plain cast would show a 5 GiB
    // file as 1 GiB.
    const uint64_t size = file->Size();
    *fileSize = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(size);
    *handle = file;
    return audiokit::kOK;
}

audiokit::Result AudioKitFileClose(void* handle, void*)
{
    if (handle == nullptr)
        return audiokit::kErrFileBad;
    FileAccessor* file = static_cast<FileAccessor*>(handle);
    const bool closed = file->Close();
    // Freed even when closing fails, so the handle is dead either way.
    DeleteWithLabel(file, kMemFile);
    return closed ? audiokit::kOK : audiokit::kErrFileBad;
}

audiokit::Result AudioKitFileRead(void* handle, void* buffer, unsigned sizeBytes, unsigned* bytesRead, void*)
{
    if (handle == nullptr)
        return audiokit::kErrInternal;
    uint64_t read = 0;
    const bool ok = static_cast<FileAccessor*>(handle)->Read(sizeBytes, buffer, &read);
    // A short read still reports its count: 100 bytes out of 4096 wanted give 100 along with
    // kErrFileEOF.
    if (bytesRead != nullptr)
        *bytesRead = static_cast<unsigned>(read);
    if (!ok)
        return audiokit::kErrFileBad;
    return read < sizeBytes ? audiokit::kErrFileEOF : audiokit::kOK;
}

audiokit::Result AudioKitFileSeek(void* handle, unsigned position, void*)
{
    if (handle == nullptr)
        return audiokit::kErrInternal;
    return static_cast<FileAccessor*>(handle)->Seek(position, kFileSeekBegin) ? audiokit::kOK : audiokit::kErrFileBad;
}
