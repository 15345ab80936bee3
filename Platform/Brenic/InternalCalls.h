#pragma once

#include <atomic>

// The internal-call table: native functions that managed methods without a managed body call, kept
// under their managed names ("Namespace.Class::Method") in one ordered table.

namespace brenic
{
typedef void (*InternalCallFunction)();

// Inserts the function, or replaces the one registered under that name.
void AddInternalCall(const char* name, InternalCallFunction function);
template <typename F>
void AddInternalCall(const char* name, F* function)
{
    AddInternalCall(name, reinterpret_cast<InternalCallFunction>(function));
}
// The whole call signature first; failing that, the signature cut before its first "(". Null when
// neither is registered.
InternalCallFunction ResolveInternalCall(const char* signature);
// Resolves, or raises MissingMethodException with the full signature.
InternalCallFunction ResolveInternalCallOrRaise(const char* signature);
} // namespace brenic

// The internal call with that signature, as a function pointer of the given type; each call site keeps
// its own slot, filled on first success and left empty after a MissingMethodException. Every signature
// is listed in the "brenic_icalls" section too.
#define PLIMO_ICALL(Signature, ...)                                                                        \
    ([]() -> __VA_ARGS__ {                                                                                 \
        __attribute__((used, section("brenic_icalls"))) static const char* const s_Signature = Signature;   \
        static std::atomic<::brenic::InternalCallFunction> s_Slot{nullptr};                                \
        ::brenic::InternalCallFunction function = s_Slot.load(std::memory_order_acquire);                  \
        if (function == nullptr)                                                                           \
        {                                                                                                  \
            function = ::brenic::ResolveInternalCallOrRaise(s_Signature);                                  \
            s_Slot.store(function, std::memory_order_release);                                             \
        }                                                                                                  \
        return reinterpret_cast<__VA_ARGS__>(function);                                                    \
    }())
