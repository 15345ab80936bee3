#include "Runtime/SceneGraph/Animation/AnimationBinding.h"

namespace
{
CustomBindingRegistrar s_Registrar = nullptr;
}

void SetCustomBindingRegistrar(CustomBindingRegistrar registrar)
{
    s_Registrar = registrar;
}

CustomBindingRegistrar GetCustomBindingRegistrar()
{
    return s_Registrar;
}
