#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/Shaders/Materials/MaterialTransfer.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockReadTransfer.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <cstddef>
#include <cstdint>

// A stored material comes from the player's data files: any bytes, natively, byte-swapped or through
// the material's stored type tree, must read into a material holding only what the bytes described,
// without a crash or an unbounded allocation, and write back. The first byte picks the reader (mod 3).

namespace
{
// Materials are small; the bound keeps each run quick, as stored counts are honoured.
const size_t kMaxInputSize = 64 * 1024;

TypeTree* s_Tree = nullptr;

void ReadMaterial(int reader, dynamic_array<uint8_t>& bytes)
{
    // Made as the loader makes objects on its thread.
    Material material(kMemMaterial, kCreateObjectFromNonMainThread);
    {
        MemoryCacheReader cacher(bytes);
        if (reader == 2)
        {
            TypeTreeReadTransfer transfer;
            transfer.Init(s_Tree->Root(), cacher, 0, bytes.size(), 0, kMemDefault);
            TransferObjectData(material, transfer);
            transfer.EndReading();
        }
        else if (reader == 1)
        {
            BlockReadTransferSwapped transfer;
            transfer.SetCacheReader(cacher, 0, bytes.size());
            material.VirtualRedirectTransfer(transfer);
            transfer.EndReading();
        }
        else
        {
            BlockReadTransferNative transfer;
            transfer.SetCacheReader(cacher, 0, bytes.size());
            material.VirtualRedirectTransfer(transfer);
            transfer.EndReading();
        }
    }
    material.GetShaderKeywordSet();
    material.ComputeCRC();
    // No shader is loaded to add its defaults: what was read is written.
    material.GetSharedMaterialData().SetFlag(SharedMaterialData::kPropertiesBuilt, true);
    dynamic_array<uint8_t> written(kMemTempAlloc);
    MemoryCacheWriter writer(written);
    BlockWriteTransfer transfer;
    transfer.SetCacheWriter(writer);
    material.VirtualRedirectTransfer(transfer);
    transfer.CompleteWriting();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    SilenceConsoleForFuzzing();
    Material material(kMemMaterial, kCreateObjectFromNonMainThread);
    s_Tree = PLIMO_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
    TypeTreeBuildTransfer build(*s_Tree, 0, &material, sizeof(Material));
    build.BeginTransfer("Base", "Material", &material, kNoTransferFlags);
    material.Transfer(build);
    build.EndTransfer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > kMaxInputSize)
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    ReadMaterial(data[0] % 3, bytes);
    return 0;
}
