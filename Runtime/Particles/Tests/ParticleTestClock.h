/*
 * Feeds the particles a time that a test writes by hand. The constructor publishes this object
 * through Current() and installs callbacks that read it, and the destructor puts a default source
 * back before the pointer they read goes null.
 */
#pragma once

#include "Runtime/Particles/System/ParticleSystemRegistry.h"

// A clock the tests set by hand, installed as the particles' time source while it lives.
struct ParticleTestClock
{
    ParticleTestClock()
    {
        Current() = this;
        ParticleTimeSource source;
        // The callbacks look the clock up when they are called, so writing a field is enough to
        // move time.
        source.time = [] { return Current()->time; };
        source.deltaTime = [] { return Current()->delta; };
        source.unscaledDeltaTime = [] { return Current()->delta; };
        source.fixedDeltaTime = [] { return Current()->fixedDelta; };
        source.maximumParticleTimestep = [] { return Current()->maximumStep; };
        source.isWorldPlaying = [] { return Current()->playing; };
        SetParticleTimeSource(source);
    }
    ~ParticleTestClock()
    {
        SetParticleTimeSource(ParticleTimeSource());
        Current() = nullptr;
    }
    // Current() holds this object's address, which a copy would not match.
    ParticleTestClock(const ParticleTestClock&) = delete;
    ParticleTestClock& operator=(const ParticleTestClock&) = delete;

    static ParticleTestClock*& Current()
    {
        static ParticleTestClock* clock = nullptr;
        return clock;
    }

    double time = 0;
    float delta = 0.02f;
    float fixedDelta = 0.02f;
    float maximumStep = 0.03f;
    bool playing = true;
};
