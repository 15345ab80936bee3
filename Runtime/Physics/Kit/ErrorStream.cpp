/*
 * Filters the kit's error callbacks and formats the rest for the engine log, through one shared
 * stream.
 */
#include "Runtime/Physics/Kit/ErrorStream.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Physics/Kit/PhysicsKitObjects.h"
#include "Runtime/Physics/Manager/PhysicsManager.h"

#include <cstdio>

void ErrorStream::reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line)
{
    if (code == physx::PxErrorCode::eDEBUG_WARNING || code == physx::PxErrorCode::ePERF_WARNING)
        return;
    // Until physics has started the manager's setting is not asked, so start-up errors are logged;
    // without a manager they are logged too.
    if (IsPhysicsStarted())
    {
        const PhysicsManager* manager = FindPhysicsManager();
        if (manager != nullptr && !manager->GetReportKitErrors())
            return;
    }
    // Formatted on this call's own stack: kit tasks report from worker threads.
    char text[10240];
    // Text beyond the buffer is cut off.
    std::snprintf(text, sizeof(text), "[Physics.PhysX] %s", message != nullptr ? message : "");
    if (code == physx::PxErrorCode::eDEBUG_INFO)
        LogMessage(text, 0, "", 0, kLogModeLog, 0);
    LogMessage(text, 0, file != nullptr ? file : "", line, kLogModeError, 0);
}

ErrorStream& GetErrorStream()
{
    static ErrorStream stream;
    return stream;
}
