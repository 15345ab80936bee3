#pragma once

#include "Runtime/GfxDevice/opengles/EntryPointsGLES.h"

#include <mutex>
#include <string>
#include <vector>

// Wraps every filled slot of a table so that each call is counted and logged by slot name with its
// arguments and then forwarded to the function the slot held (Mesa's, or a fake's). The table gets its
// functions back when the recorder goes. One recorder at a time.
class RecorderGLES
{
public:
    explicit RecorderGLES(EntryPointsGLES& table);
    ~RecorderGLES();
    RecorderGLES(const RecorderGLES&) = delete;
    RecorderGLES& operator=(const RecorderGLES&) = delete;

    int Count(const char* slot) const;
    // Slot names in call order.
    std::vector<std::string> Calls() const;
    // The arguments of each call of one slot, in call order. Every argument is held as a double, which
    // keeps enums, sizes, pointers and floats exact.
    std::vector<std::vector<double>> Arguments(const char* slot) const;
    void Clear();

    // For the forwarding wrappers.
    static RecorderGLES* Active();
    void* Record(int slot, std::vector<double> arguments);

private:
    EntryPointsGLES& m_Table;
    EntryPointsGLES m_Original;
    void* m_Forward[kEntryPointsGLESCount] = {};
    mutable std::mutex m_Mutex;
    struct Call
    {
        int slot;
        std::vector<double> arguments;
    };
    std::vector<Call> m_Calls;
    RecorderGLES* m_Previous = nullptr;
};
