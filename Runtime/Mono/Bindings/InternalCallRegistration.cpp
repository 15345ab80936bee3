/*
 * Expands the one list in CoreInternalCalls.def three times under different macro definitions: as
 * declarations, as calls and as key strings. Since the same list drives all three, the keys come
 * out in the order of the calls. An entry added to the list needs its Register_ function defined
 * in PlimoBindings, or the program does not link.
 */
#include "Runtime/Mono/Bindings/InternalCallRegistration.h"

#include "Runtime/Mono/Bindings/BindingSupport.h"

namespace PlimoBindings
{
// An entry PLIMO_BINDING(Mesh, Clear) becomes "void Register_Mesh_Clear();". The macros are
// undefined after each pass because the next one gives them other bodies.
#define PLIMO_BINDING(Class, Method) void Register_##Class##_##Method();
#define PLIMO_BINDING_IN(Namespace, Class, Method) void Register_##Namespace##_##Class##_##Method();
#define PLIMO_BINDING_CTOR_IN(Namespace, Class) void Register_##Namespace##_##Class##_ctor();
#define PLIMO_BINDING_IN2(Outer, Inner, Class, Method) void Register_##Outer##_##Inner##_##Class##_##Method();
#include "Runtime/Mono/Bindings/CoreInternalCalls.def"
#undef PLIMO_BINDING
#undef PLIMO_BINDING_IN
#undef PLIMO_BINDING_CTOR_IN
#undef PLIMO_BINDING_IN2
} // namespace PlimoBindings

void RegisterCoreInternalCalls()
{
// Qualified, since this function stands outside the namespace that holds the declarations.
#define PLIMO_BINDING(Class, Method) PlimoBindings::Register_##Class##_##Method();
#define PLIMO_BINDING_IN(Namespace, Class, Method) PlimoBindings::Register_##Namespace##_##Class##_##Method();
#define PLIMO_BINDING_CTOR_IN(Namespace, Class) PlimoBindings::Register_##Namespace##_##Class##_ctor();
#define PLIMO_BINDING_IN2(Outer, Inner, Class, Method)                                                       \
    PlimoBindings::Register_##Outer##_##Inner##_##Class##_##Method();
#include "Runtime/Mono/Bindings/CoreInternalCalls.def"
#undef PLIMO_BINDING
#undef PLIMO_BINDING_IN
#undef PLIMO_BINDING_CTOR_IN
#undef PLIMO_BINDING_IN2
}

const char* const* GetCoreInternalCallKeys(int* count)
{
    // Static, so the returned pointer outlives the call. The array has no end marker; callers must
    // go by the count.
    static const char* const kKeys[] = {
#define PLIMO_BINDING(Class, Method) PLIMO_BINDING_KEY(Class, Method),
#define PLIMO_BINDING_IN(Namespace, Class, Method) PLIMO_BINDING_KEY_IN(Namespace, Class, Method),
#define PLIMO_BINDING_CTOR_IN(Namespace, Class) PLIMO_BINDING_CTOR_KEY_IN(Namespace, Class),
#define PLIMO_BINDING_IN2(Outer, Inner, Class, Method) PLIMO_BINDING_KEY_IN2(Outer, Inner, Class, Method),
#include "Runtime/Mono/Bindings/CoreInternalCalls.def"
#undef PLIMO_BINDING
#undef PLIMO_BINDING_IN
#undef PLIMO_BINDING_CTOR_IN
#undef PLIMO_BINDING_IN2
    };
    *count = static_cast<int>(sizeof(kKeys) / sizeof(kKeys[0]));
    return kKeys;
}
