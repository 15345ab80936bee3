/*
 * Builds light probes, lightmap settings and probe volumes by running a Transfer over a JSON
 * reader. The first two share one template, while a probe volume goes through a wrapper that holds
 * its owner as a plain reference. Each path looks at the reader's error before storing, so a
 * description that fails leaves the described object as it was.
 */
#include "Tools/DataWriter/LightingBuilder.h"

#include "Runtime/Cameras/Renderers/RendererTransfer.h"
#include "Runtime/Lighting/Probes/LightProbeVolumeTransfer.h"
#include "Runtime/Lighting/Probes/LightProbesTransfer.h"
#include "Runtime/Lighting/Settings/LightmapSettingsTransfer.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/JsonRecordReader.h"

namespace
{
// What the tools write of a volume: the owner as a reference into the file being written, not a live game
// object, then the behaviour's and the volume's own fields.
struct StoredLightProbeVolume
{
    DECLARE_SERIALIZE_TYPE("LightProbeVolume")
    explicit StoredLightProbeVolume(LightProbeVolume& v) : volume(v) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The transfer order is the stored order: owner, enabled byte, alignment, then the
        // volume's own fields. Moving a line changes the layout.
        transfer.Transfer(m_GameObject, "m_GameObject", kMetaHideInEditor | kMetaStrongReference);
        transfer.Transfer(m_Enabled, "m_Enabled", kMetaHideInEditor | kMetaShowAsCheckBox);
        transfer.Align();
        volume.TransferOwnFields(transfer);
    }
    // Changes nothing but the type name, so that the stored type is a reference to a GameObject.
    struct OwnerReference : RendererReference
    {
        static const char* GetTypeString() { return "PPtr<GameObject>"; }
    };
    OwnerReference m_GameObject{{0}};
    // A description without "m_Enabled" keeps this 1, so the volume is stored as enabled.
    uint8_t m_Enabled = 1;
    // Held by reference: the volume has to outlive this wrapper, so the builder declares it first.
    LightProbeVolume& volume;
};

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
    // Transfer returns nothing, so a failure shows only in the reader, which is asked once after
    // all fields have been read.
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

bool BuildLightProbeVolumeObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    if (!description.IsObject())
    {
        error = "a probe volume is described by an object";
        return false;
    }
    // Made off the registry: it never joins the volume manager's list.
    LightProbeVolume volume(kMemRenderer, kCreateObjectFromNonMainThread);
    StoredLightProbeVolume built(volume);
    JsonRecordReader reader(description);
    built.Transfer(reader);
    if (!reader.Error().empty())
    {
        error = "probe volume: " + reader.Error();
        return false;
    }
    StoreBuiltObject(object, built, "LightProbeVolume", &reader.References());
    return true;
}
