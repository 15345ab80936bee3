#include "Tools/DataWriter/MaterialBuilder.h"

#include "Runtime/Shaders/Materials/MaterialTransfer.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/JsonRecordReader.h"

#include <memory>

bool BuildMaterialObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    if (!description.IsObject())
    {
        error = "a material is described by an object";
        return false;
    }
    // Made off the registry: only its stored fields are used.
    Material material(kMemMaterial, kCreateObjectFromNonMainThread);
    JsonRecordReader reader(description);
    material.Transfer(reader);
    if (!reader.Error().empty())
    {
        error = "material: " + reader.Error();
        return false;
    }
    // Marked built so that the write keeps the saved values as described.
    material.GetSharedMaterialData().SetFlag(SharedMaterialData::kPropertiesBuilt, true);

    std::shared_ptr<TypeTree> tree = std::make_shared<TypeTree>(kMemTypeTree);
    {
        // The class is not registered in the tool, so the root is named here as the loader names it.
        TypeTreeBuildTransfer build(*tree, kReadWriteFromSerializedFile, &material, sizeof(Material));
        build.BeginTransfer("Base", "Material", &material, kNoTransferFlags);
        material.Transfer(build);
        build.EndTransfer();
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cacher(bytes);
    BlockWriteTransfer transfer(kReadWriteFromSerializedFile);
    transfer.SetReferenceMapping(reader.References());
    transfer.SetCacheWriter(cacher);
    material.Transfer(transfer);
    transfer.CompleteWriting();
    object.builtTree = tree;
    object.builtBytes.assign(bytes.begin(), bytes.end());
    return true;
}
