#pragma once

#include "Managed/PlimoEngine/Core/Transform.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"

// Notifications the engine raises into managed code by name. Nothing here assigns the handlers; an
// exception a handler raises reaches the engine's call.

namespace PlimoEngine
{
class RectTransform::ReapplyDrivenProperties : public System::MulticastDelegate
{
    PLIMO_CLASS(ReapplyDrivenProperties, System::MulticastDelegate)
public:
    void Invoke(brenic::Ref<RectTransform> driven) { brenic::InvokeDelegate(this, driven); }
};

class RemoteSettings : public System::Object
{
    PLIMO_CLASS(RemoteSettings, System::Object)
public:
    class UpdatedEventHandler : public System::MulticastDelegate
    {
        PLIMO_CLASS(UpdatedEventHandler, System::MulticastDelegate)
    public:
        void Invoke() { brenic::InvokeDelegate(this); }
    };

    static void CallOnUpdate();

    static brenic::Ref<UpdatedEventHandler> updated;
};
} // namespace PlimoEngine
