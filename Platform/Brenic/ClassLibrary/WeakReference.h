#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// System.WeakReference over a weak collector handle: its target reads null once collected.

namespace System
{
class WeakReference : public Object
{
    PLIMO_CLASS(WeakReference, Object)
public:
    void CtorTarget(brenic::Ref<Object> target);
    bool get_IsAlive();
    brenic::Ref<Object> get_Target();
    void Finalize() override;

    uint32_t m_Handle;
};
} // namespace System
