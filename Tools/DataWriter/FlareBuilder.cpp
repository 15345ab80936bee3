/*
 * Builds a flare by letting the engine's own Flare transfer read its fields from JSON, then stores
 * the filled flare, with the references the reader collected, as a described object.
 */
#include "Tools/DataWriter/FlareBuilder.h"

#include "Runtime/RenderLoops/Effects/FlareTransfer.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/JsonRecordReader.h"

bool BuildFlareObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    if (!description.IsObject())
    {
        error = "a flare is described by an object";
        return false;
    }
    // Made off the registry: only its stored fields are used.
    Flare flare(kMemRenderer, kCreateObjectFromNonMainThread);
    JsonRecordReader reader(description);
    flare.Transfer(reader);
    // Transfer returns nothing, so a bad field shows up in the reader's error.
    if (!reader.Error().empty())
    {
        error = "flare: " + reader.Error();
        return false;
    }
    StoreBuiltObject(object, flare, "Flare", &reader.References());
    return true;
}
