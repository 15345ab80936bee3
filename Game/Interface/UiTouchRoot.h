#pragma once

#include "Game/Interface/UiTouchDispatch.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Rendering/Camera.h"

#include <cstdint>

// The top of touch dispatch: reads the engine's touches (the mouse as two fingers where there are none)
// every frame, gives each the HUD camera's ray and dispatches it with per-finger capture.

namespace Marrowtide
{
class UiTouchRoot : public PlimoEngine::MonoBehaviour, public IUiTouchContainer
{
    PLIMO_CLASS(UiTouchRoot, PlimoEngine::MonoBehaviour)
public:
    static const char* const kCameraName;
    static const char* const kMouseAxisX;
    static const char* const kMouseAxisY;
    static constexpr float kOrthographicSize = 320.0f;
    static constexpr int32_t kHudLayersMask = (1 << 30) | static_cast<int32_t>(1u << 31);

    void Ctor();
    static void Cctor() {}

    static brenic::Ref<UiTouchRoot> get_Instance();
    // A HUD camera and root under the main camera, which stops rendering the HUD layers.
    static brenic::Ref<UiTouchRoot> Create();

    int32_t GetMaxTouches() { return multiTouch ? kUiMaxFingers : 1; }
    void Dispatch(UiTouch touch);
    void Register(brenic::Ref<IUiTouchReceiver> receiver) override;
    void Unregister(brenic::Ref<IUiTouchReceiver> receiver) override;

    brenic::Ref<PlimoEngine::Camera> hudCamera;
    bool multiTouch;

private:
    void Update();
    void DispatchMouseButton(int32_t button);

    brenic::Ref<UiReceiverList> receivers;
    brenic::Ref<UiCaptureSlots> captures;

    static brenic::Ref<UiTouchRoot> instance;

    friend struct brenic::Describe<UiTouchRoot>;
};
} // namespace Marrowtide
