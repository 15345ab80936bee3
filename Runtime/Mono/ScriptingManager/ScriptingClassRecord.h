#pragma once

#include "Runtime/Mono/ScriptingManager/ScriptingRuntime.h"

#include <atomic>
#include <cstddef>
#include <mutex>

// Records of managed classes and methods of "PlimoEngine.dll" that engine code reads instead of looking
// names up: each is a block of handle slots described by a table, filled in table order on first use.

struct ScriptingRecordSlot
{
    const char* namespaze;
    const char* className;
    // Null for a class slot; otherwise the slot holds this method of the class (any parameter count).
    const char* methodName;
    // A required slot that does not resolve is logged; an optional one stays null silently.
    bool required;
    size_t offset;
};

// A new zero-filled record of that size, its slots looked up in table order.
void* NewFilledScriptingClassRecord(size_t size, const ScriptingRecordSlot* slots, size_t count);
void DeleteScriptingClassRecord(void* record);

// The record of type Record, whose slot table is Record::kSlots (Record::kSlotCount entries). The first
// use fills it exactly once, even when two threads come at once, and lists its refill and release with
// the scripting lists: scripting's start replaces it with a freshly filled one.
template <class Record>
class ScriptingClassRecord
{
public:
    static Record& Get()
    {
        // Per-step callers (a coroutine's step) read it often: after the first fill only a flag is read.
        if (!s_FirstFillDone.load(std::memory_order_acquire)) [[unlikely]]
            std::call_once(s_FirstFill,
                           []
                           {
                               Refill();
                               RegisterScriptingInitAndCleanup(&Refill, &Release);
                               s_FirstFillDone.store(true, std::memory_order_release);
                           });
        return *s_Current.load(std::memory_order_acquire);
    }

    static void Refill()
    {
        Record* filled = static_cast<Record*>(
            NewFilledScriptingClassRecord(sizeof(Record), Record::kSlots, Record::kSlotCount));
        DeleteScriptingClassRecord(s_Current.exchange(filled, std::memory_order_acq_rel));
    }

    static void Release()
    {
        DeleteScriptingClassRecord(s_Current.exchange(nullptr, std::memory_order_acq_rel));
    }

private:
    static inline std::once_flag s_FirstFill;
    static inline std::atomic<bool> s_FirstFillDone{false};
    static inline std::atomic<Record*> s_Current{nullptr};
};
