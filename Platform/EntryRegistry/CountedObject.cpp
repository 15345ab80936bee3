#include "Platform/EntryRegistry/CountedObject.h"

void ReleaseCountedObject(CountedPlatformObject* object)
{
    if (object == nullptr)
        return;
    // Full barrier: whatever any holder wrote before letting go is seen by the one that destroys.
    if (object->m_RefCount.fetch_sub(1, std::memory_order_seq_cst) - 1 == 0)
        object->Destroy();
}
