#pragma once

// Stands in for the older media kit's movie player controller: a player of one URL whose view, while it
// sits in a window's view tree and the movie plays, puts the current frame into the frame sink each
// tick, scaled by its scaling mode over its background colour. It posts the kit's notifications with
// itself as the sender through the default notification centre (on the main thread).

#include "Platform/AVFoundation/AVFoundation.h"
#include "Platform/AVKit/AVKit.h"
#include "Platform/UIKit/RunLoop.h"
#include "Platform/UIKit/Views.h"

namespace mediaplayer
{
extern const char* const kMPMoviePlayerPlaybackDidFinishNotification;
extern const char* const kMPMoviePlayerDidExitFullscreenNotification;
extern const char* const kMPMovieSourceTypeAvailableNotification;
extern const char* const kMPMovieMediaTypesAvailableNotification;
extern const char* const kMPMovieNaturalSizeAvailableNotification;
extern const char* const kAVAudioSessionRouteChangeNotification;

enum
{
    kMovieSourceTypeUnknown = 0,
    kMovieSourceTypeFile = 1,
    kMovieSourceTypeStreaming = 2,
};
enum
{
    kMovieMediaTypeMaskNone = 0,
    kMovieMediaTypeMaskVideo = 1,
    kMovieMediaTypeMaskAudio = 2,
};
enum
{
    kMovieControlStyleNone = 0,
    kMovieControlStyleEmbedded = 1,
    kMovieControlStyleFullscreen = 2,
};

class MPMoviePlayerController
{
public:
    // Null for an empty URL.
    static MPMoviePlayerController* Create(const avf::URL& url);
    ~MPMoviePlayerController();
    MPMoviePlayerController(const MPMoviePlayerController&) = delete;
    MPMoviePlayerController& operator=(const MPMoviePlayerController&) = delete;

    uikit::View* view() const { return m_View; }
    avkit::Colour backgroundColor;
    int64_t controlStyle = kMovieControlStyleEmbedded;
    // 0 none, 1 aspect fit, 2 aspect fill, 3 fill.
    int64_t scalingMode = 1;
    int32_t movieSourceType() const { return m_SourceType; }
    int32_t movieMediaTypes() const { return m_MediaTypes; }
    uikit::Size naturalSize() const { return m_NaturalSize; }

    // Loads the movie; the availability notifications follow on the main queue, and the movie plays.
    void PrepareToPlay();
    void Play();
    void Pause();
    void Stop();
    float rate() const { return m_Player != nullptr ? m_Player->rate() : 0.0f; }
    int framesShown() const { return m_FramesShown; }
    void ShowCurrentFrame();

private:
    explicit MPMoviePlayerController(const avf::URL& url);
    static void KeysLoaded(void* self);
    void Loaded();
    static void Tick(void* self);
    static void Ended(void* self, avf::PlayerItem* item);

    avf::URL m_URL;
    uikit::View* m_View;
    avf::URLAsset* m_Asset = nullptr;
    avf::PlayerItem* m_Item = nullptr;
    avf::Player* m_Player = nullptr;
    avf::PlayerItemVideoOutput* m_Output = nullptr;
    uikit::DisplayLink m_Link;
    int32_t m_SourceType = kMovieSourceTypeUnknown;
    int32_t m_MediaTypes = kMovieMediaTypeMaskNone;
    uikit::Size m_NaturalSize = {0, 0};
    bool m_Prepared = false;
    bool m_PlayWanted = false;
    int m_FramesShown = 0;
    // Queued main-queue steps hold it; the last one out frees nothing but the count.
    struct Life;
    Life* m_Life;
};
} // namespace mediaplayer
