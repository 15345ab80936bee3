#pragma once

#include <cstddef>

class NoiseModule;
class ParticleBuffer;

// How a range of n particles (n >= 1) is cut: count jobs of step particles each (a multiple of four),
// the last one taking what remains.
struct NoiseJobSplit
{
    size_t count;
    size_t step;
};
NoiseJobSplit SplitNoiseJobs(size_t n);

// What one noise job reads: the module, the particles [first, end), the system's field offsets and the
// step's four delta times (the k-th for the k-th particle of every group of four).
struct NoiseJobData
{
    const NoiseModule* module;
    ParticleBuffer* buffer;
    size_t first;
    size_t end;
    float offsets[3];
    float deltaTimes[4];
};

// Samples the curl field for [from, to) and applies it, spread over jobs; returns when every job is done.
// seed is the system's random seed, which places the system in the field. Dimensions 1..3.
template <int Dimensions, bool MultiOctave, bool SeparateAxes>
void ScheduleNoiseJobs(const NoiseModule& module, ParticleBuffer& buffer, unsigned seed, size_t from, size_t to,
                       const float deltaTimes[4]);

// The field offsets of a system: three unit numbers of the generator of its seed.
void NoiseFieldOffsets(unsigned seed, float offsets[3]);

// The job body, for any variant (exposed for the tests that run one directly).
template <int Dimensions, bool MultiOctave, bool SeparateAxes>
void RunNoiseJob(const NoiseJobData& data);
