/*
 * Fills a level-of-detail group from its JSON description through the stored-field transfer, then
 * hands it on with the references the reader gathered. A description that is no object, or that
 * the reader reports an error for, returns false before anything is stored in the described
 * object.
 */
#include "Tools/DataWriter/LODGroupBuilder.h"

#include "Runtime/Cameras/LOD/LODGroupTransfer.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/JsonRecordReader.h"

bool BuildLODGroupObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    if (!description.IsObject())
    {
        error = "a level-of-detail group is described by an object";
        return false;
    }
    // Made off the registry: only its stored fields are used, and it never registers.
    LODGroup group(kMemBaseObject, kCreateObjectFromNonMainThread);
    StoredLODGroup built(group);
    JsonRecordReader reader(description);
    built.Transfer(reader);
    if (!reader.Error().empty())
    {
        error = "level-of-detail group: " + reader.Error();
        return false;
    }
    StoreBuiltObject(object, built, "LODGroup", &reader.References());
    return true;
}
