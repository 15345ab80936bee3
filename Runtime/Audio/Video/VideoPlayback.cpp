#include "Runtime/Audio/Video/VideoPlayback.h"

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <algorithm>

namespace
{
dynamic_array<VideoPlayback*>& Playbacks()
{
    static dynamic_array<VideoPlayback*> playbacks(kMemVideo);
    return playbacks;
}

// A hook may add or remove playbacks; it walks a copy.
template <class Step>
void ForEachPlayback(Step step)
{
    dynamic_array<VideoPlayback*> copy(Playbacks(), kMemVideo);
    for (VideoPlayback* playback : copy)
        step(*playback);
}
} // namespace

namespace VideoPlaybackList
{
void Add(VideoPlayback* playback)
{
    dynamic_array<VideoPlayback*>& playbacks = Playbacks();
    if (playback != nullptr && std::find(playbacks.begin(), playbacks.end(), playback) == playbacks.end())
        playbacks.push_back(playback);
}

void Remove(VideoPlayback* playback)
{
    dynamic_array<VideoPlayback*>& playbacks = Playbacks();
    auto found = std::find(playbacks.begin(), playbacks.end(), playback);
    if (found != playbacks.end())
        playbacks.erase(found);
    // The last one out frees the storage while the memory manager surely still stands: at exit the
    // list's own destructor may come after the manager's.
    if (playbacks.empty())
        playbacks.clear_dealloc();
}

const dynamic_array<VideoPlayback*>& Get()
{
    return Playbacks();
}

void OnQuit()
{
    ForEachPlayback([](VideoPlayback& playback) {
        playback.Stop();
        playback.SetPlayWanted(false);
        playback.ReleaseResources();
    });
}

void UpdateAll()
{
    ForEachPlayback([](VideoPlayback& playback) {
        playback.frameConsumed = false;
        if (playback.needsFrameUpdate)
            playback.UpdateFrame();
    });
}

void OnSceneReplaced()
{
    ForEachPlayback([](VideoPlayback& playback) { playback.OnSceneReplaced(); });
}

void PauseAll()
{
    ForEachPlayback([](VideoPlayback& playback) { playback.OnPlayerPause(); });
}

void ResumeAll()
{
    ForEachPlayback([](VideoPlayback& playback) { playback.OnPlayerResume(); });
}
} // namespace VideoPlaybackList
