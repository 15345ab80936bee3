/*
 * Forwards GUI hit tests to the engine, passing the address of the local copy of the screen point
 * and wrapping the returned object as a GUIElement reference. GUIElement is described without
 * members, so the runtime knows it by name only.
 */
#include "Managed/PlimoEngine/Rendering/GUILayer.h"

#include "Managed/PlimoEngine/Core/NativeLayout.h"
#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Runtime/Core/Math/Vector3.h"

brenic::Ref<PlimoEngine::GUIElement> PlimoEngine::GUILayer::HitTest(Vector3 screenPosition)
{
    return brenic::Ref<GUIElement>::FromObject(PLIMO_ICALL(
        "PlimoEngine.GUILayer::INTERNAL_CALL_HitTest(PlimoEngine.GUILayer,PlimoEngine.Vector3&)",
        System::Object * (*)(System::Object*, Vector3f*))(this, AsNative<Vector3f>(screenPosition)));
}

PLIMO_DESCRIBE(PlimoEngine::GUIElement, kPlimoEngineImage, "PlimoEngine", "GUIElement")
{
}

PLIMO_DESCRIBE(PlimoEngine::GUILayer, kPlimoEngineImage, "PlimoEngine", "GUILayer")
{
    d.Method("HitTest", &PlimoEngine::GUILayer::HitTest);
}
