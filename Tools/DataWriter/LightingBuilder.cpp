#include "Tools/DataWriter/LightingBuilder.h"

#include "Runtime/Lighting/Probes/LightProbesTransfer.h"
#include "Runtime/Lighting/Settings/LightmapSettingsTransfer.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/JsonRecordReader.h"

namespace
{
// Made off the registry: only the stored fields are used.
template <class Record>
bool BuildLightingRecord(const rapidjson::Value& description, DescribedObject& object, const char* className,
                         std::string& error)
{
    if (!description.IsObject())
    {
        error = std::string(className) + " is described by an object";
        return false;
    }
    Record record(kMemBaseObject, kCreateObjectFromNonMainThread);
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

bool BuildLightProbesObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    return BuildLightingRecord<LightProbes>(description, object, "LightProbes", error);
}

bool BuildLightmapSettingsObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    return BuildLightingRecord<LightmapSettings>(description, object, "LightmapSettings", error);
}
