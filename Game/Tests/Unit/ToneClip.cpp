/*
 * Encodes a tone in memory, packs it as the only member of a sample bank, writes the bank to the
 * current directory, and returns a scripting wrapper around a new engine clip that names the file
 * as its resource. The clip's name is part of the file name, so a second clip of the same name
 * overwrites the first one's samples.
 */
#include "Game/Tests/Unit/ToneClip.h"

#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/Mono/Scripting/ScriptingWrapper.h"
#include "Tools/DataWriter/SoundBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace GameTestClips
{
Ref<PE::AudioClip> ToneClip(const std::string& name, double seconds)
{
    const std::filesystem::path folder = FileSystem::GetCurrentDirectory().c_str();
    std::vector<uint8_t> member;
    std::string error;
    EXPECT_TRUE(EncodeTone(440.0, seconds, 48000, 1, "wav", member, error)) << error;
    const std::vector<uint8_t> bank = MakeSampleBank({member});
    const std::string file = "MarrowtideTone" + name + ".resS";
    const std::string path = (folder / file).string();
    // The stream is a temporary that closes when the statement ends, so the file is complete
    // before the clip is described.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bank.data()), std::streamsize(bank.size()));
    StreamedResource resource;
    resource.m_Source = file.c_str();
    resource.m_Size = bank.size();
    ::AudioClip& clip = *static_cast<::AudioClip*>(
        Object::CreateObjectOfType(::AudioClip::GetClassTypeRecord(), 0, kMemBaseObject));
    clip.SetName(name.c_str());
    clip.SetDescription(SampleClip::Description(), resource);
    return Ref<PE::AudioClip>::FromObject(
        static_cast<System::Object*>(Scripting::GetOrCreateScriptingWrapper(&clip)));
}
} // namespace GameTestClips
