/*
 * Chooses the rendering API, drives a frame per display-link tick and gives the graphics back ends
 * access to the main display. SelectRenderingAPI runs once at launch and records its choice, which
 * later queries read. Each tick goes from DisplayLinkTick through RepaintDisplayLink to Repaint,
 * which runs a frame or, when paused, mixes movie sound; the engine's present call comes back
 * through CallbackPresent. CallbackFramerateChange sets both the link's interval and the flag that
 * lets input be pumped between frames.
 */
#include "Classes/AppController/AppControllerRendering.h"
#include "Classes/AppController/PlimoAppController.h"
#include "Classes/Display/DisplayManager.h"
#include "Classes/Display/DisplaySurface.h"
#include "Classes/LifeCycle/AppControllerEngine.h"
#include "Classes/LifeCycle/PlatformFlags.h"
#include "Classes/Plugins/RenderPluginDelegate.h"
#include "Classes/UI/PlimoView.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalRuntime.h"
#include "Platform/UIKit/Exception.h"
#include "Runtime/Audio/Manager/AudioManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PlatformServices/GraphicsPlatformServices.h"

#include <dlfcn.h>

namespace
{
// Written when the frame rate changes and read after each repaint in ProcessTouchEvents.
bool s_AcceptInputBetweenFrames = false;

bool TryOpenGLES(int api)
{
    // The main context is the one the graphics device then draws with, kept for the process.
    if (!CreateMasterGraphicsContext(api))
        return false;
    // The attempt leaves no context current; RunFrame makes the display's own context current when
    // it draws.
    ClearCurrentContext();
    return true;
}

bool TryMetal()
{
    mtl::Bundle* bundle = mtl::FrameworkBundle();
    if (bundle == nullptr)
        return false;
    typedef void* (*CreateDevice)();
    // Looked up at run time, so a missing symbol gives a null pointer and a failed attempt instead
    // of a link error.
    CreateDevice create = reinterpret_cast<CreateDevice>(dlsym(RTLD_DEFAULT, "MTLCreateSystemDefaultDevice"));
    void* device = create != nullptr ? create() : nullptr;
    // Bundle and device are recorded together or not at all, so a bundle without a device is not
    // left behind for others to find.
    RecordMetalObjects(device != nullptr ? bundle : nullptr, device);
    return device != nullptr;
}
} // namespace

int32_t FrameIntervalForRate(int32_t framesPerSecond)
{
    if (framesPerSecond < 1)
        return 1;
    // At 30 fps the interval is 2; at 25 fps 60 / 25 is 2.4 and truncates to 2, so the link ticks
    // faster than asked. At 120 fps 0.5 truncates to 0, which the next line raises to 1.
    const int32_t interval = static_cast<int32_t>(60.0f / static_cast<float>(framesPerSecond));
    return interval < 1 ? 1 : interval;
}

bool AcceptsInputBetweenFrames(int32_t frameInterval, int processorCount)
{
    return frameInterval == 1 && processorCount > 1;
}

bool IsAcceptingInputBetweenFrames()
{
    return s_AcceptInputBetweenFrames;
}

void ResetRenderingAPIForTests()
{
    RecordRenderingAPI(0);
    RecordMetalObjects(nullptr, nullptr);
    s_AcceptInputBetweenFrames = false;
}

void SetRenderingAPIForTests(int api)
{
    RecordRenderingAPI(api);
}

mtl::CommandQueue* MainDisplayCommandQueue()
{
    // Any missing link in the chain, from the manager through the display to its Metal surface,
    // gives a null queue.
    if (!DisplayManager::Exists())
        return nullptr;
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    PlimoDisplaySurfaceMTL* surface = main != nullptr ? main->surfaceMTL() : nullptr;
    return surface != nullptr ? surface->commandQueue : nullptr;
}

RenderSurfaceBase* MainDisplayColorSurface()
{
    const DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    return main != nullptr && main->surface() != nullptr ? main->surface()->engineColorSurface : nullptr;
}

RenderSurfaceBase* MainDisplayDepthSurface()
{
    const DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    return main != nullptr && main->surface() != nullptr ? main->surface()->engineDepthSurface : nullptr;
}

void SetMainDisplayTarget()
{
    SetBackBufferSurfaces(MainDisplayColorSurface(), MainDisplayDepthSurface());
}

void NotifyFramePresented(const PlimoFrameStats& stats)
{
    if (PlimoAppController* controller = GetAppController())
        controller->CallbackPresent(stats);
}

void InitMainDisplayRendering()
{
    if (PlimoAppController* controller = GetAppController();
        controller != nullptr && controller->mainDisplay())
        controller->mainDisplay()->InitRendering();
}

void PlimoAppController::SelectRenderingAPI()
{
    PlatformAssert(PlimoSelectedRenderingAPI() == 0, "[PlimoAppController selectRenderingApi] called twice");
    int apis[3] = {};
    const int count = m_Engine.RenderingAPIList(3, apis);
    // The engine's list is in order of preference, and recording an API ends the loop. With {4, 3,
    // 2} on a system where iosAtLeast70 holds but iosAtLeast80 does not, 4 is passed over, 3 is
    // tried, and 2 is reached just when 3 fails. If nothing can be made the choice stays 0.
    for (int i = 0; i < count && PlimoSelectedRenderingAPI() == 0; ++i)
    {
        const int api = apis[i];
        const bool made = api == 2                   ? TryOpenGLES(2)
                          : api == 3 && iosAtLeast70 ? TryOpenGLES(3)
                          : api == 4 && iosAtLeast80 ? TryMetal()
                                                     : false;
        if (made)
            RecordRenderingAPI(api);
    }
    // The graphics device starts on the chosen API.
    SetSelectedRenderingAPI(PlimoSelectedRenderingAPI());
}

int PlimoAppController::renderingAPI()
{
    if (PlimoSelectedRenderingAPI() == 0)
        uikit::AssertionFailure(
            "[PlimoAppController renderingAPI] called before [PlimoAppController selectRenderingApi]");
    return PlimoSelectedRenderingAPI();
}

int PlimoAppController::renderingAPIChosen() const
{
    return PlimoSelectedRenderingAPI();
}

void PlimoAppController::DisplayLinkTick(void* self)
{
    static_cast<PlimoAppController*>(self)->RepaintDisplayLink();
}

void PlimoAppController::CreateDisplayLink()
{
    if (m_DisplayLink != nullptr)
        return;
    // The member must be set before CallbackFramerateChange, which passes the interval on to an
    // existing link. Joining the run loop comes last, so the first tick already has the right
    // interval.
    m_DisplayLink = PLIMO_NEW(uikit::DisplayLink, kMemDefault)(&DisplayLinkTick, this);
    CallbackFramerateChange(m_Engine.TargetFrameRate());
    m_DisplayLink->AddToRunLoop(uikit::RunLoop::Main());
}

void PlimoAppController::DestroyDisplayLink()
{
    if (m_DisplayLink == nullptr)
        return;
    // Stopped before it is deleted, so no tick arrives on a dead link. The null afterwards lets
    // RepaintDisplayLink notice that the link went away during its frame.
    m_DisplayLink->Invalidate();
    PLIMO_DELETE(m_DisplayLink, kMemDefault);
    m_DisplayLink = nullptr;
}

void PlimoAppController::RepaintDisplayLink()
{
    // The copy is there for the comparison at the end. The link stays paused while the frame and
    // the input pump run, so a frame that takes long does not have another tick started inside it.
    uikit::DisplayLink* link = m_DisplayLink;
    link->SetPaused(true);
    if (!appInactive)
    {
        Repaint();
        ProcessTouchEvents();
    }
    // The frame may have ended the player and the link with it.
    if (m_DisplayLink == link)
        link->SetPaused(false);
}

// Orientation and surface changes are settled before anything is drawn, so the frame starts on a
// surface that fits. WillResignActive also calls this directly, outside any tick.
void PlimoAppController::Repaint()
{
    CheckOrientationRequest();
    if (m_PlimoView != nullptr)
        m_PlimoView->RecreateGLESSurfaceIfNeeded();
    m_Engine.ShowPendingKeyboard();
    if (!m_Engine.IsPaused())
        RunFrame();
    else
        MixWhilePaused();
}

void PlimoAppController::MixWhilePaused()
{
    // A paused engine runs no player loop, but a movie shown over it still plays its sound: an output that
    // takes one block per update (the WAV capture) gets its block each tick, so the movie's sound is
    // written while its frames are shown rather than after it. A sound device mixes on its own; a pause
    // without a movie (the application put aside) mixes nothing.
    if (!fullScreenMovieShowing)
        return;
    // Both the audio manager and its sound system may be absent, in which case nothing is mixed.
    if (AudioManager* audio = GetAudioManagerPtr())
        if (audiokit::System* system = audio->GetFMODSystem())
            system->update();
}

void PlimoAppController::RunFrame()
{
    // The frame draws on the main display's context; the caller's comes back afterwards.
    void* previous = EAGLGetCurrentContext();
    // Stays null for Metal (API 4) or when there is no surface yet, and then the frame switches no
    // context.
    void* context = nullptr;
    if (m_MainDisplay != nullptr && m_MainDisplay->surface() != nullptr && m_MainDisplay->surface()->api != 4)
        context = m_MainDisplay->surfaceGLES()->context;
    if (context != nullptr && context != previous)
        EAGLSetCurrentContext(context);
    // Input is updated first, so the player loop that follows sees this frame's input rather than
    // the last one's.
    m_Engine.UpdateInput();
    m_Engine.RunPlayerLoop();
    // The caller's context is restored only if the frame left its own current; a context that the
    // frame itself switched to is kept.
    if (context != nullptr && context != previous && EAGLGetCurrentContext() == context)
        EAGLSetCurrentContext(previous);
}

void PlimoAppController::ProcessTouchEvents()
{
    if (!s_AcceptInputBetweenFrames || uikit::Application::Shared().isIgnoringInteractionEvents)
        return;
    uikit::RunLoop::Main().AcceptInput();
}

void PlimoAppController::CallbackGfxInited()
{
    // The OpenGL ES surface record is made with the main display's first surface; Metal's comes with
    // the Metal display surface.
    if (m_MainDisplay != nullptr)
        m_MainDisplay->InitRendering();
    // The display's surface has to exist before this point, because the render delegate is handed
    // it below. ShouldAttachRenderDelegate is the subclass's chance to set renderDelegate, so it
    // runs before the pointer is tested.
    graphicsInitialized = true;
    ShouldAttachRenderDelegate();
    if (renderDelegate != nullptr && m_MainDisplay != nullptr)
        renderDelegate->MainDisplayInited(m_MainDisplay->surface());
    if (m_PlimoView != nullptr)
        m_PlimoView->RecreateGLESSurface();
    if (m_MainDisplay != nullptr && m_MainDisplay->surface() != nullptr)
        m_MainDisplay->surface()->allowFrameCapture = true;
}

void PlimoAppController::CallbackPresent(const PlimoFrameStats&)
{
    // An inactive application or a frame marked as not to be presented leaves the screen as it is.
    if (!frameWithoutPresent && !appInactive)
        DisplayManager::Instance().Present();
}

void PlimoAppController::CallbackFramerateChange(int32_t framesPerSecond)
{
    const int32_t interval = FrameIntervalForRate(framesPerSecond);
    // Updated even when no link exists yet. On four processors 60 fps gives interval 1 and turns
    // input between frames on; 30 fps gives 2 and turns it off.
    s_AcceptInputBetweenFrames = AcceptsInputBetweenFrames(interval, GetProcessorCount());
    if (m_DisplayLink != nullptr)
        m_DisplayLink->SetFrameInterval(interval);
}

// The Metal framework's device entry, looked up by name in the process as the framework's would be.
extern "C" __attribute__((visibility("default"))) void* MTLCreateSystemDefaultDevice()
{
    // C linkage keeps the name unmangled and default visibility exports it, both of which the
    // dlsym call in TryMetal relies on.
    return mtl::CreateSystemDefaultDevice();
}
