#include "Platform/AudioKit/TrackerRandom.h"

#include <cstdlib>
#include <dlfcn.h>

namespace audiokit
{
namespace
{
thread_local uint32_t* t_State = nullptr;

// xorshift32: small, and the same on every machine.
int Next(uint32_t& state)
{
    uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return static_cast<int>(x & RAND_MAX);
}
} // namespace

TrackerRandomScope::TrackerRandomScope(uint32_t& state) : m_Outer(t_State)
{
    t_State = &state;
}

TrackerRandomScope::~TrackerRandomScope()
{
    t_State = m_Outer;
}
} // namespace audiokit

// Takes the place of the C library's rand() for the process (the tracker library is linked against it);
// outside a decoder's scope every caller gets the C library's own sequence.
extern "C" int rand() noexcept
{
    if (audiokit::t_State != nullptr)
        return audiokit::Next(*audiokit::t_State);
    using RandFunction = int (*)();
    static const RandFunction system = reinterpret_cast<RandFunction>(dlsym(RTLD_NEXT, "rand"));
    return system != nullptr ? system() : 0;
}
