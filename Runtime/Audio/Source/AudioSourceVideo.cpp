/*
 * Creates, mutes, reattaches and gives up the channels that carry a video's sound through this
 * source. The source lists them in m_VideoChannels and routes them into its dry group, so the
 * groups are set up before a channel is attached. A channel is freed by DestroyVideoAudioChannel
 * while the source lists it; when the source is destroyed first, the channel is only detached.
 */
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Audio/Source/AudioSource.h"
#include "Runtime/Audio/Video/VideoAudioChannel.h"
#include "Runtime/Core/Memory/MemoryManager.h"

// A video's sound plays on channels of its own that the source routes like its main channel; the video
// side keeps the records alive after the source detached them.

VideoAudioChannel* AudioSource::CreateVideoAudioChannel(int channels, int sampleRate)
{
    if (channels <= 0 || sampleRate <= 0)
        return nullptr;
    SetupGroups();
    VideoAudioChannel* video = PLIMO_NEW(VideoAudioChannel, kMemVideo)(channels, sampleRate);
    // The channel is started only once its ring exists. On failure it is not yet listed, so
    // deleting it is all the cleanup needed.
    if (!video->AllocateRing() || !video->Start())
    {
        PLIMO_DELETE(video, kMemVideo);
        return nullptr;
    }
    m_VideoChannels.push_back(video);
    SoundChannelInstance* channel = video->GetChannel().GetInstance();
    channel->setChannelGroup(m_dryGroup);
    ApplyFilterChain();
    ApplyProperties();
    ApplyCacheToChannel(*channel);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioSource(*this);
    return video;
}

void AudioSource::DestroyVideoAudioChannel(VideoAudioChannel* channel)
{
    // Only a channel this source lists is deleted; a pointer not found in the list is left alone.
    for (size_t i = 0; i < m_VideoChannels.size(); ++i)
        if (m_VideoChannels[i] == channel)
        {
            m_VideoChannels.erase(m_VideoChannels.begin() + i);
            PLIMO_DELETE(channel, kMemVideo);
            return;
        }
}

void AudioSource::OnWillDestroy()
{
    for (VideoAudioChannel* video : m_VideoChannels)
    {
        // Released and marked but not deleted, because the video side still holds the pointer and
        // can ask IsDetached.
        video->Release();
        video->SetDetached();
    }
    m_VideoChannels.clear_dealloc();
    Super::OnWillDestroy();
}

void AudioSource::MuteVideoChannels()
{
    for (VideoAudioChannel* video : m_VideoChannels)
        if (SoundChannelInstance* channel = video->GetChannel().GetInstance())
            channel->setMute(true);
}

void AudioSource::ReattachVideoChannels()
{
    if (m_VideoChannels.empty())
        return;
    SetupGroups();
    for (VideoAudioChannel* video : m_VideoChannels)
        if (SoundChannelInstance* channel = video->GetChannel().GetInstance())
        {
            channel->setChannelGroup(m_dryGroup);
            channel->setMute(Mute);
        }
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddAudioSource(*this);
}
