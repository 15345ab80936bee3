#pragma once

#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// Mouse messages to the objects under the pointer: once a frame the engine has every camera hit-test the
// pointer (GUI elements, then 3-D, then 2-D physics, one slot each) and the objects entered, hovered,
// pressed, dragged, released and left hear of it.

namespace PlimoEngine
{
class SendMouseEvents : public System::Object
{
    PLIMO_CLASS(SendMouseEvents, System::Object)
public:
    // A game object and the camera that found it; empty when either is null or destroyed.
    struct HitInfo
    {
        PLIMO_VALUE_TYPE(HitInfo)
    public:
        static bool op_Implicit(HitInfo exists);
        static bool Compare(HitInfo lhs, HitInfo rhs);
        void SendMessage(brenic::Ref<System::String> name);

        brenic::Ref<GameObject> target;
        brenic::Ref<Camera> camera;
    };

    static void Cctor();
    // Called by the engine when the GUI used the mouse: the next dispatch hit-tests nothing.
    static void SetMouseMoved();
    // Called by the engine once a frame.
    static void DoSendMouseEvents(int32_t skipRTCameras);
    static void SendEvents(int32_t i, HitInfo hit);

    static bool s_MouseUsed;
    static brenic::Ref<brenic::Array<HitInfo>> m_LastHit;
    static brenic::Ref<brenic::Array<HitInfo>> m_MouseDownHit;
    static brenic::Ref<brenic::Array<HitInfo>> m_CurrentHit;
    static brenic::Ref<brenic::Array<brenic::Ref<Camera>>> m_Cameras;
    // The message names, made once.
    static brenic::Ref<brenic::Array<brenic::Ref<System::String>>> s_MessageNames;
};
} // namespace PlimoEngine
