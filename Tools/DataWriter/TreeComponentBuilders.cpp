/*
 * Builds stored billboard and wind objects from JSON descriptions. Each builder makes a temporary
 * component on the stack, and ReadAndStore runs its Transfer over a JSON reader and then stores
 * the filled component as the described object. The assets go through directly, while the scene
 * components are wrapped so that the owner reference is written ahead of their own fields.
 */
#include "Tools/DataWriter/TreeComponentBuilders.h"

#include "Runtime/Cameras/Renderers/BillboardAssetTransfer.h"
#include "Runtime/Cameras/Renderers/BillboardRendererTransfer.h"
#include "Runtime/Terrain/Wind/WindAssetTransfer.h"
#include "Runtime/Terrain/Wind/WindReceiverTransfer.h"
#include "Runtime/Terrain/Wind/WindZoneTransfer.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/JsonRecordReader.h"

namespace
{
// What the tools write of a component: the owner as a reference into the file being written, not a live
// game object, then the class's own fields.
struct ToolOwnerReference : RendererReference
{
    // The type name stored for m_GameObject, which marks the reference as one to a game object.
    static const char* GetTypeString() { return "PPtr<GameObject>"; }
};

// Holds the zone by reference, so the zone must outlive it. The order of the calls in Transfer is
// the stored order: owner, enabled flag, padding, then the zone's own fields.
struct StoredWindZone
{
    DECLARE_SERIALIZE_TYPE("WindZone")
    explicit StoredWindZone(WindZone& z) : zone(z) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GameObject, "m_GameObject", kMetaHideInEditor | kMetaStrongReference);
        transfer.Transfer(m_Enabled, "m_Enabled", kMetaHideInEditor | kMetaShowAsCheckBox);
        // The flag is a single byte, so padding is needed before the zone's fields.
        transfer.Align();
        zone.TransferOwnFields(transfer);
    }
    ToolOwnerReference m_GameObject{{0}};
    // Members left out of the description keep their values, so a zone is enabled unless the
    // description says otherwise.
    uint8_t m_Enabled = 1;
    WindZone& zone;
};

// Works like StoredWindZone but has no enabled flag, so the receiver's own fields directly follow
// the owner.
struct StoredWindReceiver
{
    DECLARE_SERIALIZE_TYPE("WindReceiver")
    explicit StoredWindReceiver(WindReceiver& r) : receiver(r) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GameObject, "m_GameObject", kMetaHideInEditor | kMetaStrongReference);
        receiver.TransferOwnFields(transfer);
    }
    ToolOwnerReference m_GameObject{{0}};
    WindReceiver& receiver;
};

// Returns false with a message and leaves the object untouched if the description is no object or
// a member cannot be read. The record must already hold its defaults.
template <class Record>
bool ReadAndStore(const rapidjson::Value& description, DescribedObject& object, std::string& error,
                  Record& record, const char* what, const char* className)
{
    if (!description.IsObject())
    {
        error = std::string("a ") + what + " is described by an object";
        return false;
    }
    JsonRecordReader reader(description);
    record.Transfer(reader);
    // Transfer returns nothing, so the reader gathers the failure and it is checked afterwards. An
    // array given for m_Radius yields "wind zone: " followed by the reader's message naming that
    // member.
    if (!reader.Error().empty())
    {
        error = std::string(what) + ": " + reader.Error();
        return false;
    }
    // The reader and the record are both gone once the builder returns, so the object must not
    // keep pointers into either.
    StoreBuiltObject(object, record, className, &reader.References());
    return true;
}
} // namespace

// Each object is made off the registry: only its stored fields are used.
bool BuildBillboardAssetObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    BillboardAsset asset(kMemRenderer, kCreateObjectFromNonMainThread);
    return ReadAndStore(description, object, error, asset, "billboard asset", "BillboardAsset");
}

bool BuildBillboardRendererObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    BillboardRenderer renderer(kMemRenderer, kCreateObjectFromNonMainThread);
    // Starts with no material slots, before the description is read.
    renderer.SetMaterialCount(0);
    StoredBillboardRenderer built(renderer);
    return ReadAndStore(description, object, error, built, "billboard renderer", "BillboardRenderer");
}

bool BuildWindAssetObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    WindAsset asset(kMemTerrain, kCreateObjectFromNonMainThread);
    return ReadAndStore(description, object, error, asset, "wind asset", "WindAsset");
}

bool BuildWindZoneObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    WindZone zone(kMemTerrain, kCreateObjectFromNonMainThread);
    // Declared after the zone it refers to, so it is also destroyed first.
    StoredWindZone built(zone);
    return ReadAndStore(description, object, error, built, "wind zone", "WindZone");
}

bool BuildWindReceiverObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    WindReceiver receiver(kMemTerrain, kCreateObjectFromNonMainThread);
    StoredWindReceiver built(receiver);
    return ReadAndStore(description, object, error, built, "wind receiver", "WindReceiver");
}
