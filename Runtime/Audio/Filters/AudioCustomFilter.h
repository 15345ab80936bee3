#pragma once

#include "Platform/AudioKit/AudioKit.h"

#include <atomic>

class Object;
class AudioListener;
class AudioSource;

// A script component's audio filter: a kit unit made on demand. It passes its input through (bypassed)
// until scripts can fill it.
class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(Object* scriptComponent);
    ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Null without a running kit.
    audiokit::DSP* GetOrCreateDSP();
    audiokit::DSP* GetDSP() const { return m_DSP; }
    void ReleaseDSP();
    Object* GetBehaviour() const { return m_Behaviour; }
    // True while the script runs on the kit's mixer thread.
    bool IsInCallback() const { return m_InCallback.load(std::memory_order_acquire); }

    // The kit closes: every filter keeps its unit's bypass and lets the unit go, to make it again on
    // demand.
    static void SaveAndReleaseAllDSPs();
    // The kit is back after a reload: the filters that had a unit get one again, with the saved bypass.
    static void RestoreAllDSPs();

    bool m_SavedBypassState = false;
    // Who the unit belongs to: a source playing it directly, or the listener whose chain holds it.
    AudioSource* m_PlayingSource = nullptr;
    AudioListener* m_Listener = nullptr;

private:
    static audiokit::Result ReadCallback(audiokit::DSPState* state, float* in, float* out, unsigned length,
                                         int inChannels, int outChannels);

    void* m_ScriptingDomain = nullptr;
    std::atomic<bool> m_InCallback{false};
    Object* m_Behaviour;
    audiokit::DSP* m_DSP = nullptr;
    bool m_ReleasedByClose = false;
    AudioCustomFilter* m_Next = nullptr;
    AudioCustomFilter* m_Previous = nullptr;
};
