#include "Classes/Tests/PlayerInProcess.h"

#include "Classes/Startup/PlayerServices.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"

void StartPlayerInProcess(const char* bundle)
{
    // The platform keeps the argument vector for the rest of the run.
    static const char* const kArguments[] = {"player", "-batchmode"};
    PlatformPreInit(2, kArguments);
    InstallPlayerServices(bundle);
    PlatformInitApplication(bundle);
    PlatformInitGraphics(false);
}
