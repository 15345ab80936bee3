/*
 * Overlays a JSON description on a newly constructed audio source by running the stored-field
 * transfer with a JSON reader, then hands the result and the reader's references to the described
 * object. The reader collects its errors, so one check after the transfer suffices.
 */
#include "Tools/DataWriter/AudioSourceBuilder.h"

#include "Runtime/Audio/Source/AudioSourceTransfer.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/JsonRecordReader.h"

bool BuildAudioSourceObject(const rapidjson::Value& description, DescribedObject& object, std::string& error)
{
    if (!description.IsObject())
    {
        error = "an audio source is described by an object";
        return false;
    }
    // Made off the registry: only its stored fields are used.
    AudioSource source(kMemAudio, kCreateObjectFromNonMainThread);
    StoredAudioSource built(source);
    JsonRecordReader reader(description);
    built.Transfer(reader);
    if (!reader.Error().empty())
    {
        error = "audio source: " + reader.Error();
        return false;
    }
    StoreBuiltObject(object, built, "AudioSource", &reader.References());
    return true;
}
