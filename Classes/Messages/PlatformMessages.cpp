/*
 * Hands platform work to scripts through three channels, drained by the player-loop stages
 * installed at the end. Named messages are deep-copied into a locked queue, then converted to
 * managed values and sent to the object found by path. One-shot notices are plain flags, so
 * repeats before a delivery merge into one; the keyboard flag has its own delivery call and no
 * slot. Platform events are reference-counted records in a locked list, which the sweep unlinks
 * once their producer has completed them.
 */
#include "Classes/Messages/PlatformMessages.h"
#include "Classes/DeviceInfo/CrashContext.h"

#include "Classes/UI/Keyboard.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Services/ScriptMessages.h"
#include "Runtime/PlayerLoop/PlayerLoop/PlayerLoop.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/GameObjects/GameObjectQueries.h"
#include "Runtime/SceneGraph/Messages/BuiltinMessages.h"
#include "Runtime/SceneGraph/Messages/MessageData.h"
#include "Runtime/SceneGraph/Transform/Transform.h"

#include <cstring>

namespace
{
const MemLabelIdentifier kMemPlatformMessages = kMemDefault;

// Gives an owned, zero-terminated copy for FreeChars to release. Null stays null, while an empty
// text still gets a block of one byte. Copying goes by length, so zero bytes inside the text are
// kept.
char* CopyChars(const char* text, size_t length)
{
    if (text == nullptr)
        return nullptr;
    char* copy =
        static_cast<char*>(AllocateWithLabel(length + 1, 1, kMemPlatformMessages, 0, __FILE__, __LINE__));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// Clears the caller's pointer too, so that freeing the same field again does nothing.
void FreeChars(char*& text)
{
    if (text != nullptr)
        FreeWithLabel(text, kMemPlatformMessages);
    text = nullptr;
}

void FreeArgument(MessageArgument& argument);

// Nested arrays are copied as far as they go: the conversion stops at ten levels anyway, but the copy
// keeps what it was given.
void CopyArgument(MessageArgument& to, const MessageArgument& from)
{
    // Whatever the target held is overwritten, not freed, so it must own nothing yet.
    to = MessageArgument();
    to.type = from.type;
    to.intValue = from.intValue;
    to.floatValue = from.floatValue;
    if (from.type == MessageArgument::kString)
    {
        // A null string gets length 0 whatever the source says, so that length and characters
        // agree in the copy.
        to.stringLength = from.stringChars != nullptr ? from.stringLength : 0;
        to.stringChars = CopyChars(from.stringChars, size_t(to.stringLength));
    }
    else if (from.type == MessageArgument::kArray && from.count != 0 && from.elements != nullptr)
    {
        // Set only together with the elements: an array that comes with a count but no elements is
        // stored as an empty one.
        to.count = from.count;
        to.elements = static_cast<MessageArgument*>(
            AllocateWithLabel(sizeof(MessageArgument) * size_t(from.count), alignof(MessageArgument),
                              kMemPlatformMessages, 0, __FILE__, __LINE__));
        for (uint64_t i = 0; i < from.count; ++i)
        {
            // The block is raw memory, so each element is constructed before CopyArgument assigns
            // to it.
            new (&to.elements[i]) MessageArgument();
            CopyArgument(to.elements[i], from.elements[i]);
        }
    }
}

// Only for arguments built by CopyArgument, whose blocks carry this label. Children are freed
// before the block that holds them, and the argument is left empty.
void FreeArgument(MessageArgument& argument)
{
    FreeChars(argument.stringChars);
    if (argument.elements != nullptr)
    {
        for (uint64_t i = 0; i < argument.count; ++i)
            FreeArgument(argument.elements[i]);
        FreeWithLabel(argument.elements, kMemPlatformMessages);
    }
    argument = MessageArgument();
}

// How many calls of ConvertMessageArgument are on the stack. It has no lock, so conversions must
// stay on one thread.
int s_ConversionDepth = 0;

// Raised on entry, lowered on every way out.
struct ConversionDepth
{
    ConversionDepth() { ++s_ConversionDepth; }
    ~ConversionDepth() { --s_ConversionDepth; }
};

// The one-shot flags.
struct PendingApplicationMessages
{
    uint8_t displaysChanged;
    uint8_t reserved;
    uint8_t pauseQueued;
    uint8_t resumeQueued;
    uint8_t keyboardShowQueued;
};
PendingApplicationMessages s_Pending = {0, 0, 0, 0, 0};
} // namespace

void PlatformMessageQueue::Enqueue(const char* objectName, const char* methodName,
                                   const MessageArgument& argument)
{
    QueuedScriptMessage message;
    message.objectName = CopyChars(objectName, objectName != nullptr ? std::strlen(objectName) : 0);
    message.methodName = CopyChars(methodName, methodName != nullptr ? std::strlen(methodName) : 0);
    new (&message.argument) MessageArgument();
    CopyArgument(message.argument, argument);
    // Taken only after the copies are made, so a producer holds the mutex just for the append.
    Mutex::AutoLock lock(m_Mutex);
    // The vector takes over the copied blocks: these structs have no destructor that would free
    // them with the local.
    m_Messages.push_back(message);
}

void PlatformMessageQueue::DeliverQueuedMessages()
{
    // Held throughout: a script queueing from inside a delivery locks again on this thread.
    Mutex::AutoLock lock(m_Mutex);
    // The size is read again on each turn, so messages added by a receiver are reached: with two
    // queued and the first adding one, the loop runs three times.
    for (size_t i = 0; i < m_Messages.size(); ++i)
    {
        // A copy of the names: a delivery may queue more and move the vector.
        const char* objectName = m_Messages[i].objectName != nullptr ? m_Messages[i].objectName : "";
        const char* methodName = m_Messages[i].methodName != nullptr ? m_Messages[i].methodName : "";
        // An empty name skips the search and is reported as not found.
        Transform* found = objectName[0] != '\0' ? FindTransformByPath(objectName) : nullptr;
        GameObject* gameObject = found != nullptr ? found->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
        {
            ConsolePrintf("SendMessage: object %s not found!\n", objectName);
            // The entry stays in the vector and is freed with the others below.
            continue;
        }
        // A shallow copy: it stays put if the vector moves, but still points at the queued strings
        // and elements, so none of those may be freed before the loop ends.
        const MessageArgument argument = m_Messages[i].argument;
        ScriptingObjectPtr value = ConvertMessageArgument(argument);
        if (!Scripting::SendMessage(*gameObject, methodName, value))
            ConsolePrintf("SendMessage: object %s does not have receiver for function %s!\n",
                        m_Messages[i].objectName != nullptr ? m_Messages[i].objectName : "",
                        m_Messages[i].methodName != nullptr ? m_Messages[i].methodName : "");
    }
    // Undelivered messages are freed here as well. The lock is still held, so no message from
    // another thread can slip in and be cleared unsent.
    for (size_t i = m_Messages.size(); i > 0; --i)
    {
        QueuedScriptMessage& message = m_Messages[i - 1];
        FreeChars(message.objectName);
        FreeChars(message.methodName);
        FreeArgument(message.argument);
    }
    m_Messages.clear();
}

// Called from another thread, this waits for a running delivery to end. Called from inside one, it
// still counts the messages already sent.
size_t PlatformMessageQueue::GetCount()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Messages.size();
}

PlatformMessageQueue& GetPlatformMessageQueue()
{
    // Never destroyed: producers may queue until the very end.
    static PlatformMessageQueue* s_Queue = PLIMO_NEW(PlatformMessageQueue, kMemPlatformMessages)();
    return *s_Queue;
}

// Arrays recurse, one level per nesting. The outermost argument is level 1, so an integer inside
// ten nested arrays sits at level 11 and becomes null.
ScriptingObjectPtr ConvertMessageArgument(const MessageArgument& argument)
{
    // Made before the check below, so that the early return lowers the count again too.
    ConversionDepth depth;
    ScriptingManager* scripting = GetScriptingManagerPtr();
    if (s_ConversionDepth > 10 || scripting == nullptr)
        return nullptr;
    const CommonScriptingClasses& classes = scripting->GetCommonClasses();
    switch (argument.type)
    {
    case MessageArgument::kInteger:
    {
        int32_t value = argument.intValue;
        return ScriptingObjectBox(classes.int32, &value);
    }
    case MessageArgument::kFloat:
    {
        float value = argument.floatValue;
        return ScriptingObjectBox(classes.single, &value);
    }
    case MessageArgument::kString:
        // A null pointer becomes an empty managed string, not a null one.
        return reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNewWithLength(
            argument.stringChars != nullptr ? argument.stringChars : "",
            argument.stringChars != nullptr ? size_t(argument.stringLength) : 0));
    case MessageArgument::kArray:
    {
        // The managed length is a signed 32-bit number: a count of 3000000000 is cut to
        // 2147483647.
        const int32_t count = argument.count <= 0x7fffffff ? int32_t(argument.count) : 0x7fffffff;
        ScriptingArrayPtr array = ScriptingArrayNew(classes.systemObject, sizeof(void*), count);
        if (array == nullptr)
            return nullptr;
        // Without elements the array keeps its length and no slot is set.
        for (int32_t i = 0; i < count && argument.elements != nullptr; ++i)
            ScriptingArraySetElement(array, i, ConvertMessageArgument(argument.elements[i]));
        return reinterpret_cast<ScriptingObjectPtr>(array);
    }
    default:
        return nullptr;
    }
}

void ApplicationMessageQueue::QueuePauseMessage(bool paused)
{
    if (paused)
        QueueApplicationPause();
    else
        QueueApplicationResume();
}

bool ApplicationMessageQueue::IsPauseMessageQueued(bool paused) const
{
    return paused ? IsApplicationPauseQueued() : IsApplicationResumeQueued();
}

ApplicationMessageQueue& GetApplicationMessageQueue()
{
    static ApplicationMessageQueue s_Queue;
    return s_Queue;
}

// Pause and resume have separate flags: queueing one does not withdraw the other, and both can be
// pending at once.
void QueueApplicationPause()
{
    s_Pending.pauseQueued = 1;
}

void QueueApplicationResume()
{
    s_Pending.resumeQueued = 1;
}

bool IsApplicationPauseQueued()
{
    return s_Pending.pauseQueued != 0;
}

bool IsApplicationResumeQueued()
{
    return s_Pending.resumeQueued != 0;
}

void NotifyDisplaysChanged()
{
    s_Pending.displaysChanged = 1;
}

void QueueKeyboardShow()
{
    s_Pending.keyboardShowQueued = 1;
}

void DeliverPendingApplicationMessages()
{
    if (s_Pending.displaysChanged != 0)
    {
        ManagedCall call("PlimoEngine.dll", "PlimoEngine", "Display", "FireDisplaysUpdated");
        if (call.GetMethod() != nullptr)
        {
            ScriptingObjectPtr exception = nullptr;
            call.Invoke(&exception);
        }
        // Lowered even if the managed method was not found, so the lookup is not repeated on every
        // delivery.
        s_Pending.displaysChanged = 0;
    }
    // The platform keeps no asynchronous operation pending here: nothing raises the reserved flag.
    s_Pending.reserved = 0;
    // Pause goes first: with both queued, objects hear true and then false, so resume has the last
    // word. The flag's address tells the two apart.
    for (uint8_t* queued : {&s_Pending.pauseQueued, &s_Pending.resumeQueued})
    {
        if (*queued == 0)
            continue;
        MessageData data;
        data.SetBool(queued == &s_Pending.pauseQueued);
        BroadcastMessageToAllObjects(kOnApplicationPause, data);
        *queued = 0;
    }
}

void DeliverPendingKeyboardShow()
{
    if (s_Pending.keyboardShowQueued == 0)
        return;
    ShowKeyboardIfExists();
    s_Pending.keyboardShowQueued = 0;
}

// The platform event list.

struct PlatformEventRecord
{
    PlatformEventRecord* previous;
    // Joins the list while linked is set; the sweep reuses it to chain the records it will free.
    PlatformEventRecord* next;
    // Once the record is in the list, changed only under the list mutex.
    int32_t references;
    bool delivered;
    bool completed;
    // Keeps a completed record in the list until it is cleared.
    bool held;
    // Lets Unlink run a second time without touching the list.
    bool linked;
    char* name;
    PlatformEventPayload* payload;
    PlatformEventHandler* handler;
};

namespace
{
// Made on first use and never destroyed, so events can still be released while the process exits.
Mutex& PlatformEventMutex()
{
    static Mutex* s_Mutex = PLIMO_NEW(Mutex, kMemPlatformMessages)();
    return *s_Mutex;
}
PlatformEventRecord* s_FirstEvent = nullptr;
PlatformEventRecord* s_LastEvent = nullptr;

// Needs the list mutex. Each conditional picks whatever points at this record: the neighbour's
// link, or the list's end where there is no neighbour. Removing the only record thus sets both
// ends to null.
void Unlink(PlatformEventRecord* record)
{
    if (!record->linked)
        return;
    (record->previous != nullptr ? record->previous->next : s_FirstEvent) = record->next;
    (record->next != nullptr ? record->next->previous : s_LastEvent) = record->previous;
    record->previous = record->next = nullptr;
    record->linked = false;
}

void ReleaseHandler(PlatformEventHandler* handler)
{
    if (handler != nullptr && --handler->references == 0)
        PLIMO_DELETE(handler, kMemPlatformMessages);
}

// Drops one reference under the list mutex; the record is answered when that was the last, unlinked,
// for the caller to free once the mutex is left.
PlatformEventRecord* DropReferenceLocked(PlatformEventRecord* record)
{
    if (--record->references != 0)
        return nullptr;
    Unlink(record);
    return record;
}

void FreeRecord(PlatformEventRecord* record)
{
    if (record == nullptr)
        return;
    // Released twice, for the reference the producer handed over and the one AddPlatformEvent
    // added. From a count of 2, the first call leaves 1 and the second destroys the handler.
    ReleaseHandler(record->handler);
    ReleaseHandler(record->handler);
    // Lowered once only, because AddPlatformEvent took the payload over without counting it up.
    if (record->payload != nullptr && --record->payload->references == 0)
        PLIMO_DELETE(record->payload, kMemPlatformMessages);
    FreeChars(record->name);
    // The record was allocated under another label than its name, and each block must go back
    // under its own.
    FreeWithLabel(record, kMemFile);
}
} // namespace

// The record takes over one reference each of the payload and the handler. A producer that goes on
// using either must hold a further one.
PlatformEventRecord* AddPlatformEvent(const char* name, PlatformEventPayload* payload,
                                      PlatformEventHandler* handler)
{
    void* memory = AllocateWithLabel(sizeof(PlatformEventRecord), alignof(PlatformEventRecord), kMemFile, 0,
                                     __FILE__, __LINE__);
    // The empty parentheses zero the fields, so the record starts neither completed, held nor
    // linked.
    PlatformEventRecord* record = new (memory) PlatformEventRecord();
    record->references = 2;
    record->name = CopyChars(name, name != nullptr ? std::strlen(name) : 0);
    record->payload = payload;
    record->handler = handler;
    if (handler != nullptr)
        handler->references += 1;
    // The record is filled in before this, as the sweep cannot see it until it is linked.
    Mutex::AutoLock lock(PlatformEventMutex());
    record->previous = s_LastEvent;
    (s_LastEvent != nullptr ? s_LastEvent->next : s_FirstEvent) = record;
    s_LastEvent = record;
    record->linked = true;
    return record;
}

// Only marks the record; a later sweep takes it off the list. The producer must still hold its
// reference, since otherwise the record may already be gone.
void CompletePlatformEvent(PlatformEventRecord* record)
{
    Mutex::AutoLock lock(PlatformEventMutex());
    record->completed = true;
}

void SetPlatformEventHeld(PlatformEventRecord* record, bool held)
{
    Mutex::AutoLock lock(PlatformEventMutex());
    record->held = held;
}

// A producer that releases before the sweep brings the count from 2 to 1, and the record stays
// listed until the list's reference goes too.
void ReleasePlatformEvent(PlatformEventRecord* record)
{
    PlatformEventRecord* last = nullptr;
    {
        Mutex::AutoLock lock(PlatformEventMutex());
        last = DropReferenceLocked(record);
    }
    FreeRecord(last);
}

bool IsPlatformEventDelivered(const PlatformEventRecord* record)
{
    Mutex::AutoLock lock(PlatformEventMutex());
    return record->delivered;
}

size_t GetPlatformEventCount()
{
    Mutex::AutoLock lock(PlatformEventMutex());
    size_t count = 0;
    for (const PlatformEventRecord* record = s_FirstEvent; record != nullptr; record = record->next)
        ++count;
    return count;
}

void SweepPlatformEvents()
{
    // Freed once the mutex is left: a handler's destructor may reach the list.
    PlatformEventRecord* freed = nullptr;
    {
        Mutex::AutoLock lock(PlatformEventMutex());
        PlatformEventRecord* record = s_FirstEvent;
        while (record != nullptr)
        {
            // Read first, because Unlink clears the links.
            PlatformEventRecord* next = record->next;
            // A record without a handler is passed over, completed or not, and stays listed until
            // its last reference is dropped or the final clean-up runs.
            if (!record->held && record->handler != nullptr && record->completed)
            {
                record->delivered = true;
                Unlink(record);
                // Null means that the producer still holds its reference, and its own release will
                // free the record. Otherwise the record is already unlinked, so its next field is
                // free to chain it.
                if (DropReferenceLocked(record) != nullptr)
                {
                    record->next = freed;
                    freed = record;
                }
            }
            record = next;
        }
    }
    while (freed != nullptr)
    {
        PlatformEventRecord* next = freed->next;
        FreeRecord(freed);
        freed = next;
    }
}

void CleanupPlatformEvents()
{
    PlatformEventRecord* first = nullptr;
    {
        Mutex::AutoLock lock(PlatformEventMutex());
        first = s_FirstEvent;
        // Only the flag is cleared; the next links stay for the walk below. Unlink then does
        // nothing when a last reference goes.
        for (PlatformEventRecord* record = first; record != nullptr; record = record->next)
            record->linked = false;
        s_FirstEvent = s_LastEvent = nullptr;
    }
    for (PlatformEventRecord* record = first; record != nullptr;)
    {
        // Read before the release, which may free the record. One that its producer still holds
        // lives on outside the list.
        PlatformEventRecord* next = record->next;
        record->previous = record->next = nullptr;
        ReleasePlatformEvent(record);
        record = next;
    }
}

namespace
{
void DeliverQueuedMessagesStage()
{
    GetPlatformMessageQueue().DeliverQueuedMessages();
}

void PlatformMessagesStage()
{
    DeliverPendingApplicationMessages();
    ReleasePendingOperation();
}
} // namespace

// The slot decides when a stage runs, so the order of these assignments does not matter.
void InstallPlatformMessageStages()
{
    PlayerLoopCallbacks[kSlotPlatformEvents] = &SweepPlatformEvents;
    PlayerLoopCallbacks[kSlotPlatformMessages] = &PlatformMessagesStage;
    PlayerLoopCallbacks[kSlotQueuedSendMessages] = &DeliverQueuedMessagesStage;
}
