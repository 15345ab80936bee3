/*
 * Routes the audio of a playing video clip, track by track, into the engine's audio sources.
 * SetAudioTrack fills the table first, SetAudioTrackFormat then asks the track's source for a
 * channel, and PushAudioSamples writes decoded frames into that channel's ring until the source
 * detaches it. Sources are kept as instance IDs and looked up again at each use through
 * ResolveSource, so the code copes with one that no longer resolves. ReleaseResources empties the
 * channel pointers but keeps the table.
 */
#include "Runtime/Audio/Video/AVFoundationVideoPlayback.h"

#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Audio/Video/VideoAudioChannel.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/SceneGraph/Objects/Object.h"

AVFoundationVideoPlayback::AVFoundationVideoPlayback() : m_AudioTracks(kMemVideo)
{
    VideoPlaybackList::Add(this);
}

AVFoundationVideoPlayback::~AVFoundationVideoPlayback()
{
    VideoPlaybackList::Remove(this);
    ReleaseResources();
}

void AVFoundationVideoPlayback::ReleaseResources()
{
    // Channels the sources detached are ours to free; live ones their sources free, or nobody would.
    for (size_t track = 0; track < m_AudioTracks.size(); ++track)
    {
        AudioTrackOutput& output = m_AudioTracks[track];
        if (output.channel != nullptr && output.channel->IsDetached())
            PLIMO_DELETE(output.channel, kMemVideo);
        else if (output.channel != nullptr)
            if (AudioSource* source = ResolveSource(static_cast<uint16_t>(track)))
                source->DestroyVideoAudioChannel(output.channel);
        // With the pointer cleared, a second call finds nothing to free, as when the destructor
        // follows OnQuit, and a later push returns false.
        output.channel = nullptr;
    }
}

void AVFoundationVideoPlayback::SetAudioTrack(uint16_t track, AudioSource* source, bool enabled)
{
    // Growing to a high track fills the gap with defaults: track 2 on an empty table makes three
    // entries, of which 0 and 1 have no source and are disabled. The sum is unsigned int, so track
    // 65535 does not wrap to 0.
    if (track >= m_AudioTracks.size())
        m_AudioTracks.resize_initialized(track + 1u, AudioTrackOutput());
    AudioTrackOutput& output = m_AudioTracks[track];
    output.audioSource = source != nullptr ? source->GetInstanceID() : 0;
    output.enabled = enabled;
}

AudioSource* AVFoundationVideoPlayback::ResolveSource(uint16_t track) const
{
    if (track >= m_AudioTracks.size() || m_AudioTracks[track].audioSource == 0)
        return nullptr;
    return dynamic_cast<AudioSource*>(Object::IDToPointer(m_AudioTracks[track].audioSource));
}

bool AVFoundationVideoPlayback::HasAudioTrackTarget(uint16_t track) const
{
    return ResolveSource(track) != nullptr;
}

bool AVFoundationVideoPlayback::IsAudioTrackEnabled(uint16_t track) const
{
    return track < m_AudioTracks.size() && m_AudioTracks[track].enabled;
}

bool AVFoundationVideoPlayback::SetAudioTrackFormat(uint16_t track, uint32_t channels, uint32_t sampleRate)
{
    // A track without channels or rate counts as handled: the caller gets true, but no channel is
    // made for it.
    if (channels == 0 || sampleRate == 0)
        return true;
    AudioTrackOutput& output = m_AudioTracks[track];
    output.channelCount = static_cast<uint16_t>(channels);
    if (AudioSource* source = ResolveSource(track))
        output.channel = source->CreateVideoAudioChannel(static_cast<int>(channels), static_cast<int>(sampleRate));
    return true;
}

bool AVFoundationVideoPlayback::PushAudioSamples(uint16_t track, const float* samples, uint32_t frames)
{
    if (track >= m_AudioTracks.size())
        return false;
    const AudioTrackOutput& output = m_AudioTracks[track];
    // The detached flag has to be read before the ring is touched, since after detaching the
    // channel only waits to be freed.
    if (output.channel == nullptr || output.channel->IsDetached())
        return false;
    const uint32_t count = output.channelCount * frames;
    // Returning here for a zero channel count also keeps the division in the warning below from
    // dividing by zero.
    if (count == 0)
        return true;
    const uint32_t written =
        VideoAudioChannel::WriteSamples(output.channel->GetRingBuffer(), samples, count, output.channelCount);
    // An overflow loses the newest samples, yet still returns true. With stereo, 1024 samples
    // offered and 1000 taken leave 24, reported as 12 frames.
    if (written < count)
        LogReport(kLogModeWarning, 0, "VideoPlayback audio buffer overflow.  %u sample frames discarded.",
                  (count - written) / output.channelCount);
    return true;
}
