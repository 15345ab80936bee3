#include "Runtime/Core/Callbacks/CallbackList.h"

#include "Runtime/Core/Logging/LogMessage.h"

void ReportCallbackListFull()
{
    LogMessage("Callback registration failed. Increase kMaxCallback.", 0, "", 0, kLogModeInternalError, 0);
}
