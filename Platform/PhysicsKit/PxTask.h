#pragma once

#include "Platform/PhysicsKit/PxKitTypes.h"

// Stands in for the physics kit's task layer: the tasks a step is made of, the manager that counts
// their references, and the dispatcher, which the engine implements, that runs them.
namespace physx
{
class PxBaseTask;
class PxLightCpuTask;
class PxTaskManager;

class PxCpuDispatcher
{
public:
    virtual ~PxCpuDispatcher() = default;
    // Runs the task once, then calls its release; may be called from any thread.
    virtual void submitTask(PxBaseTask& task) = 0;
    virtual PxU32 getWorkerCount() const = 0;
};

class PxBaseTask
{
public:
    PxBaseTask() = default;
    virtual ~PxBaseTask() = default;

    virtual void run() = 0;
    virtual const char* getName() const = 0;
    virtual void addReference() = 0;
    virtual void removeReference() = 0;
    virtual PxI32 getReference() const = 0;
    virtual void release() = 0;

    PxTaskManager* getTaskManager() const { return mTm; }

protected:
    PxU16 mEventID = 0xFFFF;
    PxU16 mProfileStat = 0;
    PxTaskManager* mTm = nullptr;
};

// A task that, once run and released, drops one reference of its continuation.
class PxLightCpuTask : public PxBaseTask
{
public:
    ~PxLightCpuTask() override { mTm = nullptr; }

    // One reference, held until removeReference; the continuation gains one until this task is released.
    void setContinuation(PxTaskManager& tm, PxBaseTask* continuation);
    PxBaseTask* getContinuation() const { return mCont; }

    void addReference() override;
    void removeReference() override;
    PxI32 getReference() const override;
    void release() override;

protected:
    friend class PxTaskManager;
    PxBaseTask* mCont = nullptr;
    PxI32 mRefCount = 0;
};

class PxTaskManager
{
public:
    explicit PxTaskManager(PxCpuDispatcher& dispatcher) : m_Dispatcher(&dispatcher) {}
    PxCpuDispatcher* getCpuDispatcher() const { return m_Dispatcher; }

    // The task is handed to the dispatcher when its count reaches zero.
    void addReference(PxLightCpuTask& task);
    void decrReference(PxLightCpuTask& task);

private:
    PxCpuDispatcher* m_Dispatcher;
};
} // namespace physx
