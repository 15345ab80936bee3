/*
 * Raises two engine notifications, each by invoking the delegate in a static field. An empty field
 * means that nobody listens, and the call then does nothing.
 */
#include "Managed/PlimoEngine/Core/EngineNotifications.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

using PlimoEngine::RectTransform;
using PlimoEngine::RemoteSettings;

brenic::Ref<RectTransform::ReapplyDrivenProperties> RectTransform::reapplyDrivenProperties;
brenic::Ref<RemoteSettings::UpdatedEventHandler> RemoteSettings::updated;

void RectTransform::SendReapplyDrivenProperties(brenic::Ref<RectTransform> driven)
{
    // The delegate is copied to a local first, so the test and the call use the same one even if
    // the field changes in between.
    if (brenic::Ref<ReapplyDrivenProperties> handler = reapplyDrivenProperties)
        handler->Invoke(driven);
}

void RemoteSettings::CallOnUpdate()
{
    if (brenic::Ref<UpdatedEventHandler> handler = updated)
        handler->Invoke();
}

PLIMO_DESCRIBE(RectTransform::ReapplyDrivenProperties, kPlimoEngineImage, "PlimoEngine",
               "ReapplyDrivenProperties")
{
    // The class is nested, and the registered name does not say so; the declaring class has to be
    // set separately.
    d.SetDeclaringClass(brenic::ClassOf<RectTransform>());
    d.Method("Invoke", &RectTransform::ReapplyDrivenProperties::Invoke);
}

PLIMO_DESCRIBE(RemoteSettings, kPlimoEngineImage, "PlimoEngine", "RemoteSettings")
{
    d.Method("CallOnUpdate", &RemoteSettings::CallOnUpdate);
    d.StaticField("updated", &RemoteSettings::updated, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(RemoteSettings::UpdatedEventHandler, kPlimoEngineImage, "PlimoEngine", "UpdatedEventHandler")
{
    d.SetDeclaringClass(brenic::ClassOf<RemoteSettings>());
    d.Method("Invoke", &RemoteSettings::UpdatedEventHandler::Invoke);
}
