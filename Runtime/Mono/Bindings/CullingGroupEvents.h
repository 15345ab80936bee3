#pragma once

#include "Runtime/Cameras/Culling/CullingGroupJobs.h"

// Delivers a culling group's batch of state changes to its managed object's static SendEvents
// (group, records, count); a group whose managed object is gone passes null.
void SendCullingGroupEvents(CullingGroup& group, const CullingGroupEvent* events, int32_t count);
