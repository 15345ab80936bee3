#pragma once

#include <cstdint>

namespace audiokit
{
// The tracker library draws its random variations (random waveforms, volume and pan swing) from rand():
// inside a scope those draws come from the decoder's own generator, so a module renders the same on
// every decode and after every seek, whoever else calls rand().
class TrackerRandomScope
{
public:
    explicit TrackerRandomScope(uint32_t& state);
    ~TrackerRandomScope();
    TrackerRandomScope(const TrackerRandomScope&) = delete;
    TrackerRandomScope& operator=(const TrackerRandomScope&) = delete;

private:
    uint32_t* m_Outer;
};

// The state a decoder starts from, and starts from again when it renders from the beginning.
constexpr uint32_t kTrackerRandomSeed = 0x2545F491u;
} // namespace audiokit
