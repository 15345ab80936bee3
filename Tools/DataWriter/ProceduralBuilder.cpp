#include "Tools/DataWriter/ProceduralBuilder.h"

#include "Runtime/Textures/Procedural/ProceduralTransfer.h"
#include "Tools/DataWriter/BuiltObject.h"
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
    StoreBuiltObject(object, record, className, &reader.References());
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
