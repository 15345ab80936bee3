/*
 * Shows one movie at a time over the paused engine. PlayFullScreenMovie turns the script's path
 * into a URL, then creates a playback on the player view controller where that class can be
 * loaded, or else on the older movie player. A playback pauses the engine in its constructor and
 * builds its player one run loop turn later, when the global pointer to it is already set. Its
 * ends, whether a cancelling touch, a failed load, a player notice or destruction, lead to its
 * Finish, which takes down the views, clears the global, resumes the engine and queues the
 * object's own deletion. Finish can run more than once on the same object, so it tests or clears
 * what it touches.
 */
#include "Classes/Video/FullScreenMovie.h"

#include "Classes/AppController/PlimoAppController.h"
#include "Classes/LifeCycle/PlatformFlags.h"
#include "Classes/UI/PlimoViewControllers.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/RunLoop.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/FileSystem/FileSystem.h"
#include "Runtime/FileSystem/LocalFileSystem.h"
#include "Runtime/PlayerLoop/Startup/EngineEntryPoints.h"

#include <cstring>
#include <strings.h>

// At most one of these two is set, as PlayFullScreenMovie refuses while either is. Finish clears
// the pointer before the object is deleted, so a set pointer means a playback that has not
// finished.
MPVideoPlayback* CurrentMPVideoPlayback = nullptr;
AVKitVideoPlayback* CurrentAVKitVideoPlayback = nullptr;

namespace
{
uikit::View* RootView()
{
    PlimoAppController* app = GetAppController();
    return app != nullptr ? app->rootView() : nullptr;
}

// Without an app controller or a root view this falls back to the main screen's size at origin
// 0,0, so callers get a usable frame without testing for null.
uikit::Rect RootBounds()
{
    uikit::View* root = RootView();
    if (root != nullptr)
        return root->bounds();
    const uikit::Size size = uikit::Screen::Main().bounds().size();
    return {0, 0, size.width, size.height};
}

uikit::ViewController* TopMost()
{
    PlimoAppController* app = GetAppController();
    return app != nullptr ? app->TopMostController() : nullptr;
}

// The controller's paused turns mix while a movie shows; it reads the flag, below this layer.
void NoteMovieShowing()
{
    // Worked out from both pointers and not passed in, so it must be called after each change to
    // them; called earlier, it would record the old state.
    fullScreenMovieShowing = CurrentMPVideoPlayback != nullptr || CurrentAVKitVideoPlayback != nullptr;
}

// The test lets Finish run again on an engine that already runs without sending a second resume.
void ResumeEngineIfPaused()
{
    if (EngineIsPaused())
        PlimoPause(0);
}

// Objects a finish drops may be in the middle of their own call (a touch on the cancel view, a player's
// end notice): they go at the next turn.
template <class T>
void DeleteNextTurn(T* object)
{
    // Callers pass their members untested, so null has to be harmless here. The queue carries a
    // bare pointer, and T restores the type it was queued with, so that the right destructor runs.
    if (object == nullptr)
        return;
    uikit::RunLoop::Main().PerformNextTurn([](void* o) { delete static_cast<T*>(o); }, object);
}
} // namespace

// The cancel view.

CancelOnTouchView::CancelOnTouchView(OnTouch onTouch, void* context)
    : uikit::View(RootBounds()), m_OnTouch(onTouch), m_Context(context)
{
}

// Only the first touch of the set is looked at. True is returned even when nothing is cancelled.
bool CancelOnTouchView::HandleTouches(const uikit::TouchSet& touches, const uikit::Event&)
{
    // Every touch stops here; only an ended one cancels the movie.
    if (!touches.empty() && touches[0]->phase == 3 && m_OnTouch != nullptr)
        m_OnTouch(m_Context);
    return true;
}

void CancelOnTouchView::OnPlimoUpdateViewLayout()
{
    const uikit::Rect bounds = RootBounds();
    SetFrame(bounds);
    // On the movie player way the movie's own view is a subview of this one, so it follows a
    // rotation or resize through this loop.
    for (uikit::View* subview : subviews())
        subview->SetFrame(bounds);
}

// The movie player way.

class MPVideoPlayback::LayoutListener : public PlimoViewControllerListener
{
public:
    explicit LayoutListener(MPVideoPlayback& owner) : m_Owner(owner) {}
    unsigned RespondsTo() const override { return 1u << 1; }
    void Notified(const char* name) override
    {
        // The player is null before the deferred start and again after Finish, while layout
        // notices can arrive in both periods.
        if (std::strcmp(name, kPlimoViewDidLayoutSubviews) == 0 && m_Owner.m_MoviePlayer != nullptr)
            m_Owner.m_MoviePlayer->view()->SetFrame(RootBounds());
    }

private:
    MPVideoPlayback& m_Owner;
};

// The queued start owns itself and is freed by its own callback. The playback keeps the pointer
// only so that its destructor can set owner to null; the callback then still runs and frees the
// start, but touches no dead playback.
template <class Playback>
PendingMovieStart<Playback>* PendingMovieStart<Playback>::Schedule(Playback* owner, const avf::URL& url)
{
    PendingMovieStart* pending = new PendingMovieStart{owner, url};
    uikit::RunLoop::Main().PerformNextTurn([](void* raw) {
        PendingMovieStart* start = static_cast<PendingMovieStart*>(raw);
        if (start->owner != nullptr)
        {
            // Cleared before the movie starts, since the start is deleted just below and the
            // playback's destructor would otherwise write to freed memory.
            start->owner->m_PendingStart = nullptr;
            start->owner->ActuallyStartTheMovie(start->url);
        }
        delete start;
    }, pending);
    return pending;
}

MPVideoPlayback::MPVideoPlayback(const avf::URL& url, const avkit::Colour& background, int64_t controlMode,
                                 int64_t scalingMode, bool cancelOnTouch)
    : m_BgColor(background), m_ControlMode(controlMode), m_ScalingMode(scalingMode), m_CancelOnTouch(cancelOnTouch),
      m_Listener(new LayoutListener(*this))
{
    PlimoPause(1);
    AddViewControllerListener(m_Listener);
    m_PendingStart = PendingMovieStart<MPVideoPlayback>::Schedule(this, url);
}

MPVideoPlayback::~MPVideoPlayback()
{
    // Finish must know that it runs inside the destructor, or it would queue a second delete of
    // this object.
    m_Destroying = true;
    Finish();
    if (m_PendingStart != nullptr)
        m_PendingStart->owner = nullptr;
    // Freed last: Finish needs the pointer to take the listener off the controller's list, and a
    // listener freed while still listed would be called after its end.
    delete m_Listener;
}

void MPVideoPlayback::ActuallyStartTheMovie(const avf::URL& url)
{
    m_MoviePlayer = mediaplayer::MPMoviePlayerController::Create(url);
    if (m_MoviePlayer == nullptr)
    {
        // Nothing would ever finish it: the engine must not stay paused.
        Finish();
        return;
    }
    m_MoviePlayer->backgroundColor = m_BgColor;
    m_MoviePlayer->PrepareToPlay();
    m_MoviePlayer->controlStyle = m_ControlMode;
    m_MoviePlayer->scalingMode = m_ScalingMode;
    uikit::NotificationCenter& centre = uikit::NotificationCenter::Default();
    for (const char* name :
         {mediaplayer::kMPMoviePlayerPlaybackDidFinishNotification, mediaplayer::kMPMoviePlayerDidExitFullscreenNotification,
          mediaplayer::kMPMovieSourceTypeAvailableNotification, mediaplayer::kMPMovieMediaTypesAvailableNotification,
          mediaplayer::kMPMovieNaturalSizeAvailableNotification})
        centre.AddObserver(this, name, Notified, m_MoviePlayer);
    // Registered without a sender, unlike the five above, which are tied to this player: a route
    // change comes from the audio session.
    centre.AddObserver(this, mediaplayer::kAVAudioSessionRouteChangeNotification, Notified);
    m_MoviePlayer->view()->SetFrame(RootBounds());
    uikit::View* root = RootView();
    if (m_CancelOnTouch)
    {
        // The handler captures nothing and looks the playback up when touched, so a touch that
        // comes after Finish has cleared the global does nothing.
        m_CancelOnTouchView = new CancelOnTouchView([](void*) {
            if (CurrentMPVideoPlayback != nullptr)
                CurrentMPVideoPlayback->Finish();
        }, nullptr);
        m_CancelOnTouchView->AddSubview(m_MoviePlayer->view());
        if (root != nullptr)
            root->AddSubview(m_CancelOnTouchView);
    }
    else if (root != nullptr)
        root->AddSubview(m_MoviePlayer->view());
}

// Source type and media types end the movie only when the player found nothing it can play. A
// route change calls Play again, so that the movie goes on after, say, headphones are pulled out.
// The last branch takes the two remaining notices, playback finished and full screen left. The
// playback is still alive after any Finish here, as its deletion waits for the next turn.
void MPVideoPlayback::Notified(void* self, const uikit::Notification& notification)
{
    MPVideoPlayback* playback = static_cast<MPVideoPlayback*>(self);
    mediaplayer::MPMoviePlayerController* player = playback->m_MoviePlayer;
    if (player == nullptr)
        return;
    const char* name = notification.name;
    if (std::strcmp(name, mediaplayer::kMPMovieSourceTypeAvailableNotification) == 0)
    {
        if (player->movieSourceType() == mediaplayer::kMovieSourceTypeUnknown)
            playback->Finish();
    }
    else if (std::strcmp(name, mediaplayer::kMPMovieMediaTypesAvailableNotification) == 0)
    {
        if (player->movieMediaTypes() == mediaplayer::kMovieMediaTypeMaskNone)
            playback->Finish();
    }
    else if (std::strcmp(name, mediaplayer::kMPMovieNaturalSizeAvailableNotification) == 0)
    {
        if (VideoPlayer::CheckScalingModeAspectFill(player->naturalSize(), RootBounds().size()) &&
            playback->m_ScalingMode == 1)
        {
            // Both copies change together. With mode 1 and a passing check they become 2, and a
            // later size notice then finds 2 and changes nothing; other modes are kept as the
            // caller gave them.
            playback->m_ScalingMode = 2;
            player->scalingMode = 2;
        }
    }
    else if (std::strcmp(name, mediaplayer::kAVAudioSessionRouteChangeNotification) == 0)
        player->Play();
    else
        playback->Finish();
}

void MPVideoPlayback::Finish()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Observers go first, so that the Pause and Stop below cannot send a finish notice back into
    // this method.
    if (m_MoviePlayer != nullptr)
        uikit::NotificationCenter::Default().RemoveObserver(this);
    if (m_MoviePlayer != nullptr)
        m_MoviePlayer->view()->RemoveFromSuperview();
    if (m_CancelOnTouchView != nullptr)
        m_CancelOnTouchView->RemoveFromSuperview();
    DeleteNextTurn(m_CancelOnTouchView);
    m_CancelOnTouchView = nullptr;
    if (m_MoviePlayer != nullptr)
    {
        m_MoviePlayer->Pause();
        m_MoviePlayer->Stop();
    }
    DeleteNextTurn(m_MoviePlayer);
    m_MoviePlayer = nullptr;
    RemoveViewControllerListener(m_Listener);
    // A finished playback runs Finish again from its delayed destructor. By then the global may
    // point to a newer playback, which must keep its place.
    if (CurrentMPVideoPlayback == this)
        CurrentMPVideoPlayback = nullptr;
    NoteMovieShowing();
    ResumeEngineIfPaused();
    // Deletion is queued once and never done here: the guard above still holds this object's
    // mutex, and the caller may be one of its own methods.
    if (!m_Destroying && !m_DeleteScheduled)
    {
        m_DeleteScheduled = true;
        DeleteNextTurn(this);
    }
}

// The player view controller way.

namespace
{
avkit::ControllerFactory s_AVPlayerViewControllerClass = nullptr;
bool s_AVKitInitialized = false;
} // namespace

uint32_t PlimoAVPlayerViewController::SupportedInterfaceOrientations() const
{
    uikit::ViewController* root = AppRootViewController();
    return root != nullptr ? root->SupportedInterfaceOrientations() : avkit::AVPlayerViewController::SupportedInterfaceOrientations();
}

// The status bar shows only while a current playback has a controller with playback controls; in
// every other case, including no playback at all, it is hidden.
bool PlimoAVPlayerViewController::PrefersStatusBarHidden() const
{
    return !(CurrentAVKitVideoPlayback != nullptr && CurrentAVKitVideoPlayback->videoViewController() != nullptr &&
             CurrentAVKitVideoPlayback->videoViewController()->showsPlaybackControls);
}

void AVKitVideoPlayback::Initialize()
{
    if (s_AVKitInitialized)
        return;
    // Set before the attempt, so a missing framework or class is looked for once and IsSupported
    // keeps answering false from then on. On success the bundle stays loaded, because the
    // factory's controller builds on it.
    s_AVKitInitialized = true;
    avkit::FrameworkBundle* bundle = avkit::OpenFrameworkBundle(avkit::kFrameworkPath);
    if (bundle == nullptr)
        return;
    if (avkit::ClassNamed(bundle, "AVPlayerViewController") == nullptr)
    {
        avkit::UnloadFrameworkBundle(bundle);
        return;
    }
    // The engine's controller stands in for the kit's class, its two answers replaced.
    s_AVPlayerViewControllerClass = []() -> avkit::AVPlayerViewController* { return new PlimoAVPlayerViewController(); };
}

bool AVKitVideoPlayback::IsSupported()
{
    Initialize();
    return s_AVPlayerViewControllerClass != nullptr;
}

AVKitVideoPlayback::AVKitVideoPlayback(const avf::URL& url, const avkit::Colour& background, bool showControls,
                                       const std::string& videoGravity, bool cancelOnTouch)
    : m_BgColor(background), m_VideoGravity(videoGravity), m_ShowControls(showControls), m_CancelOnTouch(cancelOnTouch)
{
    PlimoPause(1);
    m_PendingStart = PendingMovieStart<AVKitVideoPlayback>::Schedule(this, url);
}

AVKitVideoPlayback::~AVKitVideoPlayback()
{
    m_Destroying = true;
    Finish();
    if (m_PendingStart != nullptr)
        m_PendingStart->owner = nullptr;
}

void AVKitVideoPlayback::ActuallyStartTheMovie(const avf::URL& url)
{
    Initialize();
    m_VideoViewController = s_AVPlayerViewControllerClass != nullptr ? s_AVPlayerViewControllerClass() : nullptr;
    if (m_VideoViewController == nullptr)
    {
        Finish();
        return;
    }
    m_VideoViewController->showsPlaybackControls = m_ShowControls;
    m_VideoViewController->backgroundColor = m_BgColor;
    m_VideoViewController->videoGravity = m_VideoGravity;
    // A dismissal that the app did not start is noticed through this delegate, which ends in
    // Finish; without it the engine would stay paused after the user closes the player.
    m_VideoViewController->transitioningDelegate = this;
    SetAllowsPictureInPicturePlayback(false);
    if (m_CancelOnTouch)
    {
        m_CancelOnTouchView = new CancelOnTouchView([](void*) {
            if (CurrentAVKitVideoPlayback != nullptr)
                CurrentAVKitVideoPlayback->Finish();
        }, nullptr);
        m_VideoViewController->view->AddSubview(m_CancelOnTouchView);
    }
    m_VideoPlayer = new VideoPlayer();
    // The delegate is set before loading, so that no ready notice can be missed. A load that fails
    // at once must finish here, since the constructor has already paused the engine.
    m_VideoPlayer->delegate = this;
    if (!m_VideoPlayer->LoadVideo(url))
        Finish();
}

void AVKitVideoPlayback::SetAllowsPictureInPicturePlayback(bool allows)
{
    if (m_VideoViewController != nullptr && m_VideoViewController->RespondsToAllowsPictureInPicturePlayback())
        m_VideoViewController->SetAllowsPictureInPicturePlayback(allows);
}

void AVKitVideoPlayback::HandleTap(int32_t recognizerState)
{
    if (m_CancelOnTouch && recognizerState == 3)
        Finish();
}

void AVKitVideoPlayback::OnPlayerReady()
{
    // Finish may have dropped either object before the player became ready.
    if (m_VideoViewController == nullptr || m_VideoPlayer == nullptr)
        return;
    m_VideoViewController->SetPlayer(m_VideoPlayer->player());
    if (VideoPlayer::CheckScalingModeAspectFill(m_VideoPlayer->VideoSize(), RootBounds().size()) &&
        m_VideoGravity == avkit::kVideoGravityResizeAspect)
    {
        // Only the aspect-fit gravity is switched to fill; a caller who asked for stretch or fill
        // keeps that choice.
        m_VideoGravity = avkit::kVideoGravityResizeAspectFill;
        m_VideoViewController->videoGravity = m_VideoGravity;
    }
    m_VideoPlayer->PlayVideoPlayer();
    uikit::ViewController* top = TopMost();
    // The controller is presented only now that it has a player. A repeated ready notice finds it
    // on top or being presented and does not present it twice.
    if (top != nullptr && top != m_VideoViewController && !m_VideoViewController->isBeingPresented())
        m_VideoViewController->PresentFrom(top, false);
}

void* AVKitVideoPlayback::AnimationControllerForDismissedController(uikit::ViewController* dismissed)
{
    // Null tells UIKit to use its standard animation; the method serves only to learn of the
    // dismissal.
    if (dismissed == m_VideoViewController)
        Finish();
    return nullptr;
}

void AVKitVideoPlayback::Finish()
{
    // Dismissing can ask this delegate for an animation, which calls Finish again on the same
    // thread. The recursive lock lets that call through; it clears the members, and the outer call
    // then meets null at each of its tests.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_VideoViewController != nullptr && TopMost() == m_VideoViewController &&
        !m_VideoViewController->isBeingDismissed())
        m_VideoViewController->Dismiss(false);
    if (m_CancelOnTouchView != nullptr)
        m_CancelOnTouchView->RemoveFromSuperview();
    if (m_VideoPlayer != nullptr)
    {
        // Detached before unloading, so that the player cannot call back into a playback that is
        // being taken down.
        m_VideoPlayer->delegate = nullptr;
        m_VideoPlayer->UnloadPlayer();
    }
    DeleteNextTurn(m_CancelOnTouchView);
    m_CancelOnTouchView = nullptr;
    DeleteNextTurn(m_VideoPlayer);
    m_VideoPlayer = nullptr;
    if (m_VideoViewController != nullptr)
    {
        // With the delegate gone, the dismissal below cannot come back here. It catches a
        // controller that is still presented but was not the topmost one above.
        m_VideoViewController->transitioningDelegate = nullptr;
        if (m_VideoViewController->IsPresented())
            m_VideoViewController->Dismiss(false);
    }
    DeleteNextTurn(m_VideoViewController);
    m_VideoViewController = nullptr;
    if (CurrentAVKitVideoPlayback == this)
        CurrentAVKitVideoPlayback = nullptr;
    NoteMovieShowing();
    ResumeEngineIfPaused();
    if (!m_Destroying && !m_DeleteScheduled)
    {
        m_DeleteScheduled = true;
        DeleteNextTurn(this);
    }
}

// The start entry.

namespace
{
// A script names a movie by a path under the bundle's raw data, or by an http(s) URL; nothing else is
// opened: no other scheme, no absolute path, no step out of the folder.
bool MovieURLFor(const char* given, avf::URL& url)
{
    if (given == nullptr || *given == '\0')
        return false;
    const std::string text(given);
    const avf::URL parsed = avf::URL::FromString(text);
    if (!parsed.scheme().empty())
    {
        if (parsed.scheme() != "http" && parsed.scheme() != "https")
            return false;
        url = parsed;
        return true;
    }
    if (text[0] == '/')
        return false;
    size_t start = 0;
    // Whole path parts are compared, so "a/../b" fails at its second part while "a..b/c" passes.
    // After the last part find gives npos, which min turns into the text's size; start then
    // becomes size + 1 and ends the loop before compare could be given a position out of range.
    while (start <= text.size())
    {
        const size_t end = std::min(text.find('/', start), text.size());
        if (text.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    FileSystem* files = GetFileSystem();
    LocalFileSystemHandler* local = files != nullptr ? files->GetLocalHandler() : nullptr;
    if (local == nullptr)
        return false;
    const core::string folder = local->GetDataFolder();
    url = avf::URL::FileURL(std::string(folder.c_str()) + "/Raw/" + text);
    return true;
}
} // namespace

// True means that a playback was created, not that the movie opened: loading starts a turn later,
// and a failure there ends in Finish. The path is checked before anything is built, so a refused
// one never pauses the engine.
bool PlayFullScreenMovie(const char* path, const avkit::Colour& background, int32_t controlMode, int32_t scalingMode,
                         bool cancelOnTouch)
{
    avf::URL url;
    if (!MovieURLFor(path, url))
    {
        LogReport(kLogModeError, 0, "PlayFullScreenMovie: \"%s\" is not a movie in the bundle or an http URL.",
                  path != nullptr ? path : "");
        return false;
    }
    if (CurrentAVKitVideoPlayback != nullptr || CurrentMPVideoPlayback != nullptr)
        return false;
    if (AVKitVideoPlayback::IsSupported())
    {
        // An unknown scaling value falls to aspect fit, and an unknown control value to no
        // controls.
        const char* gravity = scalingMode == kFullScreenMovieScalingFill         ? avkit::kVideoGravityResize
                              : scalingMode == kFullScreenMovieScalingAspectFill ? avkit::kVideoGravityResizeAspectFill
                                                                                  : avkit::kVideoGravityResizeAspect;
        const bool showControls = controlMode == kFullScreenMovieControlFull || controlMode == kFullScreenMovieControlMinimal;
        CurrentAVKitVideoPlayback = new AVKitVideoPlayback(url, background, showControls, gravity, cancelOnTouch);
        NoteMovieShowing();
        return true;
    }
    const int64_t style = controlMode == kFullScreenMovieControlFull      ? mediaplayer::kMovieControlStyleFullscreen
                          : controlMode == kFullScreenMovieControlMinimal ? mediaplayer::kMovieControlStyleEmbedded
                                                                          : mediaplayer::kMovieControlStyleNone;
    // The scaling mode is handed on as the same number here, while the control mode is mapped to
    // the player's style above.
    CurrentMPVideoPlayback = new MPVideoPlayback(url, background, style, scalingMode, cancelOnTouch);
    NoteMovieShowing();
    return true;
}

// Deleting null does nothing, so this may be called with no movie showing. Each destructor runs
// Finish, which resumes the engine; the views and players it drops are still freed at the next
// turn.
void ReleaseFullScreenMovies()
{
    delete CurrentAVKitVideoPlayback;
    CurrentAVKitVideoPlayback = nullptr;
    delete CurrentMPVideoPlayback;
    CurrentMPVideoPlayback = nullptr;
    NoteMovieShowing();
}
