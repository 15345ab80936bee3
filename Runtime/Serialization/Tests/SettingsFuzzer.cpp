/*
 * A libFuzzer target that reads arbitrary bytes into an object of one of five classes.
 * LLVMFuzzerInitialize registers the types before the first input; each input's first byte then
 * picks the class and the reader, and the remaining bytes are the stream. The object is created,
 * read, checked, post-loaded and destroyed within a single call.
 */
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Testing/FuzzConsole.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Serialization/Scenes/PreloadData.h"
#include "Runtime/Serialization/SerializedFile/LoadedSerializedFile.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"
#include "Runtime/Serialization/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Transfer/CacheIO/CacheReaderBase.h"

#include <cstddef>
#include <cstdint>

// Settings managers come from the player's data files: any bytes, in either byte order or through the
// class's own tree, must read into a usable manager without a crash or an unbounded allocation.

namespace
{
// Has to return: ending the process here would end the whole fuzzing run.
void KeepRunning(int)
{
}

// The order is shared with SettingsFuzzerSeeds.cpp, which writes a class's position here as the
// selector byte. The table is filled on the first call, which comes from the first input, after
// the types are registered.
const TypeRecord* const* Classes()
{
    static const TypeRecord* const classes[] = {
        BuildSettings::GetClassTypeRecord(), PlayerSettings::GetClassTypeRecord(),
        RuntimeInitializeOnLoadManager::GetClassTypeRecord(), ResourceManager::GetClassTypeRecord(),
        PreloadData::GetClassTypeRecord()};
    return classes;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    SetSettingsExitFunction(&KeepRunning);
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    TypeRegistry& registry = GetTypeRegistry();
    RegisterBuiltinValueTypes(registry);
    RegisterStaticClasses();
    // Comes last so that the value types and classes registered above are there to receive an
    // index.
    registry.AssignRuntimeTypeIndices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no selector byte. A single byte is enough and reads from an empty stream.
    if (size < 1)
        return 0;
    // Values 0 to 14 cover all fifteen pairs of class and reader. For 7, 7 % 5 = 2 picks
    // RuntimeInitializeOnLoadManager and 7 / 5 = 1 picks the swapped reader; larger values wrap
    // round to the same pairs.
    const uint8_t selector = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    Object* object = Object::CreateObjectOfType(Classes()[selector % 5], 0, kMemBaseObject);
    MemoryCacheReader cacher(bytes);
    switch ((selector / 5) % 3)
    {
    case 0:
    {
        BlockReadTransferNative transfer(0);
        transfer.SetCacheReader(cacher, 0, bytes.size());
        TransferObjectData(*object, transfer);
        break;
    }
    case 1:
    {
        BlockReadTransferSwapped transfer(0);
        transfer.SetCacheReader(cacher, 0, bytes.size());
        TransferObjectData(*object, transfer);
        break;
    }
    default:
    {
        // The tree is generated from the new object and not from the input, so only the data
        // varies, never the layout.
        TypeTree tree;
        GenerateTypeTreeForObject(*object, tree, 0);
        TypeTreeReadTransfer transfer;
        transfer.Init(tree.Root(), cacher, 0, bytes.size(), 0, kMemDefault);
        TransferObjectData(*object, transfer);
        break;
    }
    }
    object->CheckConsistency();
    object->PostLoad(kPostLoadDefault);
    // Runs a scene lookup over whatever scene list the input produced.
    if (BuildSettings* build = ObjectCast<BuildSettings>(object))
        build->GetSceneIndex(core::string("Scene"));
    Object::DestroyAndFree(object);
    return 0;
}
