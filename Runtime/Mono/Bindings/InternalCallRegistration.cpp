#include "Runtime/Mono/Bindings/InternalCallRegistration.h"

#include "Runtime/Mono/Bindings/BindingSupport.h"

namespace PlimoBindings
{
#define PLIMO_BINDING(Class, Method) void Register_##Class##_##Method();
#include "Runtime/Mono/Bindings/CoreInternalCalls.def"
#undef PLIMO_BINDING
} // namespace PlimoBindings

void RegisterCoreInternalCalls()
{
#define PLIMO_BINDING(Class, Method) PlimoBindings::Register_##Class##_##Method();
#include "Runtime/Mono/Bindings/CoreInternalCalls.def"
#undef PLIMO_BINDING
}

const char* const* GetCoreInternalCallKeys(int* count)
{
    static const char* const kKeys[] = {
#define PLIMO_BINDING(Class, Method) PLIMO_BINDING_KEY(Class, Method),
#include "Runtime/Mono/Bindings/CoreInternalCalls.def"
#undef PLIMO_BINDING
    };
    *count = static_cast<int>(sizeof(kKeys) / sizeof(kKeys[0]));
    return kKeys;
}
