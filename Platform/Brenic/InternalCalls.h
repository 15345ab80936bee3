#pragma once

#include <atomic>
#include <utility>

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

// What a call site's slot holds until its first call: resolves the site's signature, keeps the function
// in the slot and makes the call. A MissingMethodException leaves the slot as it was, so the next call
// tries again. Call sites then call through the slot without testing it.
template <typename Site, typename Function>
struct LateBoundInternalCall;
template <typename Site, typename Result, typename... Arguments>
struct LateBoundInternalCall<Site, Result (*)(Arguments...)>
{
    using Function = Result (*)(Arguments...);
    [[gnu::noinline, gnu::cold]] static Result ResolveAndCall(Arguments... arguments)
    {
        const Function function =
            reinterpret_cast<Function>(ResolveInternalCallOrRaise(Site::SignatureText()));
        Site::Slot().store(function, std::memory_order_release);
        return function(std::forward<Arguments>(arguments)...);
    }
};
} // namespace brenic

// The internal call with that signature, as a function pointer of the given type; each call site keeps
// its own slot, constant-initialised to the resolving stand-in above and filled on first success. Every
// signature is listed in the "brenic_icalls" section too.
#define PLIMO_ICALL(Signature, ...)                                                                          \
    (                                                                                                        \
        []() -> __VA_ARGS__                                                                                  \
        {                                                                                                    \
            struct Site                                                                                      \
            {                                                                                                \
                static const char* SignatureText() { PLIMO_ICALL_LISTED_SIGNATURE(Signature); }              \
                static std::atomic<__VA_ARGS__>& Slot()                                                      \
                {                                                                                            \
                    static std::atomic<__VA_ARGS__> s_Slot{                                                  \
                        &::brenic::LateBoundInternalCall<Site, __VA_ARGS__>::ResolveAndCall};                \
                    return s_Slot;                                                                           \
                }                                                                                            \
            };                                                                                               \
            return Site::Slot().load(std::memory_order_acquire);                                             \
        }())

// A call site with a name, for calls made from inline code in headers (a signature listed from an
// inline function would put one section in and out of COMDAT groups): the header declares the site,
// one source file defines it, and PLIMO_ICALL_AT(Name) is the function to call.
#define PLIMO_DECLARE_ICALL_SITE(Name, ...)                                                                  \
    struct Name                                                                                              \
    {                                                                                                        \
        static const char* SignatureText();                                                                  \
        static std::atomic<__VA_ARGS__> s_Slot;                                                              \
        static std::atomic<__VA_ARGS__>& Slot() { return s_Slot; }                                           \
    }
#define PLIMO_DEFINE_ICALL_SITE(Name, Signature, ...)                                                        \
    const char* Name::SignatureText()                                                                        \
    {                                                                                                        \
        PLIMO_ICALL_LISTED_SIGNATURE(Signature);                                                             \
    }                                                                                                        \
    std::atomic<__VA_ARGS__> Name::s_Slot                                                                    \
    {                                                                                                        \
        &::brenic::LateBoundInternalCall<Name, __VA_ARGS__>::ResolveAndCall                                  \
    }
#define PLIMO_ICALL_AT(Name) (Name::Slot().load(std::memory_order_acquire))

#define PLIMO_ICALL_LISTED_SIGNATURE(Signature)                                                              \
    __attribute__((used, section("brenic_icalls"))) static const char* const s_Signature = Signature;        \
    return s_Signature
