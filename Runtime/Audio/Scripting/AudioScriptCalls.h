#pragma once

#include <cstdint>

class AudioClip;

// What the audio system asks of scripts: the samples of clips a script makes, seeks in them, and the
// notice of a changed output configuration. The audio library sits below the scripting bridge, which
// fills this at start-up; the clip calls run on the audio kit's threads.
struct AudioScriptCalls
{
    // Asks the clip's reader for count float samples, copied to the destination (of any alignment);
    // false, with nothing written, when there is nothing to ask or the reader raised.
    bool (*readSamples)(AudioClip& clip, void* destination, uint32_t count) = nullptr;
    void (*setPosition)(AudioClip& clip, int32_t position) = nullptr;
    void (*configurationChanged)(bool deviceWasChanged) = nullptr;
};
void SetAudioScriptCalls(const AudioScriptCalls& calls);
const AudioScriptCalls& GetAudioScriptCalls();
