/*
 * Keeps the process's one foundation behind a file-local pointer that creation sets and release
 * clears. The object lives in storage from the caller's allocator, and the kit's allocation
 * helpers go through that same allocator. They dereference the pointer unchecked, so a foundation
 * must exist before any kit allocation and until the last non-null block is freed.
 */
#include "Platform/PhysicsKit/PxFoundation.h"

#include "Platform/PhysicsKit/PxKitMemory.h"
#include "Platform/PhysicsKit/PxKitTestSwitches.h"
#include "Platform/PhysicsKit/PxPhysics.h"

#include <cstdarg>
#include <cstdio>

namespace physx
{
namespace
{
PxFoundation* s_Foundation = nullptr;
} // namespace

PxFoundation::PxFoundation(PxAllocatorCallback& allocator, PxErrorCallback& errorCallback)
    : m_Allocator(&allocator), m_ErrorCallback(&errorCallback), m_ErrorLevel(PxErrorCode::eMASK_ALL)
{
}

void PxFoundation::report(PxErrorCode::Enum code, const char* file, int line, const char* format, ...)
{
    // eMASK_ALL is -1, all bits set, so it passes every non-zero code; eNO_ERROR is 0 and never
    // gets through.
    if ((static_cast<PxU32>(code) & static_cast<PxU32>(m_ErrorLevel)) == 0)
        return;
    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to 1023 characters plus the terminator.
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    m_ErrorCallback->reportError(code, message, file, line);
}

void PxFoundation::release()
{
    if (PxGetPhysics() != nullptr)
    {
        report(PxErrorCode::eINVALID_OPERATION, __FILE__, __LINE__,
               "Foundation destruction failed due to pending module references. Close/release all depending "
               "modules first.");
        return;
    }
    // The allocator is fetched first because m_Allocator must not be read once the destructor has
    // run. Placement new built the object, so destruction and deallocation are separate steps.
    PxAllocatorCallback& allocator = *m_Allocator;
    s_Foundation = nullptr;
    this->~PxFoundation();
    allocator.deallocate(this);
}

PxFoundation* PxCreateFoundation(PxU32 version, PxAllocatorCallback& allocator,
                                 PxErrorCallback& errorCallback)
{
    if (version != PX_PHYSICS_VERSION || s_Foundation != nullptr || PxGetKitTestSwitches().failFoundation)
        return nullptr;
    void* storage = allocator.allocate(sizeof(PxFoundation), "PxFoundation", __FILE__, __LINE__);
    if (storage == nullptr)
        return nullptr;
    s_Foundation = new (storage) PxFoundation(allocator, errorCallback);
    return s_Foundation;
}

PxFoundation* PxGetFoundation()
{
    return s_Foundation;
}

namespace kit
{
void* Allocate(size_t size, const char* typeName, const char* file, int line)
{
    void* block = s_Foundation->getAllocatorCallback().allocate(size, typeName, file, line);
    if (block == nullptr)
        s_Foundation->report(PxErrorCode::eOUT_OF_MEMORY, file, line, "Allocation of %zu bytes failed", size);
    return block;
}

void Deallocate(void* ptr)
{
    if (ptr != nullptr)
        s_Foundation->getAllocatorCallback().deallocate(ptr);
}
} // namespace kit

PxKitTestSwitches& PxGetKitTestSwitches()
{
    static PxKitTestSwitches switches;
    return switches;
}

void PxResetKitTestSwitches()
{
    PxGetKitTestSwitches() = PxKitTestSwitches();
}
} // namespace physx
