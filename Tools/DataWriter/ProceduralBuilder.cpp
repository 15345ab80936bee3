#include "Tools/DataWriter/ProceduralBuilder.h"

#include "Runtime/Textures/Procedural/ProceduralTransfer.h"
#include "Runtime/Transfer/CacheIO/CacheWriterBase.h"
#include "Runtime/Transfer/Transfer/BlockWriteTransfer.h"
#include "Runtime/Transfer/TypeTree/TypeTree.h"
#include "Runtime/Transfer/TypeTree/TypeTreeBuildTransfer.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/JsonRecordReader.h"

#include <memory>

namespace
{
// Fills a record made off the registry from its description, then takes its type tree and bytes from
// the class's own transfer. The classes are not registered in the tool, so the root is named here.
template <class Record>
bool BuildProceduralRecord(Record& record, const char* className, const rapidjson::Value& description,
                           DescribedObject& object, std::string& error)
{
    if (!description.IsObject())
    {
        error = std::string("a ") + className + " is described by an object";
        return false;
    }
    JsonRecordReader reader(description);
    record.Transfer(reader);
    if (!reader.Error().empty())
    {
        error = std::string(className) + ": " + reader.Error();
        return false;
    }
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
    transfer.SetReferenceMapping(reader.References());
    transfer.SetCacheWriter(cacher);
    record.Transfer(transfer);
    transfer.CompleteWriting();
    object.builtTree = tree;
    object.builtBytes.assign(bytes.begin(), bytes.end());
    return true;
}
} // namespace

bool BuildSubstanceArchiveObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    SubstanceArchive archive(kMemSubstance, kCreateObjectFromNonMainThread);
    return BuildProceduralRecord(archive, "SubstanceArchive", description, object, error);
}

bool BuildProceduralTextureObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    ProceduralTexture texture(kMemTexture, kCreateObjectFromNonMainThread);
    return BuildProceduralRecord(texture, "ProceduralTexture", description, object, error);
}

bool BuildProceduralMaterialObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    ProceduralMaterial material(kMemSubstance, kCreateObjectFromNonMainThread);
    // Written as described: no shader is at hand to add its defaults.
    material.GetSharedMaterialData().SetFlag(SharedMaterialData::kPropertiesBuilt, true);
    return BuildProceduralRecord(material, "ProceduralMaterial", description, object, error);
}
