#pragma once

#include "Platform/AudioKit/AudioKit.h"

#include <cstdint>

class AudioClip;
class Object;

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
    // The filter unit of a script component that can filter (its script reads audio and its game object
    // is active), made on demand with create; null for any other component.
    audiokit::DSP* (*componentFilterDSP)(Object& component, bool create) = nullptr;

    // Managed float arrays for the script buffer pool; an array is held by the caller's strong handle.
    void* (*newFloatArray)(int32_t length) = nullptr;
    float* (*floatArrayElements)(void* array) = nullptr;
    int32_t (*floatArrayLength)(void* array) = nullptr;
    // Runs the component's "OnAudioFilterRead" with the array and the channel count; false when the
    // component has no managed object or the script raised (the bridge reports it).
    bool (*filterRead)(Object& component, void* array, int32_t channels) = nullptr;
    // The scripting domain of the calling thread, and a kit thread's attachment to a domain for one
    // callback: attach answers null when the thread already runs managed code, and detach takes null.
    void* (*currentDomain)() = nullptr;
    void* (*attachThread)(void* domain) = nullptr;
    void (*detachThread)(void* attachment) = nullptr;
};
void SetAudioScriptCalls(const AudioScriptCalls& calls);
const AudioScriptCalls& GetAudioScriptCalls();
