#pragma once

// Stands in for the media player view kit: a player view controller that, while presented, puts the
// player's current frame into the frame sink each tick (scaled by its video gravity over its background
// colour), the framework bundle and its classes by name, and the frame drawing the movie player of the
// other media kit shares.

#include "Platform/AVFoundation/AVFoundation.h"
#include "Platform/UIKit/RunLoop.h"
#include "Platform/UIKit/Views.h"

#include <string>

namespace avkit
{
extern const char* const kVideoGravityResize;           // "AVLayerVideoGravityResize"
extern const char* const kVideoGravityResizeAspect;     // "AVLayerVideoGravityResizeAspect"
extern const char* const kVideoGravityResizeAspectFill; // "AVLayerVideoGravityResizeAspectFill"
extern const char* const kFrameworkPath;                // "/System/Library/Frameworks/AVKit.framework"

struct Colour
{
    float r = 0, g = 0, b = 0, a = 1;
};

enum FrameScaling
{
    kFrameScalingNone = 0,
    kFrameScalingAspectFit = 1,
    kFrameScalingAspectFill = 2,
    kFrameScalingFill = 3,
};
// The gravity's scaling; unknown names fit.
FrameScaling ScalingForGravity(const std::string& gravity);
// Draws the BGRA frame over the background into a presentation of the frame sink of that size.
void PutFrameInSink(const cv::PixelBuffer& frame, FrameScaling scaling, const Colour& background, int width, int height);

class AVPlayerViewController;

// The dismissal hook of a presented controller (the transitioning delegate's question).
class TransitioningDelegate
{
public:
    virtual ~TransitioningDelegate() = default;
    // Null answers the system's default animation.
    virtual void* AnimationControllerForDismissedController(uikit::ViewController* dismissed) = 0;
};

class AVPlayerViewController : public uikit::ViewController
{
public:
    AVPlayerViewController();
    ~AVPlayerViewController() override;

    avf::Player* player() const { return m_Player; }
    void SetPlayer(avf::Player* player);
    bool showsPlaybackControls = true;
    std::string videoGravity = kVideoGravityResizeAspect;
    Colour backgroundColor;
    TransitioningDelegate* transitioningDelegate = nullptr;
    bool allowsPictureInPicturePlayback = true;
    bool RespondsToAllowsPictureInPicturePlayback() const { return true; }
    void SetAllowsPictureInPicturePlayback(bool allows) { allowsPictureInPicturePlayback = allows; }

    // The presenter shows the controller over its own; its view gets the screen's bounds.
    void PresentFrom(uikit::ViewController* presenter, bool animated);
    void Dismiss(bool animated);
    bool IsPresented() const { return m_Presenter != nullptr; }
    bool isBeingPresented() const { return m_BeingPresented; }
    bool isBeingDismissed() const { return m_BeingDismissed; }
    uikit::ViewController* presentingViewController() const { return m_Presenter; }
    // Frames put into the sink so far.
    int framesShown() const { return m_FramesShown; }
    // One tick while presented: the current frame into the frame sink when it is new.
    void ShowCurrentFrame();

private:
    static void Tick(void* self);
    void AttachOutput();

    avf::Player* m_Player = nullptr;
    avf::PlayerItemVideoOutput* m_Output = nullptr;
    avf::PlayerItem* m_OutputItem = nullptr;
    uikit::ViewController* m_Presenter = nullptr;
    uikit::DisplayLink m_Link;
    bool m_BeingPresented = false;
    bool m_BeingDismissed = false;
    int m_FramesShown = 0;
};

// The framework's bundle and its classes by name: this kit is linked in, so the one path opens.
typedef AVPlayerViewController* (*ControllerFactory)();
struct FrameworkBundle;
FrameworkBundle* OpenFrameworkBundle(const char* path);
// Null for a name the bundle does not hold.
ControllerFactory ClassNamed(FrameworkBundle* bundle, const char* name);
void UnloadFrameworkBundle(FrameworkBundle* bundle);
} // namespace avkit
