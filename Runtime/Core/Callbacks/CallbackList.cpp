/*
 * Logs a refused callback registration as an internal error.
 */
#include "Runtime/Core/Callbacks/CallbackList.h"

#include "Runtime/Core/Logging/LogMessage.h"

void ReportCallbackListFull()
{
    LogReport(kLogModeInternalError, 0, "Callback registration failed. Increase kMaxCallback.");
}
