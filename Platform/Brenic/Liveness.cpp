#include "Platform/Brenic/Liveness.h"

#include "Platform/Brenic/GcConfig.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/ObjectModel.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/StlLabelAllocator.h"

#include <gc/gc_inline.h>
#include <gc/gc_mark.h>

#include <unordered_set>
#include <vector>

namespace brenic
{
struct LivenessState
{
    ClassRecord* filter;
    int32_t maxCount;
    LivenessReport report;
    void* user;
    void (*worldStarted)();
    std::unordered_set<void*, std::hash<void*>, std::equal_to<void*>, StlLabelAllocator<void*, kMemMono>> visited;
    std::vector<void*, StlLabelAllocator<void*, kMemMono>> pending;
    std::vector<System::Object*, StlLabelAllocator<System::Object*, kMemMono>> batch;
};

namespace
{
void Flush(LivenessState* state)
{
    if (!state->batch.empty())
        state->report(state->batch.data(), static_cast<int32_t>(state->batch.size()), state->user);
    state->batch.clear();
}

// A word is taken for a reference when it points at the start of a block of the collected heap whose
// second word is a class record of this runtime.
System::Object* AsObject(void* word)
{
    if (word == nullptr || GC_base(word) != word)
        return nullptr;
    System::Object* object = static_cast<System::Object*>(word);
    return IsKnownClass(object->GetClass()) ? object : nullptr;
}

void Visit(LivenessState* state, void* word)
{
    if (AsObject(word) != nullptr && state->visited.insert(word).second)
        state->pending.push_back(word);
}

void Drain(LivenessState* state)
{
    while (!state->pending.empty())
    {
        System::Object* object = static_cast<System::Object*>(state->pending.back());
        state->pending.pop_back();
        if (IsSubclassOf(object->GetClass(), state->filter))
        {
            state->batch.push_back(object);
            if (static_cast<int32_t>(state->batch.size()) >= state->maxCount)
                Flush(state);
        }
        size_t size = 0;
        if (GC_get_kind_and_size(object, &size) == GC_I_PTRFREE)
            continue;
        void** words = reinterpret_cast<void**>(object);
        // The header's two words are the dispatch pointer and the class: no references.
        for (size_t i = 2; i < size / sizeof(void*); ++i)
            Visit(state, words[i]);
    }
}

void VisitStatics(ClassRecord* klass, void* user)
{
    LivenessState* state = static_cast<LivenessState*>(user);
    for (int32_t i = 0; i < klass->fieldCount; ++i)
    {
        const FieldRecord& field = klass->fields[i];
        if ((field.flags & kFieldStatic) && field.staticAddress != nullptr && !(field.type->klass->traits & kClassValueType))
            Visit(state, *static_cast<void**>(field.staticAddress));
    }
}
} // namespace

LivenessState* LivenessBegin(ClassRecord* filter, int32_t maxCount, LivenessReport report, void* user,
                             void (*worldStopped)(), void (*worldStarted)())
{
    LivenessState* state = PLIMO_NEW(LivenessState, kMemMono)();
    state->filter = filter;
    state->maxCount = maxCount > 0 ? maxCount : 1;
    state->report = report;
    state->user = user;
    state->worldStarted = worldStarted;
    GC_disable();
    if (worldStopped != nullptr)
        worldStopped();
    return state;
}

void LivenessFromRoot(System::Object* root, LivenessState* state)
{
    Visit(state, root);
    Drain(state);
}

void LivenessFromStatics(LivenessState* state)
{
    ForEachClass(&VisitStatics, state);
    Drain(state);
}

void LivenessEnd(LivenessState* state)
{
    Flush(state);
    if (state->worldStarted != nullptr)
        state->worldStarted();
    GC_enable();
    PLIMO_DELETE(state, kMemMono);
}
} // namespace brenic
