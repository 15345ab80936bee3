// MovieTestScript: starts a full-screen movie in the Update of frame startAt (the bundle's "Raw" path in
// path, background colour r g b, the control and scaling modes, cancel on touch when cancelOnTouch is 1),
// and watches it from the run loop, where it still runs while the engine is paused: once the movie's
// player passes watchAtMs it logs which presentation the frame sink shows, and once it passes tapAtMs (when
// not negative) it taps the cancel view through the application kit, as a finger would. It logs the pause
// messages and quits quitAfter frames after the game resumes.

#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Classes/Video/FullScreenMovie.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Platform/Input.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/EAGL/EAGLFrameSink.h"
#include "Platform/UIKit/RunLoop.h"
#include "Platform/UIKit/Touches.h"

#include <cstdio>

namespace PlimoPlayerTests
{
// Update counts frames, arms the watcher and starts the movie. While the movie holds the game
// paused, WatchMovie goes on polling from the run loop. OnApplicationPause(false) then records the
// frame of the resume, from which Update counts down to the quit. With startAt 2, a resume before
// the next Update and quitAfter 3, the quit comes in Update 5.
class MovieTestScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(MovieTestScript, PlimoEngine::MonoBehaviour)
public:
    // Sets just the defaults that differ from zero; updates and resumedAt have to begin at zero
    // for the counting in Update.
    void Ctor()
    {
        startAt = 2;
        tapAtMs = -1;
        watchAtMs = 550;
        quitAfter = 3;
        scalingMode = 1;
    }
    brenic::Ref<System::String> path;
    float r, g, b;
    int32_t controlMode;
    int32_t scalingMode;
    int32_t cancelOnTouch;
    int32_t startAt;
    // In movie time, not time since the start; 0 taps at the first position read, a negative value
    // not at all.
    int32_t tapAtMs;
    int32_t watchAtMs;
    int32_t quitAfter;

private:
    void Update();
    void OnApplicationPause(bool paused);
    int32_t updates;
    // Value of updates at the resume or at a failed start; 0 means neither has happened, which is
    // why Update tests for more than 0.
    int32_t resumedAt;
};
} // namespace PlimoPlayerTests

namespace
{
// What the run-loop watcher looks for, in engine memory: the script's object cannot hold it.
struct MovieWatch
{
    // Has to stay the first member: Update resets the struct by aggregate initialisation with this
    // one value.
    bool installed = false;
    bool watching = false;
    bool watched = false;
    bool tapped = false;
    double watchAt = 0;
    double tapAt = -1;
};
MovieWatch s_MovieWatch;

void MovieLog(const char* text)
{
    PlimoEngine::Debug::Log(brenic::Strings::FromUtf8(text));
}

// Position of the movie on screen in seconds, or -1 while there is none. The tests go from the
// outer object inwards, so each pointer is checked before it is followed.
double MovieSeconds()
{
    AVKitVideoPlayback* playback = CurrentAVKitVideoPlayback;
    if (playback == nullptr || playback->videoPlayer() == nullptr || playback->videoPlayer()->player() == nullptr ||
        playback->videoViewController() == nullptr || !playback->videoViewController()->IsPresented())
        return -1;
    return playback->videoPlayer()->player()->currentTime().seconds();
}

// Logs the tap even without a cancel view, then sends one finger's touch at the middle of the
// view: bounds of 320 by 480 give (160, 240).
void TapCancelView(double seconds)
{
    CancelOnTouchView* view = CurrentAVKitVideoPlayback != nullptr ? CurrentAVKitVideoPlayback->cancelOnTouchView() : nullptr;
    char line[160];
    std::snprintf(line, sizeof(line), "MovieTestScript: tap at %.2f s on %s", seconds,
                  view != nullptr ? "the cancel view" : "no cancel view");
    MovieLog(line);
    if (view == nullptr)
        return;
    uikit::Touch* touch = uikit::Touch::Create(view);
    touch->location = touch->previousLocation = {view->bounds().width / 2, view->bounds().height / 2};
    touch->tapCount = 1;
    uikit::TouchSet changed(kMemDefault);
    changed.push_back(touch);
    // In UIKit's numbering these are began, moved and ended. The same Touch object carries all
    // three, with its phase changed in place between deliveries.
    for (int32_t phase : {0, 1, 3})
    {
        touch->phase = phase;
        // Read before the delivery, which may itself end the movie. The log says playing only if a
        // playback existed both before and after it.
        const bool stillPlaying = CurrentAVKitVideoPlayback != nullptr;
        uikit::DeliverTouches(changed, {&changed});
        std::snprintf(line, sizeof(line), "MovieTestScript: phase %d delivered, movie %s", phase,
                      stillPlaying && CurrentAVKitVideoPlayback != nullptr ? "playing" : "finished");
        MovieLog(line);
    }
    // Gives up the reference taken by Create, once the last phase has been delivered.
    touch->Release();
}

// Called on the turns of the main run loop. Each of the two steps fires once per arming, at the
// first position read at or past its mark: with watchAt 0.55, readings of 0.52 and 0.56 log at
// 0.56.
void WatchMovie(void*)
{
    MovieWatch& watch = s_MovieWatch;
    if (!watch.watching)
        return;
    const double seconds = MovieSeconds();
    if (seconds < 0)
        return;
    if (!watch.watched && seconds >= watch.watchAt)
    {
        watch.watched = true;
        char line[160];
        std::snprintf(line, sizeof(line), "MovieTestScript: at %.2f s the sink shows presentation %llu", seconds,
                      static_cast<unsigned long long>(EAGLGetLastFrame().number));
        MovieLog(line);
    }
    if (!watch.tapped && watch.tapAt >= 0 && seconds >= watch.tapAt)
    {
        // Set before the tap, so that a run loop turn entered during the delivery could not tap a
        // second time.
        watch.tapped = true;
        TapCancelView(seconds);
    }
}
} // namespace

namespace PlimoPlayerTests
{
void MovieTestScript::Update()
{
    ++updates;
    if (updates == startAt)
    {
        // Clears the flags and marks of an earlier watch but keeps installed, so the observer is
        // not added twice.
        s_MovieWatch = MovieWatch{s_MovieWatch.installed};
        s_MovieWatch.watching = true;
        // Milliseconds to seconds, the unit of MovieSeconds: 550 becomes 0.55.
        s_MovieWatch.watchAt = watchAtMs / 1000.0;
        s_MovieWatch.tapAt = tapAtMs < 0 ? -1.0 : tapAtMs / 1000.0;
        if (!s_MovieWatch.installed)
        {
            s_MovieWatch.installed = true;
            uikit::RunLoop::Main().AddTurnObserver(WatchMovie, nullptr);
        }
        avkit::Colour background;
        background.r = r;
        background.g = g;
        background.b = b;
        const core::string moviePath = path ? brenic::Strings::ToUtf8(path) : core::string();
        const bool started = PlayFullScreenMovie(moviePath.c_str(), background, controlMode, scalingMode, cancelOnTouch != 0);
        char line[200];
        std::snprintf(line, sizeof(line), "MovieTestScript: frame %d %s \"%s\"", updates,
                      started ? "started" : "could not start", moviePath.c_str());
        MovieLog(line);
        // No resume follows a movie that never started, so this frame stands in for it and the run
        // still ends, quitAfter frames later.
        if (!started)
            resumedAt = updates;
    }
    if (resumedAt > 0 && updates == resumedAt + quitAfter)
    {
        // The observer stays on the run loop; with this flag down it returns at once.
        s_MovieWatch.watching = false;
        MovieLog("MovieTestScript: quit");
        PlimoEngine::Application::Quit();
    }
}

void MovieTestScript::OnApplicationPause(bool paused)
{
    char line[160];
    std::snprintf(line, sizeof(line), "MovieTestScript: OnApplicationPause %s after %d frames (presentation %llu)",
                  paused ? "true" : "false", updates, static_cast<unsigned long long>(EAGLGetLastFrame().number));
    MovieLog(line);
    // A resume before the movie's frame is logged but does not start the countdown. Update raises
    // updates before it starts the movie, so a resume within that same frame counts.
    if (!paused && updates >= startAt)
        resumedAt = updates;
}
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::MovieTestScript, kPlimoPlayerTestsImage, "PlimoPlayerTests", "MovieTestScript")
{
    d.Field("path", &PlimoPlayerTests::MovieTestScript::path, brenic::kFieldPublic);
    d.Field("r", &PlimoPlayerTests::MovieTestScript::r, brenic::kFieldPublic);
    d.Field("g", &PlimoPlayerTests::MovieTestScript::g, brenic::kFieldPublic);
    d.Field("b", &PlimoPlayerTests::MovieTestScript::b, brenic::kFieldPublic);
    d.Field("controlMode", &PlimoPlayerTests::MovieTestScript::controlMode, brenic::kFieldPublic);
    d.Field("scalingMode", &PlimoPlayerTests::MovieTestScript::scalingMode, brenic::kFieldPublic);
    d.Field("cancelOnTouch", &PlimoPlayerTests::MovieTestScript::cancelOnTouch, brenic::kFieldPublic);
    d.Field("startAt", &PlimoPlayerTests::MovieTestScript::startAt, brenic::kFieldPublic);
    d.Field("tapAtMs", &PlimoPlayerTests::MovieTestScript::tapAtMs, brenic::kFieldPublic);
    d.Field("watchAtMs", &PlimoPlayerTests::MovieTestScript::watchAtMs, brenic::kFieldPublic);
    d.Field("quitAfter", &PlimoPlayerTests::MovieTestScript::quitAfter, brenic::kFieldPublic);
    d.Field("updates", &PlimoPlayerTests::MovieTestScript::updates);
    d.Field("resumedAt", &PlimoPlayerTests::MovieTestScript::resumedAt);
}
