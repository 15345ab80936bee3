/*
 * Filters repeated reports: LogMessageOnce asks IsFirstOccurrence whether the message, mode and
 * instance ID are already in a set, and passes only new ones on to LogMessage. The set is a
 * runtime-owned global, reached through GetIfExists and guarded by one mutex.
 * ClearLogMessageOnceSet empties it, after which the same reports are logged again.
 */
#include "Runtime/Core/Logging/LogMessageOnce.h"

#include "Runtime/Core/Initialization/RuntimeRegisteredGlobal.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/StlLabelAllocator.h"

#include <set>

namespace
{
struct SeenReport
{
    core::string message;
    int mode;
    int instanceID;
};

struct SeenReportLess
{
    bool operator()(const SeenReport& a, const SeenReport& b) const
    {
        // The integers go first, so the strings are compared only when both are equal.
        if (a.instanceID != b.instanceID)
            return a.instanceID < b.instanceID;
        if (a.mode != b.mode)
            return a.mode < b.mode;
        return a.message < b.message;
    }
};

typedef std::set<SeenReport, SeenReportLess, StlLabelAllocator<SeenReport, kMemUtility>> SeenReportSet;

RuntimeRegisteredGlobal<SeenReportSet> s_LogMessages("LogMessages", "", kRuntimeGlobalCreateAtInitialization,
                                                     0, kMemUtility);

// Graphics code logs once from its own threads as well as the main thread.
Mutex& GetSeenReportsMutex()
{
    static Mutex mutex;
    return mutex;
}

bool IsFirstOccurrence(const core::string& message, int mode, int instanceID)
{
    // Held over both the lookup and the insert; otherwise two threads could both find the same
    // report new.
    Mutex::AutoLock lock(GetSeenReportsMutex());
    SeenReportSet* seen = s_LogMessages.GetIfExists();
    if (seen == nullptr)
        return true;
    // Look up with a borrowed key: repeats, the common case, copy nothing.
    const SeenReport key{core::string(core::borrow_external, message.data(), message.size()), mode,
                         instanceID};
    if (seen->find(key) != seen->end())
        return false;
    // The stored key owns its text, because the set outlives the caller's message.
    seen->insert(SeenReport{core::string(message.data(), message.size(), kMemUtility), mode, instanceID});
    return true;
}
} // namespace

void LogMessageOnce(const core::string& message, int mode, int instanceID)
{
    if (!IsFirstOccurrence(message, mode, instanceID))
        return;
    // Called with the mutex released, so a listener may call LogMessageOnce itself.
    LogMessage(message.c_str(), 0, "", 0, mode, instanceID, 0, nullptr);
}

void ClearLogMessageOnceSet()
{
    Mutex::AutoLock lock(GetSeenReportsMutex());
    if (SeenReportSet* seen = s_LogMessages.GetIfExists())
        seen->clear();
}
