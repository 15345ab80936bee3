#pragma once

#include <cstdint>

class BatchDeleteObserver;

// Deletes the objects registered under the IDs, in batches of at most 256 handed to the
// "BatchDeleteObjects" thread. Only what the instance-ID map holds is deleted: nothing is loaded, and
// persistent objects stay loadable from their files (they are unloaded, not destroyed).
// observer, when given, sees every batch.
void BatchDeleteObjectsByInstanceID(const int32_t* instanceIDs, int count,
                                    BatchDeleteObserver* observer = nullptr);
