#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Serialization/Preload/PreloadManagerOperation.h"
#include "Runtime/Serialization/Scenes/LoadedObjectQueue.h"

#include <cstdint>

class Object;

// The loaded objects that the main thread hands over in time slices while the loading thread still
// reads, and the uploads of the textures handed over, which must finish before the load does.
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

// The loads' view of the texture upload queue above them; start-up fills it. Without it loaded textures
// are handed over like other assets.
struct LoadUploadHooks
{
    // The object's pending upload as (request, generation); false when it has none.
    bool (*getObjectUploadHandle)(Object* object, void** request, uint32_t* generation) = nullptr;
    bool (*isUploadComplete)(const void* request, uint32_t generation) = nullptr;
    // One time-sliced step of the upload queue on the main thread.
    void (*runUploadStep)() = nullptr;
};
void SetLoadUploadHooks(const LoadUploadHooks& hooks);

// The after-read callback of every batch read for a load operation (loading thread).
void OnObjectLoadedOnThread(Object* object, void* queues);
// Main thread: hands over queued objects until the budget is spent, then steps the texture uploads they
// queued. True once every object is handed over and every such upload is done.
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
