#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

// The add and remove accessors of the game's events: the combined handler is published with a
// compare-exchange, retried until the stored delegate was the one combined.

namespace Marrowtide
{
namespace Detail
{
template <typename D, typename Combine>
void Publish(brenic::Ref<D>& field, Combine combine)
{
    // A Ref is the object's address and nothing else.
    System::Object** slot = reinterpret_cast<System::Object**>(&field);
    System::Object* seen = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    for (;;)
    {
        System::Object* combined = combine(brenic::Ref<System::Delegate>::FromObject(seen)).GetObject();
        if (__atomic_compare_exchange_n(slot, &seen, combined, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            return;
    }
}
} // namespace Detail

template <typename D>
void AddHandler(brenic::Ref<D>& field, brenic::Ref<D> value)
{
    Detail::Publish(field, [&](brenic::Ref<System::Delegate> seen)
                    { return System::Delegate::Combine(seen, value); });
}

template <typename D>
void RemoveHandler(brenic::Ref<D>& field, brenic::Ref<D> value)
{
    Detail::Publish(field, [&](brenic::Ref<System::Delegate> seen)
                    { return System::Delegate::Remove(seen, value); });
}

// Raises the event only when it has handlers.
template <typename D, typename... A>
void RaiseEvent(brenic::Ref<D> handlers, A... arguments)
{
    if (handlers)
        handlers->Invoke(arguments...);
}
} // namespace Marrowtide
