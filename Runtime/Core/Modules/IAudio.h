#pragma once

#include <cstdint>

// The interface through which engine code reaches the audio module; null when the module is absent.
// Kit objects, filters and script components cross it as opaque pointers, results as plain codes.
class IAudio
{
public:
    virtual void SetListenerPause(bool pause) = 0;
    virtual void SetPlayerPause(bool pause) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual uint64_t GetDSPClock() = 0;
    virtual int GetOutputSampleRate() = 0;
    virtual int GetDSPBufferSize() = 0;
    virtual void VideoApplicationStateChanged() = 0;
    virtual void VideoGraphicsUpdate() = 0;
    virtual void VideoSceneLoaded() = 0;
    virtual void VideoPlaybackPause() = 0;
    virtual void VideoPlaybackResume() = 0;
    virtual void* CreateStreamedClip() = 0;
    // True for the extensions the kit decodes, compared without regard to case.
    virtual bool IsFormatSupported(const char* extension) = 0;
    virtual void* GetOrCreateFilterDSP(void* filter) = 0;
    virtual void* CreateFilter(void* scriptComponent) = 0;
    virtual void DestroyFilter(void* filter) = 0;
    virtual void* GetFilterDSP(void* filter) = 0;
    virtual int SetDSPBypass(void* dsp, bool bypass) = 0;
    virtual void ApplyAudioSettings(int loadMode) = 0;
    virtual bool SetOutputDevice(const uint8_t* guid) = 0;
    virtual void SetRequestedOutputDevice(const uint8_t* guid) = 0;
    virtual int GetOutputDriverCount() = 0;
    virtual bool IsAudioDisabled() = 0;

protected:
    // The interface has no destructor slot: the module frees itself.
    ~IAudio() = default;
};
