/*
 * Turns each fuzzer input into one sound that is opened, played and released on a system shared by
 * the whole process. The first byte supplies the settings and the rest is the sound's file. A
 * refused input returns 0 just like one that played, so only a crash or a checker's report counts
 * as a finding.
 */
#pragma once

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/AudioKitOutputs.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Sound files come from the player's resource files: any bytes must open or be refused, and a sound
// that opens must play through a few blocks, whether decoded at open, while playing or streamed (the
// first byte picks which).
namespace audiokitfuzzing
{
inline audiokit::System* FuzzSystem()
{
    static audiokit::MemorySink sink;
    static audiokit::System* system = [] {
        audiokit::DriverRecord driver = {};
        std::snprintf(driver.name, sizeof(driver.name), "memory");
        driver.speakerMode = 2;
        driver.sink = sink.Sink();
        audiokit::RegisterOutputDriver(driver);
        audiokit::System* made = nullptr;
        audiokit::System_Create(&made);
        made->setDSPBufferSize(256, 2);
        made->init(4, 0, nullptr);
        made->update();
        return made;
    }();
    // The sink outlives each input and gathers what every update mixes, so it is emptied here.
    sink.Clear();
    return system;
}

inline int FuzzSound(const uint8_t* input, size_t size, audiokit::SoundType hint)
{
    if (size < 2)
        return 0;
    static const unsigned kModes[3] = {audiokit::kModeCreateSample, audiokit::kModeCreateCompressedSample,
                                       audiokit::kModeCreateStream};
    // For example 0x11 is 17: 17 % 3 = 2 picks the stream mode, and the set 0x10 bit makes it
    // loop.
    const unsigned mode = kModes[input[0] % 3] | (input[0] & 0x10 ? audiokit::kModeLoopNormal : 0u);
    audiokit::System* system = FuzzSystem();
    audiokit::CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned>(size - 1);
    info.suggestedSoundType = hint;
    audiokit::Sound* sound = nullptr;
    if (system->createSound(reinterpret_cast<const char*>(input + 1), mode | audiokit::kModeOpenMemory, &info,
                            &sound) != audiokit::kOK)
        return 0;
    int count = 0;
    sound->getNumSubSounds(&count);
    audiokit::Sound* playable = sound;
    // A bank itself does not play, so one of its members is picked, with the remainder keeping the
    // index below count.
    if (count > 0)
        sound->getSubSound(input[0] % count, &playable);
    audiokit::Channel* channel = nullptr;
    if (system->playSound(-1, playable, false, &channel) == audiokit::kOK)
    {
        channel->setFrequency(static_cast<float>(input[0]) * 1000.0f);
        for (int block = 0; block < 4; ++block)
            system->update();
    }
    // Members go with their bank, so only the outer sound is released. The update after it mixes
    // once more with the sound gone.
    sound->release();
    system->update();
    return 0;
}
} // namespace audiokitfuzzing
