/*
 * Draws a player's video into the EAGL frame sink while its view controller is presented.
 * Presenting puts the display link on the main run loop; each tick follows the player's current
 * item, asks the video output for a new pixel buffer and scales it to the screen's mode size.
 * Dismissing stops the link. The lookup by name at the end rests on one static bundle record.
 */
#include "Platform/AVKit/AVKit.h"

#include "Platform/EAGL/EAGLFrameSink.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace avkit
{
const char* const kVideoGravityResize = "AVLayerVideoGravityResize";
const char* const kVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
const char* const kVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
const char* const kFrameworkPath = "/System/Library/Frameworks/AVKit.framework";

FrameScaling ScalingForGravity(const std::string& gravity)
{
    if (gravity == kVideoGravityResize)
        return kFrameScalingFill;
    if (gravity == kVideoGravityResizeAspectFill)
        return kFrameScalingAspectFill;
    return kFrameScalingAspectFit;
}

void PutFrameInSink(const cv::PixelBuffer& frame, FrameScaling scaling, const Colour& background, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    uint8_t* out = EAGLFrameSinkBeginFrame(width, height);
    if (out == nullptr)
        return;
    const double fw = static_cast<double>(frame.width());
    const double fh = static_cast<double>(frame.height());
    // Scales are target pixels per frame pixel. A 1920x1080 frame on a 1024x768 target starts with
    // 0.533 and 0.711: aspect fit takes 0.533, giving a 1024x576 picture with top at 96; aspect
    // fill takes 0.711, giving 1365x768 with left near -171, so the sides are cropped.
    double sx = width / fw, sy = height / fh;
    switch (scaling)
    {
    case kFrameScalingNone:
        sx = sy = 1.0;
        break;
    case kFrameScalingAspectFit:
        sx = sy = std::min(sx, sy);
        break;
    case kFrameScalingAspectFill:
        sx = sy = std::max(sx, sy);
        break;
    case kFrameScalingFill:
        break;
    }
    const double left = (width - fw * sx) / 2.0;
    const double top = (height - fh * sy) / 2.0;
    const uint8_t bg[4] = {static_cast<uint8_t>(std::lround(std::clamp(background.r, 0.0f, 1.0f) * 255)),
                           static_cast<uint8_t>(std::lround(std::clamp(background.g, 0.0f, 1.0f) * 255)),
                           static_cast<uint8_t>(std::lround(std::clamp(background.b, 0.0f, 1.0f) * 255)), 255};
    const uint8_t* pixels = frame.baseAddress();
    for (int y = 0; y < height; ++y)
    {
        // The sink takes rows bottom-up, as GL reads them.
        uint8_t* row = out + static_cast<size_t>(height - 1 - y) * width * 4;
        // Sampling at the pixel's centre picks the nearest frame row: at scale 2 with top 0, rows
        // 0 and 1 give 0.25 and 0.75, both frame row 0. The floor matters because a plain cast
        // turns -0.5 into 0 and would draw the edge row into the border.
        const double v = (y + 0.5 - top) / sy;
        const long fy = static_cast<long>(std::floor(v));
        for (int x = 0; x < width; ++x)
        {
            const double u = (x + 0.5 - left) / sx;
            const long fx = static_cast<long>(std::floor(u));
            uint8_t* p = row + static_cast<size_t>(x) * 4;
            if (fx < 0 || fy < 0 || fx >= static_cast<long>(frame.width()) || fy >= static_cast<long>(frame.height()))
            {
                std::memcpy(p, bg, 4);
                continue;
            }
            const uint8_t* s = pixels + static_cast<size_t>(fy) * frame.bytesPerRow() + static_cast<size_t>(fx) * 4;
            // Swaps BGRA to RGBA and forces alpha opaque, whatever the frame holds.
            p[0] = s[2];
            p[1] = s[1];
            p[2] = s[0];
            p[3] = 255;
        }
    }
    EAGLFrameSinkEndFrame();
}

AVPlayerViewController::AVPlayerViewController() : m_Link(Tick, this)
{
    const uikit::Size size = uikit::Screen::Main().bounds().size();
    view = new uikit::View({0, 0, size.width, size.height});
}

AVPlayerViewController::~AVPlayerViewController()
{
    // The link calls Tick with a raw pointer to this object, so it stops before the members a tick
    // uses are released.
    m_Link.Invalidate();
    if (m_OutputItem != nullptr && m_Output != nullptr)
        m_OutputItem->RemoveOutput(m_Output);
    mtl::Release(m_OutputItem);
    mtl::Release(m_Output);
    mtl::Release(m_Player);
    delete view;
}

void AVPlayerViewController::SetPlayer(avf::Player* player)
{
    if (player == m_Player)
        return;
    mtl::Retain(player);
    mtl::Release(m_Player);
    m_Player = player;
    AttachOutput();
}

// Runs on each tick as well as on a player change, because the current item can change under the
// same player. One output is created on first need and then moved from item to item.
void AVPlayerViewController::AttachOutput()
{
    avf::PlayerItem* item = m_Player != nullptr ? m_Player->currentItem() : nullptr;
    if (item == m_OutputItem)
        return;
    // The output must leave the old item while our reference still keeps that item alive.
    if (m_OutputItem != nullptr && m_Output != nullptr)
        m_OutputItem->RemoveOutput(m_Output);
    mtl::Release(m_OutputItem);
    m_OutputItem = mtl::Retain(item);
    if (m_Output == nullptr)
        m_Output = avf::PlayerItemVideoOutput::Create({true, true, true});
    if (m_OutputItem != nullptr)
        m_OutputItem->AddOutput(m_Output);
}

void AVPlayerViewController::PresentFrom(uikit::ViewController* presenter, bool /*animated*/)
{
    if (presenter == nullptr || m_Presenter != nullptr)
        return;
    // Flag and presenter are set before the hooks, so ViewWillAppear and ViewDidAppear already see
    // the controller as presented.
    m_BeingPresented = true;
    m_Presenter = presenter;
    presenter->presentedViewController = this;
    const uikit::Size size = uikit::Screen::Main().bounds().size();
    view->SetFrame({0, 0, size.width, size.height});
    ViewWillAppear(false);
    m_Link.AddToRunLoop(uikit::RunLoop::Main());
    ViewDidAppear(false);
    m_BeingPresented = false;
}

void AVPlayerViewController::Dismiss(bool /*animated*/)
{
    if (m_Presenter == nullptr || m_BeingDismissed)
        return;
    m_BeingDismissed = true;
    ViewWillDisappear(false);
    m_Link.Invalidate();
    if (m_Presenter->presentedViewController == this)
        m_Presenter->presentedViewController = nullptr;
    // ViewDidDisappear and the delegate find IsPresented false but isBeingDismissed still true.
    m_Presenter = nullptr;
    ViewDidDisappear(false);
    // The delegate is only told of the dismissal; its answer is dropped, as nothing is animated
    // here.
    if (transitioningDelegate != nullptr)
        transitioningDelegate->AnimationControllerForDismissedController(this);
    m_BeingDismissed = false;
}

void AVPlayerViewController::Tick(void* self)
{
    static_cast<AVPlayerViewController*>(self)->ShowCurrentFrame();
}

void AVPlayerViewController::ShowCurrentFrame()
{
    AttachOutput();
    // The output stays null until a player with a current item has been seen.
    if (m_Output == nullptr || m_Player == nullptr)
        return;
    const avf::Time now = m_Player->currentTime();
    if (!m_Output->hasNewPixelBufferForItemTime(now))
        return;
    cv::PixelBuffer* frame = m_Output->copyPixelBufferForItemTime(now, nullptr);
    if (frame == nullptr)
        return;
    const uikit::Size size = uikit::Screen::Main().currentModeSize();
    PutFrameInSink(*frame, ScalingForGravity(videoGravity), backgroundColor, static_cast<int>(size.width),
                   static_cast<int>(size.height));
    ++m_FramesShown;
    // The copy call hands over a reference, which is given back once the pixels are drawn.
    frame->release();
}

struct FrameworkBundle
{
    bool loaded;
};

FrameworkBundle* OpenFrameworkBundle(const char* path)
{
    if (path == nullptr || std::strcmp(path, kFrameworkPath) != 0)
        return nullptr;
    // Every successful open returns this same record, so an unload through one pointer makes
    // ClassNamed answer null for all holders until the next open.
    static FrameworkBundle bundle{true};
    bundle.loaded = true;
    return &bundle;
}

ControllerFactory ClassNamed(FrameworkBundle* bundle, const char* name)
{
    if (bundle == nullptr || !bundle->loaded || name == nullptr || std::strcmp(name, "AVPlayerViewController") != 0)
        return nullptr;
    return [] { return new AVPlayerViewController(); };
}

void UnloadFrameworkBundle(FrameworkBundle* bundle)
{
    if (bundle != nullptr)
        bundle->loaded = false;
}
} // namespace avkit
