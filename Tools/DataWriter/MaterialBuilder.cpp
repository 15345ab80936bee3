#include "Tools/DataWriter/MaterialBuilder.h"

#include "Runtime/Shaders/Materials/MaterialTransfer.h"
#include "Tools/DataWriter/BuiltObject.h"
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

    StoreBuiltObject(object, material, "Material", &reader.References());
    return true;
}
