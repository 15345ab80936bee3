#include "Managed/PlimoEngine/Core/Application.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

PLIMO_DESCRIBE(PlimoEngine::Application, kPlimoEngineImage, "PlimoEngine", "Application")
{
    d.Method("CallLogCallback", &PlimoEngine::Application::CallLogCallback);
    d.Method("CallLowMemory", &PlimoEngine::Application::CallLowMemory);
    d.Method("InvokeOnBeforeRender", &PlimoEngine::Application::InvokeOnBeforeRender);
}
