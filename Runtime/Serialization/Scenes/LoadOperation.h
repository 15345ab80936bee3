#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Serialization/Preload/PreloadManagerOperation.h"
#include "Runtime/Serialization/Scenes/LoadedObjectQueue.h"

#include <cstdint>

class Object;

// The loaded objects that the main thread hands over in time slices while the loading thread still
// reads: textures whose upload must finish first, and the assets that need no class-ordered step.
struct LoadedObjectQueues
{
    struct UploadWait
    {
        void* command;
        int32_t fence;
        int32_t instanceID;
    };

    LoadedObjectQueues() : ids(4096), uploads(32768) {}

    LoadedObjectQueue<int32_t> ids;
    LoadedObjectQueue<UploadWait> uploads;
};

// The after-read callback of every batch read for a load operation (loading thread).
void OnObjectLoadedOnThread(Object* object, void* queues);
// Main thread: hands over queued objects until the budget is spent. True when both queues are empty.
bool IntegrateLoadedObjects(LoadedObjectQueues& queues, int budgetMs);

// Base of the scene load: loads a list of objects and integrates them in time slices.
class LoadOperation : public PreloadManagerOperation
{
public:
    explicit LoadOperation(MemLabelIdentifier label);
    ~LoadOperation() override;

    bool IsDone() const override { return GetState() == kDone; }
    float GetProgress() const override { return PreloadManagerOperation::GetProgress(); }
    bool IntegrateTimeSliced(int budgetMs) override;
    void IntegrateMainThread() override;

protected:
    void FreeQueues();

    dynamic_array<int32_t> m_PreloadIDs;
    LoadedObjectQueues* m_Queues;
    // Where the persistent manager writes the progress of a batch.
    float m_BatchProgress;
};
