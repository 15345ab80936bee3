/*
 * Plays one movie and reports its progress through notifications. PrepareToPlay starts an
 * asynchronous key load, whose completion hops to the main queue and ends in Loaded; there the
 * item, player and video output are built, the display link is started and playback begins. From
 * then on each tick copies the current frame into the frame sink while the view has a superview.
 * The controller may be destroyed while a load is pending, so the load holds a small counted
 * record instead of the controller itself.
 */
#include "Platform/MediaPlayer/MediaPlayer.h"

#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UIKit/NotificationCenter.h"

#include <atomic>

namespace mediaplayer
{
const char* const kMPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const kMPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";
const char* const kMPMovieSourceTypeAvailableNotification = "MPMovieSourceTypeAvailableNotification";
const char* const kMPMovieMediaTypesAvailableNotification = "MPMovieMediaTypesAvailableNotification";
const char* const kMPMovieNaturalSizeAvailableNotification = "MPMovieNaturalSizeAvailableNotification";
const char* const kAVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";

// A key load finishing after the controller went away must not touch it.
struct MPMoviePlayerController::Life
{
    // Starts at one for the controller's own reference; a pending load adds a second.
    std::atomic<int> references{1};
    MPMoviePlayerController* controller;
    void Release()
    {
        // The subtraction returns the count before it, so 1 means this was the last holder.
        if (references.fetch_sub(1) == 1)
            delete this;
    }
};

MPMoviePlayerController* MPMoviePlayerController::Create(const avf::URL& url)
{
    if (url.empty())
        return nullptr;
    return new MPMoviePlayerController(url);
}

MPMoviePlayerController::MPMoviePlayerController(const avf::URL& url) : m_URL(url), m_Link(Tick, this), m_Life(new Life)
{
    m_Life->controller = this;
    const uikit::Size size = uikit::Screen::Main().bounds().size();
    m_View = new uikit::View({0, 0, size.width, size.height});
}

MPMoviePlayerController::~MPMoviePlayerController()
{
    // The link carries a raw pointer to this controller, so it is stopped before anything a tick
    // uses goes away.
    m_Link.Invalidate();
    // Cleared before the reference is given back: a queued step may still hold the record, and it
    // finds null there and does nothing.
    m_Life->controller = nullptr;
    m_Life->Release();
    if (m_Item != nullptr)
    {
        // The observer also holds a raw pointer, and the item could live on if something else
        // retains it.
        m_Item->SetDidPlayToEndObserver(nullptr, nullptr);
        if (m_Output != nullptr)
            m_Item->RemoveOutput(m_Output);
    }
    mtl::Release(m_Output);
    mtl::Release(m_Player);
    mtl::Release(m_Item);
    mtl::Release(m_Asset);
    m_View->RemoveFromSuperview();
    delete m_View;
}

void MPMoviePlayerController::PrepareToPlay()
{
    if (m_Prepared)
        return;
    m_Prepared = true;
    m_Asset = avf::URLAsset::Create(m_URL, true);
    // Taken before the load starts, since the completion may come at any moment after that and
    // gives this reference back.
    m_Life->references.fetch_add(1);
    m_Asset->LoadValuesAsynchronously({"tracks", "playable"}, KeysLoaded, m_Life);
}

void MPMoviePlayerController::KeysLoaded(void* life)
{
    // The controller pointer is read only inside the queued step, not in the load's own callback.
    // The lambda captures nothing, so the record travels as its context argument.
    dispatch::MainQueueAsync([](void* raw) {
        Life* life = static_cast<Life*>(raw);
        if (life->controller != nullptr)
            life->controller->Loaded();
        life->Release();
    }, life);
}

void MPMoviePlayerController::Loaded()
{
    uikit::NotificationCenter& centre = uikit::NotificationCenter::Default();
    const bool loaded = m_Asset->StatusOfValue("tracks") == avf::kKeyStatusLoaded && m_Asset->playable();
    m_SourceType = loaded ? (m_URL.isFileURL() ? kMovieSourceTypeFile : kMovieSourceTypeStreaming)
                          : kMovieSourceTypeUnknown;
    // Posted for a failed load too, with the type left unknown, so a listener hears of the
    // failure; the other availability notifications then don't follow.
    centre.Post(kMPMovieSourceTypeAvailableNotification, this);
    if (!loaded)
        return;
    const auto video = m_Asset->TracksWithMediaType(avf::kMediaTypeVideo);
    m_MediaTypes = (video.empty() ? 0 : kMovieMediaTypeMaskVideo) |
                   (m_Asset->TracksWithMediaType(avf::kMediaTypeAudio).empty() ? 0 : kMovieMediaTypeMaskAudio);
    centre.Post(kMPMovieMediaTypesAvailableNotification, this);
    // Neither video nor audio means there is nothing to play, so no player is made and later calls
    // to Play or Pause reach none.
    if (m_MediaTypes == kMovieMediaTypeMaskNone)
        return;
    if (!video.empty())
    {
        // The first video track alone decides the size.
        m_NaturalSize = {video[0]->naturalWidth, video[0]->naturalHeight};
        centre.Post(kMPMovieNaturalSizeAvailableNotification, this);
    }
    m_Item = avf::PlayerItem::Create(m_Asset);
    m_Item->SetDidPlayToEndObserver(Ended, this);
    m_Player = avf::Player::Create(m_Item);
    m_Player->actionAtItemEnd = avf::kActionAtItemEndPause;
    m_Output = avf::PlayerItemVideoOutput::Create({true, true, true});
    m_Item->AddOutput(m_Output);
    m_Link.AddToRunLoop(uikit::RunLoop::Main());
    Play();
}

void MPMoviePlayerController::Ended(void* self, avf::PlayerItem*)
{
    uikit::NotificationCenter::Default().Post(kMPMoviePlayerPlaybackDidFinishNotification,
                                              static_cast<MPMoviePlayerController*>(self));
}

void MPMoviePlayerController::Play()
{
    m_PlayWanted = true;
    if (m_Player != nullptr)
        m_Player->Play();
}

void MPMoviePlayerController::Pause()
{
    m_PlayWanted = false;
    if (m_Player != nullptr)
        m_Player->Pause();
}

void MPMoviePlayerController::Stop()
{
    Pause();
    m_Link.Invalidate();
    // Zero tolerance on both sides asks for the exact start and not a nearby key frame.
    if (m_Player != nullptr)
        m_Player->SeekToTime(avf::Time::Zero(), avf::Time::Zero(), avf::Time::Zero(), nullptr, nullptr);
}

void MPMoviePlayerController::Tick(void* self)
{
    static_cast<MPMoviePlayerController*>(self)->ShowCurrentFrame();
}

void MPMoviePlayerController::ShowCurrentFrame()
{
    // Only a view in a window's tree is on screen.
    const uikit::View* top = m_View;
    while (top->superview() != nullptr)
        top = top->superview();
    // A view without a superview ends the climb at itself, which counts as off screen.
    if (top == m_View || m_Output == nullptr || m_Player == nullptr)
        return;
    const avf::Time now = m_Player->currentTime();
    // The copy belongs to this method until the release at the end; null means there is no frame
    // to show for this time, and the sink is left alone.
    cv::PixelBuffer* frame = m_Output->copyPixelBufferForItemTime(now, nullptr);
    if (frame == nullptr)
        return;
    // The mode's size is in pixels, unlike the bounds used for the view, which are in points.
    const uikit::Size size = uikit::Screen::Main().currentModeSize();
    avkit::PutFrameInSink(*frame, static_cast<avkit::FrameScaling>(scalingMode), backgroundColor,
                          static_cast<int>(size.width), static_cast<int>(size.height));
    ++m_FramesShown;
    frame->release();
}
} // namespace mediaplayer
