#pragma once

#include "Runtime/Audio/Video/VideoPlayback.h"
#include "Runtime/Core/Containers/DynamicArray.h"

#include <cstdint>

class AudioRingBuffer;
class AudioSource;
class VideoAudioChannel;

// One audio track of a clip as its playback routes it: to an audio source (by instance ID, 0 for
// none) through a video audio channel, or, enabled without a source, straight out of the media player.
struct AudioTrackOutput
{
    int32_t audioSource = 0;
    VideoAudioChannel* channel = nullptr;
    uint16_t channelCount = 0;
    bool enabled = false;
};

// The engine side of a clip decoded by the media loader: its per-track audio table, filled before the
// loader configures its audio, and the samples the loader's taps push into the tracks' channels. Lives
// in the playback list while it exists.
class AVFoundationVideoPlayback : public VideoPlayback
{
public:
    AVFoundationVideoPlayback();
    ~AVFoundationVideoPlayback() override;
    AVFoundationVideoPlayback(const AVFoundationVideoPlayback&) = delete;
    AVFoundationVideoPlayback& operator=(const AVFoundationVideoPlayback&) = delete;

    // The owner's table (main thread, before the clip's audio is configured).
    void SetAudioTrack(uint16_t track, AudioSource* source, bool enabled);
    const dynamic_array<AudioTrackOutput>& GetAudioTracks() const { return m_AudioTracks; }

    bool HasAudioTrackTarget(uint16_t track) const;
    bool IsAudioTrackEnabled(uint16_t track) const;
    // The caller makes sure the track is in the table.
    bool SetAudioTrackFormat(uint16_t track, uint32_t channels, uint32_t sampleRate);
    // From the tap's audio thread: interleaved float frames of the track.
    bool PushAudioSamples(uint16_t track, const float* samples, uint32_t frames);

    void Stop() override { m_PlayWanted = false; }
    void SetPlayWanted(bool wanted) override { m_PlayWanted = wanted; }
    void ReleaseResources() override;
    void UpdateFrame() override {}
    void OnSceneReplaced() override {}
    void OnPlayerPause() override { m_PausedByPlayer = true; }
    void OnPlayerResume() override { m_PausedByPlayer = false; }
    bool IsPlayWanted() const { return m_PlayWanted; }
    bool IsPausedByPlayer() const { return m_PausedByPlayer; }

private:
    AudioSource* ResolveSource(uint16_t track) const;

    dynamic_array<AudioTrackOutput> m_AudioTracks;
    bool m_PlayWanted = false;
    bool m_PausedByPlayer = false;
};
