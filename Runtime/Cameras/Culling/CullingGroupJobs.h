#pragma once

#include "Runtime/Core/Jobs/JobTypes.h"

#include <cstdint>

class CullingGroup;
struct CullingParameters;

// One state change of a sphere as scripts receive it.
struct CullingGroupEvent
{
    int32_t index;
    uint8_t previousState;
    uint8_t currentState;
    uint8_t padding[2];
};
static_assert(sizeof(CullingGroupEvent) == 8, "the managed side reads 8-byte records");

// Hands a batch of changes (possibly empty) to the group's managed object; installed by the scripting
// bridge, which sits above the cameras. Without it the changes are recorded but reach no one.
typedef void (*CullingGroupEventSender)(CullingGroup& group, const CullingGroupEvent* events, int32_t count);
void SetCullingGroupEventSender(CullingGroupEventSender sender);

// Recomputes every registered group's states for one camera culling on job threads, waits for them,
// then reports the changes of the groups that target this camera: first the spheres that became
// visible (or changed band while visible), then the other changes, one batch each, also when empty.
// Groups that target another camera keep only their distance bands and lose their visible bits.
void ProcessCullingGroups(const CullingParameters& parameters, int32_t cameraInstanceID,
                          const JobDoneFence& dependency);

// The scheduling half: the fence slot receives the jobs' fence, left empty when there is nothing to do.
void ScheduleCullingGroupJobs(JobDoneFence& fence, const CullingParameters& parameters,
                              int32_t cameraInstanceID, const JobDoneFence& dependency);
