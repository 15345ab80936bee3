#pragma once

// Stress loops keep their full size in plain builds. Sanitizer builds, where every step costs many times
// more, define PLIMO_STRESS_DIVISOR and run a part of each loop: still enough rounds for the threads to
// interleave on every path, at a cost that stays bounded as the tests grow.
#ifndef PLIMO_STRESS_DIVISOR
#define PLIMO_STRESS_DIVISOR 1
#endif

// The number of rounds a stress loop of `full` rounds runs in this build; never below one.
constexpr int StressSize(int full)
{
    return full / PLIMO_STRESS_DIVISOR > 0 ? full / PLIMO_STRESS_DIVISOR : 1;
}
