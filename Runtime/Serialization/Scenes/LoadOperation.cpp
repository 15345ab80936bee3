/*
 * Carries loaded objects from the loading thread to the main thread. The after-read callback
 * pushes the instance IDs of a few asset classes while reading goes on, and the integration step
 * takes those objects out of the persistent manager within a time budget and notes the uploads
 * they started. An entry leaves its queue only after it has been dealt with, so an interrupted
 * step resumes at the same entry. The callback holds a bare pointer to the queues, so they must
 * outlive the reading.
 */
#include "Runtime/Serialization/Scenes/LoadOperation.h"

#include "Runtime/SceneGraph/Objects/Object.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Preload/ProceduralLoadHooks.h"

#include <chrono>

namespace
{
struct QueuedClasses
{
    const TypeRecord* texture;
    const TypeRecord* animationClip;
    const TypeRecord* audioClip;
    const TypeRecord* mesh;
};

// Classes of later layers, looked up by name; a class the build lacks matches nothing.
const QueuedClasses& GetQueuedClasses()
{
    static const QueuedClasses classes = []
    {
        const TypeRegistry& registry = GetTypeRegistry();
        return QueuedClasses{registry.FindTypeByName("Texture"), registry.FindTypeByName("AnimationClip"),
                             registry.FindTypeByName("AudioClip"), registry.FindTypeByName("Mesh")};
    }();
    return classes;
}

bool IsOf(const Object& object, const TypeRecord* type)
{
    return type != nullptr && object.IsDerivedFrom(type);
}

int64_t ElapsedWholeMs(std::chrono::steady_clock::time_point start)
{
    // The cast truncates: 4.9 ms counts as 4, so with a budget of 5 one more object may still
    // start.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

LoadUploadHooks s_UploadHooks;

// One object handed over, or false when the pending-objects mutex is busy.
bool TakeOne(int32_t instanceID)
{
    PersistentManager& manager = GetPersistentManager();
    // The main thread does not wait for the loading thread here; the ID stays queued and the next
    // slice tries again.
    if (!manager.GetPendingObjectsMutex().TryLock())
        return false;
    manager.TakeFinishedObject(instanceID);
    return true;
}
} // namespace

void SetLoadUploadHooks(const LoadUploadHooks& hooks)
{
    s_UploadHooks = hooks;
}

void OnObjectLoadedOnThread(Object* object, void* userData)
{
    if (object == nullptr)
        return;
    LoadedObjectQueues& queues = *static_cast<LoadedObjectQueues*>(userData);
    const QueuedClasses& classes = GetQueuedClasses();
    if (IsOf(*object, classes.texture) || IsOf(*object, classes.animationClip) ||
        IsOf(*object, classes.audioClip) || IsOf(*object, classes.mesh))
        queues.ids.Push(object->GetInstanceID());
}

bool IntegrateLoadedObjects(LoadedObjectQueues& queues, int budgetMs)
{
    if (queues.uploads.IsEmpty() && queues.ids.IsEmpty())
        return true;
    const auto start = std::chrono::steady_clock::now();
    // The budget is checked before an object, not during it, so one slow object can overrun it. A
    // budget of 0 hands over nothing but still steps the uploads.
    while (ElapsedWholeMs(start) < budgetMs)
    {
        const int32_t* id = queues.ids.Peek();
        if (id == nullptr)
            break;
        if (!TakeOne(*id))
            return false;
        // A texture queues its streamed pixels as it is handed over; the load is not done until they
        // reach the device.
        void* request = nullptr;
        uint32_t generation = 0;
        // Asked only after the hand-over, which is what creates the request. The generation is
        // stored signed and cast back when checked, which keeps all 32 bits: 3000000000 is held as
        // -1294967296 and returns unchanged.
        if (s_UploadHooks.getObjectUploadHandle != nullptr &&
            s_UploadHooks.getObjectUploadHandle(Object::IDToPointer(*id), &request, &generation) &&
            request != nullptr)
            queues.uploads.Push({request, static_cast<int32_t>(generation), *id});
        queues.ids.Pop();
    }
    if (!queues.uploads.IsEmpty() && s_UploadHooks.runUploadStep != nullptr)
        s_UploadHooks.runUploadStep();
    // Uploads are checked in queue order and the first unfinished one ends the slice.
    while (const LoadedObjectQueues::UploadWait* wait = queues.uploads.Peek())
    {
        if (s_UploadHooks.isUploadComplete != nullptr &&
            !s_UploadHooks.isUploadComplete(wait->command, static_cast<uint32_t>(wait->fence)))
            return false;
        queues.uploads.Pop();
    }
    // The budget may have run out with IDs left. An empty queue does not mean that reading has
    // ended; callers need the operation's state for that.
    return queues.ids.IsEmpty();
}

LoadOperation::LoadOperation(MemLabelIdentifier label)
    : PreloadManagerOperation(label), m_PreloadIDs(label),
      m_Queues(PLIMO_NEW(LoadedObjectQueues, kMemSerialization)()), m_BatchProgress(0.0f)
{
    // Resolves the class lookups before the loading thread's callback needs them.
    GetQueuedClasses();
}

LoadOperation::~LoadOperation()
{
    FreeQueues();
}

void LoadOperation::FreeQueues()
{
    if (m_Queues != nullptr)
    {
        PLIMO_DELETE(m_Queues, kMemSerialization);
        // Integration frees the queues and the destructor calls this again, so the pointer must be
        // null by then.
        m_Queues = nullptr;
    }
}

bool LoadOperation::IntegrateTimeSliced(int budgetMs)
{
    const bool drained = m_Queues == nullptr || IntegrateLoadedObjects(*m_Queues, budgetMs);
    // Procedural materials loaded here generate their textures first.
    return drained && !IsProceduralWorkPending();
}

void LoadOperation::IntegrateMainThread()
{
    FreeQueues();
}
