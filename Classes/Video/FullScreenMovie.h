#pragma once

#include "Classes/UI/PlimoView.h"
#include "Classes/Video/VideoPlayer.h"
#include "Platform/AVKit/AVKit.h"
#include "Platform/MediaPlayer/MediaPlayer.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/Views.h"

#include <mutex>
#include <string>

// A view over the movie that keeps touches from the game and ends the movie when a touch ends on it.
class CancelOnTouchView : public uikit::View, public PlimoViewLayoutFollower
{
public:
    typedef void (*OnTouch)(void* context);
    CancelOnTouchView(OnTouch onTouch, void* context);
    bool HandleTouches(const uikit::TouchSet& touches, const uikit::Event& event) override;
    // It and its subviews take the root view's bounds.
    void OnPlimoUpdateViewLayout() override;

private:
    OnTouch m_OnTouch;
    void* m_Context;
};

// A playback's movie starts at the run loop's next turn; a playback destroyed before then clears the
// start's owner, and the start does nothing.
template <class Playback>
struct PendingMovieStart
{
    Playback* owner;
    avf::URL url;
    static PendingMovieStart* Schedule(Playback* owner, const avf::URL& url);
};

// A full-screen movie through the older media kit's movie player, laid over the root view. The engine
// stays paused while it plays; it resumes when the movie finishes for any reason. A finished playback
// frees itself at the next turn of the run loop.
class MPVideoPlayback
{
public:
    MPVideoPlayback(const avf::URL& url, const avkit::Colour& background, int64_t controlMode, int64_t scalingMode,
                    bool cancelOnTouch);
    ~MPVideoPlayback();
    MPVideoPlayback(const MPVideoPlayback&) = delete;
    MPVideoPlayback& operator=(const MPVideoPlayback&) = delete;

    void Finish();
    mediaplayer::MPMoviePlayerController* moviePlayer() const { return m_MoviePlayer; }
    CancelOnTouchView* cancelOnTouchView() const { return m_CancelOnTouchView; }
    int64_t scalingMode() const { return m_ScalingMode; }

private:
    class LayoutListener;
    friend struct PendingMovieStart<MPVideoPlayback>;
    void ActuallyStartTheMovie(const avf::URL& url);
    static void Notified(void* self, const uikit::Notification& notification);

    mediaplayer::MPMoviePlayerController* m_MoviePlayer = nullptr;
    CancelOnTouchView* m_CancelOnTouchView = nullptr;
    avkit::Colour m_BgColor;
    int64_t m_ControlMode;
    int64_t m_ScalingMode;
    bool m_CancelOnTouch;
    LayoutListener* m_Listener;
    std::recursive_mutex m_Lock;
    PendingMovieStart<MPVideoPlayback>* m_PendingStart = nullptr;
    bool m_Destroying = false;
    bool m_DeleteScheduled = false;
};

// The player view controller as the engine presents it: its orientations are the root controller's,
// and the status bar shows only with the playback controls.
class PlimoAVPlayerViewController : public avkit::AVPlayerViewController
{
public:
    uint32_t SupportedInterfaceOrientations() const override;
    bool PrefersStatusBarHidden() const override;
};

// A full-screen movie through a presented player view controller fed by a VideoPlayer.
class AVKitVideoPlayback : public VideoPlayerDelegate, public avkit::TransitioningDelegate
{
public:
    // Looks the controller class up once; IsSupported tells whether it was found.
    static void Initialize();
    static bool IsSupported();

    AVKitVideoPlayback(const avf::URL& url, const avkit::Colour& background, bool showControls,
                       const std::string& videoGravity, bool cancelOnTouch);
    ~AVKitVideoPlayback() override;
    AVKitVideoPlayback(const AVKitVideoPlayback&) = delete;
    AVKitVideoPlayback& operator=(const AVKitVideoPlayback&) = delete;

    void SetAllowsPictureInPicturePlayback(bool allows);
    // A gesture recognizer's state: 3 is ended.
    void HandleTap(int32_t recognizerState);
    void OnPlayerReady() override;
    void OnPlayerDidFinishPlayingVideo() override { Finish(); }
    void OnPlayerError(const char*) override { Finish(); }
    void* AnimationControllerForDismissedController(uikit::ViewController* dismissed) override;
    void Finish();

    avkit::AVPlayerViewController* videoViewController() const { return m_VideoViewController; }
    VideoPlayer* videoPlayer() const { return m_VideoPlayer; }
    CancelOnTouchView* cancelOnTouchView() const { return m_CancelOnTouchView; }
    const std::string& videoGravity() const { return m_VideoGravity; }
    bool showControls() const { return m_ShowControls; }

private:
    friend struct PendingMovieStart<AVKitVideoPlayback>;
    void ActuallyStartTheMovie(const avf::URL& url);

    avkit::AVPlayerViewController* m_VideoViewController = nullptr;
    VideoPlayer* m_VideoPlayer = nullptr;
    CancelOnTouchView* m_CancelOnTouchView = nullptr;
    avkit::Colour m_BgColor;
    std::string m_VideoGravity;
    bool m_ShowControls;
    bool m_CancelOnTouch;
    std::recursive_mutex m_Lock;
    PendingMovieStart<AVKitVideoPlayback>* m_PendingStart = nullptr;
    bool m_Destroying = false;
    bool m_DeleteScheduled = false;
};

// The running playback of each kind; null when none.
extern MPVideoPlayback* CurrentMPVideoPlayback;
extern AVKitVideoPlayback* CurrentAVKitVideoPlayback;

// Control styles and scaling modes of a full-screen movie, as scripts give them.
enum FullScreenMovieControlMode
{
    kFullScreenMovieControlFull = 0,
    kFullScreenMovieControlMinimal = 1,
    kFullScreenMovieControlCancelOnInput = 2,
    kFullScreenMovieControlHidden = 3,
};
enum FullScreenMovieScalingMode
{
    kFullScreenMovieScalingNone = 0,
    kFullScreenMovieScalingAspectFit = 1,
    kFullScreenMovieScalingAspectFill = 2,
    kFullScreenMovieScalingFill = 3,
};

// Starts a full-screen movie of a path in the bundle's data (or an http URL): through the player view
// controller when the kit has it, else through the movie player; it becomes the current playback. The
// engine is paused until the movie finishes. False when no movie could start (the engine is not left
// paused then).
bool PlayFullScreenMovie(const char* path, const avkit::Colour& background, int32_t controlMode, int32_t scalingMode,
                         bool cancelOnTouch);
// Ends the current playbacks and frees them (the player's shutdown).
void ReleaseFullScreenMovies();
