/*
 * Looks up instance IDs chunk by chunk, gathers the objects found into one batch per chunk and
 * commits each batch for deletion.
 */
#include "Runtime/Serialization/Async/BatchDeleteObjects.h"

#include "Runtime/SceneGraph/Destruction/BatchDelete.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <algorithm>

void BatchDeleteObjectsByInstanceID(const int32_t* instanceIDs, int count, BatchDeleteObserver* observer)
{
    for (int first = 0; first < count; first += kMaxObjectsPerBatchDelete)
    {
        // With a limit of 256, 600 IDs make chunks of 256, 256 and 88.
        const int chunk = std::min<int>(count - first, kMaxObjectsPerBatchDelete);
        BatchDelete* batch = CreateBatchDelete(static_cast<uint32_t>(chunk), observer);
        // One lock covers a chunk's lookups and is let go before the commit.
        Object::LockInstanceIDMap();
        for (int i = 0; i < chunk; ++i)
        {
            // An ID that is not in the map leaves no slot behind.
            Object* object = Object::FindInstanceIDInMap(instanceIDs[first + i]);
            if (object != nullptr)
                batch->objects[batch->objectCount++] = object;
        }
        Object::UnlockInstanceIDMap();
        CommitBatchDelete(batch);
    }
}
