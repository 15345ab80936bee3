/*
 * A command-line tool that fills one object of each of five classes and writes them as starting
 * inputs for the fuzzer in SettingsFuzzer.cpp, into the directory named by the first argument.
 * Memory and type registration come first, because the objects are created through their type
 * records. The closing loop streams each object, writes its file and destroys it; the loop index
 * serves as file suffix and selector byte alike.
 */
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Types/BuiltinValueTypes.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Serialization/Scenes/PreloadData.h"
#include "Runtime/Serialization/Settings/BuildSettings.h"
#include "Runtime/Serialization/Settings/PlayerSettings.h"
#include "Runtime/Serialization/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"

#include <cstdio>
#include <string>

// Writes one seed per settings class: its selector byte, then the streamed bytes of a filled manager.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    // Precedes the object and array allocations below, which all name a memory label.
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    TypeRegistry& registry = GetTypeRegistry();
    RegisterBuiltinValueTypes(registry);
    RegisterStaticClasses();
    registry.AssignRuntimeTypeIndices();

    BuildSettings* build = static_cast<BuildSettings*>(
        Object::CreateObjectOfType(BuildSettings::GetClassTypeRecord(), 0, kMemBaseObject));
    build->scenes = {core::string("Assets/Menu.plimo"), core::string("Assets/Battle.plimo")};
    build->m_Version = "5.6.1f1";
    build->m_GraphicsAPIs = {16, 8};
    PlayerSettings* player = static_cast<PlayerSettings*>(
        Object::CreateObjectOfType(PlayerSettings::GetClassTypeRecord(), 0, kMemBaseObject));
    player->companyName = "Company";
    RuntimeInitializeOnLoadManager* methods = static_cast<RuntimeInitializeOnLoadManager*>(
        Object::CreateObjectOfType(RuntimeInitializeOnLoadManager::GetClassTypeRecord(), 0, kMemBaseObject));
    methods->m_AssemblyNames = {core::string("Game.dll")};
    methods->m_ClassInfos.resize_initialized(1);
    methods->m_ClassMethodInfos.resize_initialized(2);
    methods->m_BeforeMethodExecutionOrders = {0, 1};
    ResourceManager* resources = static_cast<ResourceManager*>(
        Object::CreateObjectOfType(ResourceManager::GetClassTypeRecord(), 0, kMemBaseObject));
    resources->AddResource(core::string("ui/icon"), 2);
    PreloadData* preload = static_cast<PreloadData*>(
        Object::CreateObjectOfType(PreloadData::GetClassTypeRecord(), 0, kMemBaseObject));
    preload->m_Assets.push_back(PPtr<Object>(2));

    // Must keep the order of Classes() in the fuzzer, since the position becomes the selector.
    // Position 3 is read there as class 3 % 5 = 3, ResourceManager, with reader 3 / 5 = 0, the
    // native one, which matches the transfer used for writing here.
    Object* objects[] = {build, player, methods, resources, preload};
    for (uint8_t i = 0; i < 5; ++i)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter cacher(bytes);
        BlockWriteTransfer transfer(0);
        transfer.SetCacheWriter(cacher);
        TransferObjectData(*objects[i], transfer);
        // The stream is completed before the size and content of bytes are used for the file.
        transfer.CompleteWriting();
        // to_string promotes the uint8_t to int, so the names end in the digits 0 to 4 and not in
        // raw character codes.
        const std::string path = std::string(argv[1]) + "/settings" + std::to_string(i);
        // The directory has to exist already, as fopen does not create one. When opening fails,
        // that seed is skipped and its object is still destroyed.
        if (FILE* file = std::fopen(path.c_str(), "wb"))
        {
            // Goes before the stream because the fuzzer takes data[0] as the selector and starts
            // reading at data + 1.
            std::fputc(i, file);
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        Object::DestroyAndFree(objects[i]);
    }
    return 0;
}
