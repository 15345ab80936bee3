#include "Tools/DataWriter/ParticleSystemBuilder.h"

#include "Runtime/Particles/System/ParticleSystemTransfer.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/JsonRecordReader.h"

namespace
{
// The component base as stored. The tool has no loaded objects, so the owner stays a described reference
// instead of the pointer a component keeps.
struct OwnerReference
{
    static constexpr bool kIsObjectReference = true;
    static const char* GetTypeString() { return "PPtr<GameObject>"; }
    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int id) { m_InstanceID = id; }
    int32_t m_InstanceID = 0;
};

struct BuiltParticleSystem
{
    DECLARE_SERIALIZE_TYPE("ParticleSystem")
    OwnerReference m_GameObject;
    ParticleSystem& system;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GameObject, "m_GameObject", kMetaHideInEditor | kMetaStrongReference);
        system.TransferOwnFields(transfer);
    }
};
} // namespace

bool BuildParticleSystemObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    if (!description.IsObject())
    {
        error = "a particle system is described by an object";
        return false;
    }
    // Made off the registry: only its stored fields are used.
    ParticleSystem system(kMemParticles, kCreateObjectFromNonMainThread);
    BuiltParticleSystem built{OwnerReference(), system};
    JsonRecordReader reader(description);
    built.Transfer(reader);
    if (!reader.Error().empty())
    {
        error = "particle system: " + reader.Error();
        return false;
    }
    StoreBuiltObject(object, built, "ParticleSystem", &reader.References());
    return true;
}
