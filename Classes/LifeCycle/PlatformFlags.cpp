/*
 * Holds the platform layer's shared flags and sets up process-wide logging at launch.
 * InitPlatformLayer chains an exception logger in front of the existing handler and derives the
 * version flags from the device.
 */
#include "Classes/LifeCycle/PlatformFlags.h"
#include "Platform/Notifications/CalendarTable.h"

#include "Platform/UIKit/Exception.h"
#include "Platform/UIKit/Views.h"
#include "Runtime/PlayerLoop/Startup/EngineEntryPoints.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

bool iosAtLeast70 = false;
bool iosAtLeast80 = false;
bool iosAtLeast90 = false;
bool iosAtLeast91 = false;
bool graphicsInitialized = false;
bool engineStarted = false;
bool pausedWhenResigned = false;
bool frameWithoutPresent = false;
bool appInactive = false;
bool fullScreenMovieShowing = false;
bool startScheduled = false;

namespace
{
uikit::UncaughtExceptionHandler s_PreviousHandler = nullptr;

void LogUncaughtException(const uikit::Exception& exception)
{
    // Logged before the previous handler runs, since that one may not return.
    uikit::Log("Uncaught exception: %s: %s\n%s", exception.name, exception.reason,
               exception.callStackSymbols);
    if (s_PreviousHandler != nullptr)
        s_PreviousHandler(exception);
}

bool LogThroughPlatform(int /*logType*/, const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    return true;
}

} // namespace

void InitPlatformLayer()
{
    // Read before the replacement below. This must run once only: a second call would store
    // LogUncaughtException as its own predecessor.
    s_PreviousHandler = uikit::GetUncaughtExceptionHandler();
    uikit::SetUncaughtExceptionHandler(&LogUncaughtException);

    const char* version = uikit::Device::Current().systemVersion();
    // A system version of 8.4, for example, sets the 7.0 and 8.0 flags and leaves the 9.0 and 9.1
    // flags false.
    iosAtLeast70 = CompareVersions(version, "7.0") >= 0;
    iosAtLeast80 = CompareVersions(version, "8.0") >= 0;
    iosAtLeast90 = CompareVersions(version, "9.0") >= 0;
    iosAtLeast91 = CompareVersions(version, "9.1") >= 0;
    SetCalendarTablesSystemVersion(version);

    std::fputc('\n', stdout);
    // With output going to a regular file the position is not negative, and no handler is
    // installed here.
    if (std::ftell(stdout) < 0)
        EngineSetLogHandler(&LogThroughPlatform);
}

void ResetPlatformFlags()
{
    iosAtLeast70 = iosAtLeast80 = iosAtLeast90 = iosAtLeast91 = false;
    graphicsInitialized = engineStarted = pausedWhenResigned = false;
    frameWithoutPresent = appInactive = startScheduled = false;
}

void PlatformAssert(bool condition, const char* message)
{
    if (!condition)
        uikit::AssertionFailure(message);
}
