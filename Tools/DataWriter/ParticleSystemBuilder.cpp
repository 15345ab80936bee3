/*
 * Builds a stored particle system by running the engine's transfer over a JSON reader, so fields
 * are matched by the transfer code rather than listed here.
 */
#include "Tools/DataWriter/ParticleSystemBuilder.h"

#include "Runtime/Particles/System/ParticleSystemTransfer.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/JsonRecordReader.h"

bool BuildParticleSystemObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    if (!description.IsObject())
    {
        error = "a particle system is described by an object";
        return false;
    }
    // Made off the registry: only its stored fields are used.
    ParticleSystem system(kMemParticles, kCreateObjectFromNonMainThread);
    StoredParticleSystem built(system);
    JsonRecordReader reader(description);
    built.Transfer(reader);
    // The reader collects its errors during Transfer, so they are checked before anything is
    // stored.
    if (!reader.Error().empty())
    {
        error = "particle system: " + reader.Error();
        return false;
    }
    // The references are gathered during Transfer and go along with the object.
    StoreBuiltObject(object, built, "ParticleSystem", &reader.References());
    return true;
}
