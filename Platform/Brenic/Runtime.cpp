/*
 * Makes managed objects on the collected heap and brings the collector up for them. Plain
 * instances, boxes, strings and arrays share one path: AllocateZeroed supplies cleared memory,
 * then FinishObject sets the dispatch pointer and the class and registers a finaliser where the
 * class has one. The caller writes the length or payload last, over zeroes. Initialize has to run
 * first, because it sets up the collector and registers the linked classes.
 */
#include "Platform/Brenic/Runtime.h"

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Finalizers.h"
#include "Platform/Brenic/GcConfig.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/ManagedStringConversion.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Threads.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace brenic
{
namespace
{
// The collector collects once the heap grew by its size over this divisor since the last collection.
constexpr int kFreeSpaceDivisor = 1;
bool s_Initialized = false;
std::atomic<int> s_StressInterval{0};
std::atomic<uint32_t> s_AllocationCount{0};

// The count advances only while stress is on, and fetch_add yields the value before the increment:
// with an interval of 3 and a fresh count, allocations 1, 4 and 7 collect.
void CollectIfStressed()
{
    const int interval = s_StressInterval.load(std::memory_order_relaxed);
    if (interval > 0 && s_AllocationCount.fetch_add(1, std::memory_order_relaxed) % interval == 0)
        GC_gcollect();
}

// Zero-filled memory for one object of the class; pointer-free objects are not scanned by the
// collector and come uncleared, so they are cleared here.
void* AllocateZeroed(size_t size, bool pointerFree)
{
    CollectIfStressed();
    void* memory;
    if (pointerFree)
    {
        memory = GC_MALLOC_ATOMIC(size);
        if (memory != nullptr)
            std::memset(memory, 0, size);
    }
    else
        memory = GC_MALLOC(size);
    // Both branches end here; the null check around memset lets a failed pointer-free allocation
    // reach this raise.
    if (memory == nullptr)
        RaiseNew(ClassOf<System::OutOfMemoryException>(), nullptr);
    return memory;
}

System::Object* FinishObject(void* memory, ClassRecord* klass, void (*construct)(void*))
{
    if (construct != nullptr)
        construct(memory);
    else
        ::new (memory) System::Object;
    System::Object* object = static_cast<System::Object*>(memory);
    // Written after construction: the object's lifetime starts there, so a value stored in the
    // memory earlier need not survive.
    object->m_Class = klass;
    if (klass->hasFinalizer)
        RegisterForFinalization(object);
    return object;
}
} // namespace

bool Initialize()
{
    if (s_Initialized)
        return true;
    if (const char* stress = std::getenv("PLIMO_GC_STRESS"))
        s_StressInterval.store(std::atoi(stress) > 0 ? std::atoi(stress) : 0, std::memory_order_relaxed);
    // Finalisers then wait until they are asked for instead of running inside whichever allocation
    // triggered a collection.
    GC_set_finalize_on_demand(1);
    GC_INIT();
    GC_set_free_space_divisor(kFreeSpaceDivisor);
    // Valid only after GC_INIT; it lets threads the collector did not create register themselves
    // later.
    GC_allow_register_threads();
    InitializeMainThread();
    RegisterLinkedClasses();
    s_Initialized = true;
    return true;
}

bool IsInitialized()
{
    return s_Initialized;
}

// Does nothing before Initialize has finished.
void Collect()
{
    if (s_Initialized)
        GC_gcollect();
}

int GetGCStressInterval()
{
    return s_StressInterval.load(std::memory_order_relaxed);
}

// Zero or less turns stress off. The count is not reset, so the next collection depends on the
// allocations counted so far.
void SetGCStressInterval(int interval)
{
    s_StressInterval.store(interval > 0 ? interval : 0, std::memory_order_relaxed);
}

const ImageRecord* GetCorlibImage()
{
    return &kCorlibImage;
}

System::Object* AllocateObject(ClassRecord* klass)
{
    EnsureRegistered(klass);
    // Value types may lack a construct function, as FinishObject then lays down a plain
    // System::Object; any other class without one cannot be instantiated.
    if (klass->construct == nullptr && !(klass->traits & kClassValueType))
        RaiseNew(ClassOf<System::MissingMethodException>(), klass->name);
    void* memory = AllocateZeroed(static_cast<size_t>(klass->instanceSize), klass->traits & kClassPointerFree);
    return FinishObject(memory, klass, klass->construct);
}


System::Object* NewObject(ClassRecord* klass)
{
    EnsureRegistered(klass);
    // Comes before the allocation, so a class initialisation that raises leaves no half-made
    // object behind.
    EnsureClassInitialized(klass);
    return AllocateObject(klass);
}

// An object whose lookup finds no parameterless .ctor is left as allocated, without an error.
void CallCtorOf(System::Object* object)
{
    if (const MethodRecord* ctor = FindMethod(object->GetClass(), ".ctor", 0))
        RunInvoker(ctor, object, nullptr);
}

System::Object* BoxValue(ClassRecord* klass, const void* value)
{
    // For a reference class, value points at a reference, which is returned as it is: no box is
    // made.
    EnsureRegistered(klass);
    if (!(klass->traits & kClassValueType))
        return value == nullptr ? nullptr : *static_cast<System::Object* const*>(value);
    EnsureClassInitialized(klass);
    const int32_t payload = GetValueSize(klass);
    void* memory = AllocateZeroed(static_cast<size_t>(kBoxPayloadOffset + (payload > 0 ? payload : 0)),
                                  klass->traits & kClassPointerFree);
    System::Object* box = FinishObject(memory, klass, nullptr);
    if (payload > 0)
        std::memcpy(reinterpret_cast<unsigned char*>(box) + kBoxPayloadOffset, value, static_cast<size_t>(payload));
    return box;
}

System::String* AllocateString(int32_t unitCount)
{
    if (unitCount < 0)
        RaiseOverflowException();
    // Widened before the addition, so the largest length cannot overflow. The extra unit is the
    // terminator, already zero: 5 units take 20 + 6 * 2 = 32 bytes.
    const size_t size = kStringCharsOffset + (static_cast<size_t>(unitCount) + 1) * sizeof(uint16_t);
    void* memory = AllocateZeroed(size, true);
    System::String* string = static_cast<System::String*>(
        FinishObject(memory, ClassOf<System::String>(), ClassOf<System::String>()->construct));
    string->m_StringLength = unitCount;
    return string;
}

System::String* NewStringUTF16(const uint16_t* units, int32_t unitCount)
{
    System::String* string = AllocateString(unitCount);
    if (unitCount > 0)
        std::memcpy(string->GetChars(), units, static_cast<size_t>(unitCount) * sizeof(uint16_t));
    return string;
}

System::String* NewString(const char* utf8, size_t byteCount)
{
    // One UTF-16 unit per byte at most (a surrogate pair comes from four): convert straight into the
    // string, then trim its length.
    const size_t size = kStringCharsOffset + (byteCount + 1) * sizeof(uint16_t);
    void* memory = AllocateZeroed(size, true);
    System::String* string = static_cast<System::String*>(
        FinishObject(memory, ClassOf<System::String>(), ClassOf<System::String>()->construct));
    size_t units = 0;
    // Text that fails to convert becomes an empty string; the terminator below is written
    // explicitly because a failed conversion may have left units behind.
    if (byteCount > 0 && !UTF8ToManagedUTF16(utf8, byteCount, string->GetChars(), &units))
        units = 0;
    string->m_StringLength = static_cast<int32_t>(units);
    string->GetChars()[units] = 0;
    return string;
}

// Null gives an empty string, not a null reference.
System::String* NewString(const char* utf8)
{
    return NewString(utf8, utf8 == nullptr ? 0 : std::strlen(utf8));
}

System::Array* NewArray(ClassRecord* elementClass, int32_t length)
{
    if (length < 0)
        RaiseOverflowException();
    ClassRecord* arrayClass = GetArrayClass(elementClass, 1);
    // Three 4-byte elements take 32 + 3 * 4 = 44 bytes.
    const size_t size = kArrayElementsOffset + static_cast<size_t>(length) * static_cast<size_t>(arrayClass->elementSize);
    void* memory = AllocateZeroed(size, arrayClass->traits & kClassPointerFree);
    System::Array* array = static_cast<System::Array*>(FinishObject(memory, arrayClass, arrayClass->construct));
    array->m_MaxLength = static_cast<uintptr_t>(length);
    return array;
}
} // namespace brenic
