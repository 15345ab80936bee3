/*
 * Registers the two mouse-event entry points under their managed names; both have empty bodies, so
 * calling them changes nothing.
 */
#include "Managed/PlimoEngine/GUI/SendMouseEvents.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::SendMouseEvents, kPlimoEngineImage, "PlimoEngine", "SendMouseEvents")
{
    d.Method("SetMouseMoved", &PlimoEngine::SendMouseEvents::SetMouseMoved);
    d.Method("DoSendMouseEvents", &PlimoEngine::SendMouseEvents::DoSendMouseEvents);
}
