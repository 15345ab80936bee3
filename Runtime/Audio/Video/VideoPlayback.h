#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"

// A live video playback as the audio module sees it: the operations its hooks call at quit, once a
// frame, when the scene is replaced, and when the player pauses and resumes.
class VideoPlayback
{
public:
    virtual ~VideoPlayback() = default;

    // At quit: stop, drop the wish to play, free what the clip holds.
    virtual void Stop() = 0;
    virtual void SetPlayWanted(bool wanted) = 0;
    virtual void ReleaseResources() = 0;
    // Once a frame with a valid device: the frame's texture update.
    virtual void UpdateFrame() = 0;
    virtual void OnSceneReplaced() = 0;
    virtual void OnPlayerPause() = 0;
    virtual void OnPlayerResume() = 0;

    // Cleared each frame before the update; set by whoever used the texture this frame.
    bool frameConsumed = false;
    // Set while the playback has frames to put into its texture.
    bool needsFrameUpdate = false;
};

// The live playbacks, in the order they were added; the audio module's five video operations walk it.
namespace VideoPlaybackList
{
void Add(VideoPlayback* playback);
void Remove(VideoPlayback* playback);
const dynamic_array<VideoPlayback*>& Get();

void OnQuit();
void UpdateAll();
void OnSceneReplaced();
void PauseAll();
void ResumeAll();
} // namespace VideoPlaybackList
