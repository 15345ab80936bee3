/*
 * Tracks an object through a weak handle that is made in CtorTarget, looked up anew on each query
 * and released by Finalize.
 */
#include "Platform/Brenic/ClassLibrary/WeakReference.h"

#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Handles.h"

void System::WeakReference::CtorTarget(brenic::Ref<Object> target)
{
    m_Handle = brenic::NewWeakHandle(target.GetObject());
}

bool System::WeakReference::get_IsAlive()
{
    return brenic::GetHandleTarget(m_Handle) != nullptr;
}

// Callers should take the target once and test it for null: a collection may come between
// get_IsAlive and this call.
brenic::Ref<System::Object> System::WeakReference::get_Target()
{
    return brenic::Ref<Object>::FromObject(brenic::GetHandleTarget(m_Handle));
}

void System::WeakReference::Finalize()
{
    if (m_Handle != brenic::kNoHandle)
        brenic::FreeHandle(m_Handle);
    // Clearing the handle keeps a second run from freeing it twice.
    m_Handle = brenic::kNoHandle;
    Object::Finalize();
}

PLIMO_DESCRIBE(System::WeakReference, brenic::kCorlibImage, "System", "WeakReference")
{
    d.Field("m_Handle", &System::WeakReference::m_Handle);
    d.Method(".ctor", &System::WeakReference::CtorTarget);
    d.Method("get_IsAlive", &System::WeakReference::get_IsAlive);
    d.Method("get_Target", &System::WeakReference::get_Target);
}
