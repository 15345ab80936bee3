#pragma once

#include "Platform/Brenic/ClassRecord.h"
#include "Platform/Brenic/Ref.h"

// What a managed class declares inside its body. The rules for managed classes are in README.md.

namespace brenic
{
template <typename T>
class Describer;
template <typename T>
struct Describe;
struct ClassAccess;
} // namespace brenic

// A managed class deriving from Base (a managed class too).
#define PLIMO_CLASS(Class, Base)                                                                         \
public:                                                                                                  \
    typedef Class PlimoSelf;                                                                             \
    typedef Base PlimoBase;                                                                              \
    static ::brenic::ClassRecord s_PlimoClass;                                                          \
    friend class ::brenic::Describer<Class>;                                                             \
    friend struct ::brenic::Describe<Class>;                                                             \
    friend struct ::brenic::ClassAccess;                                                                 \
                                                                                                         \
private:

// An interface: an abstract class of pure virtual methods, implemented by managed classes.
#define PLIMO_INTERFACE(Interface) PLIMO_CLASS(Interface, void)

// A value type: a plain struct, boxed with the 16-byte header in front.
#define PLIMO_VALUE_TYPE(Struct) PLIMO_CLASS(Struct, void)

// Calls a by-name target of the calling class; the target must be a member of the class, and registered
// with d.Method so that the runtime finds it by its name.
#define PLIMO_INVOKE(Name, ...) (static_cast<void>(&PlimoSelf::Name), this->Invoke(#Name, ##__VA_ARGS__))
