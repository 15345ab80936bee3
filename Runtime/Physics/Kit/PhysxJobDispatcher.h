#pragma once

#include "Platform/PhysicsKit/PxTask.h"

// Kit tasks as engine jobs: each submitted task runs once and is released on a job worker. The kit's own
// task graph and the step's completion task synchronise; no one waits on the jobs' fences.
class PhysxJobDispatcher : public physx::PxCpuDispatcher
{
public:
    void submitTask(physx::PxBaseTask& task) override;
    // The job workers and the thread that waits for the step.
    physx::PxU32 getWorkerCount() const override;
};

PhysxJobDispatcher& GetPhysxJobDispatcher();
