#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"
#include "Runtime/PlayerLoop/Startup/PlatformEntryPoints.h"

#include <cstddef>
#include <cstdint>

// Work the platform layer hands to scripts, done at fixed points of the player loop on the main thread:
// messages to a game object's scripts by name, one-shot application messages, and platform event
// records completed once per frame.

// One message argument; strings and nested arrays are owned.
struct MessageArgument
{
    enum Type : int32_t
    {
        kNone = 0,
        kInteger = 2,
        kFloat = 3,
        kString = 4,
        kArray = 5,
    };
    int32_t type = kNone;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    uint64_t stringLength = 0;
    char* stringChars = nullptr;
    uint64_t count = 0;
    MessageArgument* elements = nullptr;
};

struct QueuedScriptMessage
{
    char* objectName;
    char* methodName;
    MessageArgument argument;
};

class PlatformMessageQueue
{
public:
    // The caller's strings and nested arguments are copied; any thread.
    void Enqueue(const char* objectName, const char* methodName, const MessageArgument& argument);
    // Each message to the game object its name finds, then all are gone; messages queued meanwhile go
    // out in the same pass.
    void DeliverQueuedMessages();
    size_t GetCount();

private:
    Mutex m_Mutex;
    dynamic_array<QueuedScriptMessage> m_Messages{kMemDefault};
};

PlatformMessageQueue& GetPlatformMessageQueue();
// The managed value of an argument: a boxed int or float, a string, an array of objects; null for none
// and past ten levels of nesting.
ScriptingObjectPtr ConvertMessageArgument(const MessageArgument& argument);

// The one-shot application messages, as the life cycle raises them.
class ApplicationMessageQueue final : public PlatformPauseMessageQueue
{
public:
    void QueuePauseMessage(bool paused) override;
    bool IsPauseMessageQueued(bool paused) const override;
};
ApplicationMessageQueue& GetApplicationMessageQueue();
void QueueApplicationPause();
void QueueApplicationResume();
bool IsApplicationPauseQueued();
bool IsApplicationResumeQueued();
void NotifyDisplaysChanged();
void QueueKeyboardShow();
// The display-list notice, then the pause and the resume messages to every active game object.
void DeliverPendingApplicationMessages();
// The on-screen keyboard is shown when a show is pending.
void DeliverPendingKeyboardShow();

// A platform event: completed by its producer, released by the sweep of the next frame. Reference counts
// of the payload and the handler are the producer's (released by decrementing, destroyed at zero).
struct PlatformEventPayload
{
    virtual ~PlatformEventPayload() = default;
    int32_t references = 1;
};
struct PlatformEventHandler
{
    virtual ~PlatformEventHandler() = default;
    int32_t references = 1;
};
struct PlatformEventRecord;
// A new record with two references (the list's and the producer's) and two on the handler; linked last.
PlatformEventRecord* AddPlatformEvent(const char* name, PlatformEventPayload* payload,
                                      PlatformEventHandler* handler);
void CompletePlatformEvent(PlatformEventRecord* record);
void SetPlatformEventHeld(PlatformEventRecord* record, bool held);
// Drops one reference: the last frees the record, its name and payload and two handler references.
void ReleasePlatformEvent(PlatformEventRecord* record);
bool IsPlatformEventDelivered(const PlatformEventRecord* record);
size_t GetPlatformEventCount();
// Completed records that are not held and have a handler leave the list and lose its reference.
void SweepPlatformEvents();
// The list at the end: every record loses the list's reference.
void CleanupPlatformEvents();

// The player loop's three steps, filled at start-up.
void InstallPlatformMessageStages();
