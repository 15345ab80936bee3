#pragma once

#include "Game/Interface/UiScreen.h"
#include "Managed/PlimoEngine/Math/Vectors.h"

// The explored map around a followed object: dragging the view moves its centre along the object's own
// right and forward, kept on the map. The sound button switches the stored sound setting.

namespace Marrowtide
{
class ExploredMap;
class GameBehaviour;
class TextLabel;
class UiButton;
class UiDragPad;

class MapScreen : public UiScreen
{
    PLIMO_CLASS(MapScreen, UiScreen)
public:
    void add_FirstPressed(brenic::Ref<ScreenHandler> handler);
    void remove_FirstPressed(brenic::Ref<ScreenHandler> handler);
    void add_SecondPressed(brenic::Ref<ScreenHandler> handler);
    void remove_SecondPressed(brenic::Ref<ScreenHandler> handler);

    void Open(brenic::Ref<GameBehaviour> followedObject);
    void NotifyOpened() override;
    void NotifyClosed() override;
    void Drag(float dx, float dy);

    brenic::Ref<ScreenHandler> FirstPressed;
    brenic::Ref<ScreenHandler> SecondPressed;
    brenic::Ref<UiButton> closeButton;
    brenic::Ref<UiButton> firstButton;
    brenic::Ref<UiButton> secondButton;
    brenic::Ref<UiButton> soundButton;
    brenic::Ref<UiDragPad> mapView;
    brenic::Ref<TextLabel> soundLabel;
    brenic::Ref<ExploredMap> map;
    brenic::Ref<GameBehaviour> followed;
    PlimoEngine::Vector3 centre;

private:
    void Start();
    void ShowSound();
    void OnClose(brenic::Ref<System::Object> button);
    void OnFirst(brenic::Ref<System::Object> button);
    void OnSecond(brenic::Ref<System::Object> button);
    void OnSound(brenic::Ref<System::Object> button);
    void OnDragged(brenic::Ref<UiDragPad> pad, PlimoEngine::Vector2 delta);

    friend struct brenic::Describe<MapScreen>;
};
} // namespace Marrowtide
