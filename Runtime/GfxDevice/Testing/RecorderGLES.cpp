/*
 * Replaces the functions in an entry-point table with generated wrappers that log each call and
 * pass it on. One macro list yields the slot numbers, the wrappers and the patching, so these
 * agree by construction. A wrapper finds the recorder through a global pointer, gets the original
 * function from Record and calls it with unchanged arguments. The queries share the log under a
 * mutex and look slots up by name.
 */
#include "Runtime/GfxDevice/Testing/RecorderGLES.h"

#include <cstring>
#include <type_traits>

namespace
{
// The wrappers are plain functions without an object pointer, so this is their only way to the
// recorder.
RecorderGLES* s_ActiveRecorder = nullptr;

enum SlotIndex
{
#define PLIMO_GLES_SLOT_INDEX(name, ...) kSlot_##name,
    PLIMO_GLES_ENTRY_POINTS(PLIMO_GLES_SLOT_INDEX, PLIMO_GLES_SLOT_INDEX, PLIMO_GLES_SLOT_INDEX)
#undef PLIMO_GLES_SLOT_INDEX
};

template <typename T>
double ArgumentValue(T value)
{
    // The branches must be compile-time ones: a pointer cannot be static_cast to double.
    if constexpr (std::is_pointer_v<T>)
        return static_cast<double>(reinterpret_cast<uintptr_t>(value));
    else
        return static_cast<double>(value);
}

template <int Slot, typename Function>
struct Forwarder;

// Takes the signature apart from the slot's own pointer type, so that the wrapper has the same
// parameters, result and calling convention.
template <int Slot, typename Result, typename... Arguments>
struct Forwarder<Slot, Result(GL_APIENTRY*)(Arguments...)>
{
    static Result GL_APIENTRY Call(Arguments... arguments)
    {
        // The call is logged before it runs, and Record has released its lock by the time the
        // original is called.
        void* original = RecorderGLES::Active()->Record(Slot, {ArgumentValue(arguments)...});
        return reinterpret_cast<Result(GL_APIENTRY*)(Arguments...)>(original)(arguments...);
    }
};
} // namespace

RecorderGLES::RecorderGLES(EntryPointsGLES& table)
    : m_Table(table), m_Original(table), m_Previous(s_ActiveRecorder)
{
    // Set before any slot is patched, as a wrapper uses the active recorder without a null check.
    s_ActiveRecorder = this;
// Empty slots stay null, so code that tests for an entry point still sees it as absent.
#define PLIMO_GLES_WRAP_SLOT(name, ...)                                                                      \
    m_Forward[kSlot_##name] = reinterpret_cast<void*>(table.name);                                           \
    if (table.name != nullptr)                                                                               \
        table.name = &Forwarder<kSlot_##name, decltype(table.name)>::Call;
    PLIMO_GLES_ENTRY_POINTS(PLIMO_GLES_WRAP_SLOT, PLIMO_GLES_WRAP_SLOT, PLIMO_GLES_WRAP_SLOT)
#undef PLIMO_GLES_WRAP_SLOT
}

RecorderGLES::~RecorderGLES()
{
    // Copies the whole table back, which also drops any change made to a slot while the recorder
    // lived.
    m_Table = m_Original;
    s_ActiveRecorder = m_Previous;
}

RecorderGLES* RecorderGLES::Active()
{
    return s_ActiveRecorder;
}

void* RecorderGLES::Record(int slot, std::vector<double> arguments)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Calls.push_back({slot, std::move(arguments)});
    return m_Forward[slot];
}

int RecorderGLES::Count(const char* slot) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    int count = 0;
    for (const Call& call : m_Calls)
        count += std::strcmp(kEntryPointGLESNames[call.slot], slot) == 0 ? 1 : 0;
    return count;
}

std::vector<std::string> RecorderGLES::Calls() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> names;
    for (const Call& call : m_Calls)
        names.push_back(kEntryPointGLESNames[call.slot]);
    return names;
}

std::vector<std::vector<double>> RecorderGLES::Arguments(const char* slot) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::vector<double>> result;
    for (const Call& call : m_Calls)
        if (std::strcmp(kEntryPointGLESNames[call.slot], slot) == 0)
            result.push_back(call.arguments);
    return result;
}

void RecorderGLES::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Calls.clear();
}
