#pragma once

#include <rapidjson/document.h>

#include <map>
#include <string>
#include <vector>

struct DescribedObject;

// Resource files written beside a serialized file, by name.
typedef std::map<std::string, std::vector<uint8_t>> ResourceFiles;

// An audio clip whose samples lie in a resource file:
// {
//   "m_Name": "Tone", "m_LoadType": 0, "m_PreloadAudioData": true, ...   any stored field of the clip
//   "resource": "level0.resS",
//   "tone": {"frequency": 440, "seconds": 1, "rate": 44100, "channels": 1, "format": "ogg"}
//   or "synth": {...}, "format": "ogg"    a sound the sound generator makes (Generators/SoundGenerator.h)
// }
// The tone (a sine of half the full scale; "format" "wav" for 16-bit PCM, "ogg" for Ogg Vorbis) becomes
// a one-member sample bank ("PLSB", version 1, member count, {offset, size} per member) appended to the
// resource file; the clip's m_Resource points at the bank and its channels, frequency, bits and length
// describe the tone.
bool BuildSoundObject(const rapidjson::Value& description, DescribedObject& object, ResourceFiles& resources,
                      std::string& error);

// The encoded tone alone, as the bank's member holds it.
bool EncodeTone(double frequency, double seconds, int rate, int channels, const std::string& format,
                std::vector<uint8_t>& bytes, std::string& error);
// Samples (interleaved, -1 to 1) encoded as "wav" or "ogg".
bool EncodeSamples(const std::vector<float>& samples, int rate, int channels, const std::string& format,
                   std::vector<uint8_t>& bytes, std::string& error);
// A one-member sample bank around the bytes.
std::vector<uint8_t> MakeSampleBank(const std::vector<std::vector<uint8_t>>& members);
