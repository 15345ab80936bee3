/*
 * Shows the explored map in a view that can be dragged, next to two buttons that raise events and
 * a sound switch. Start looks up the map, Open centres it on the followed object, and NotifyOpened
 * and NotifyClosed turn the map on and off with the screen. The point in centre is shared by
 * opening and dragging and is clamped to the map before it is stored. Without a map the screen
 * still opens and closes, and its map steps are skipped.
 */
#include "Game/Interface/Screens/MapScreen.h"

#include "Game/Core/EventField.h"
#include "Game/Core/GameBehaviour.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/Screens/ScreenTexts.h"
#include "Game/Interface/Screens/ScreenWiring.h"
#include "Game/Interface/TextLabel.h"
#include "Game/Interface/TextLines.h"
#include "Game/Interface/UiDragPad.h"
#include "Game/Interface/UiPageNavigator.h"
#include "Game/Menu/GameSettings.h"
#include "Game/World/ExploredMap.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void MapScreen::add_FirstPressed(Ref<ScreenHandler> handler)
{
    AddHandler(FirstPressed, handler);
}

void MapScreen::remove_FirstPressed(Ref<ScreenHandler> handler)
{
    RemoveHandler(FirstPressed, handler);
}

void MapScreen::add_SecondPressed(Ref<ScreenHandler> handler)
{
    AddHandler(SecondPressed, handler);
}

void MapScreen::remove_SecondPressed(Ref<ScreenHandler> handler)
{
    RemoveHandler(SecondPressed, handler);
}

void MapScreen::Start()
{
    Ref<MapScreen> self(this);
    WireClick(closeButton, self, "OnClose");
    WireClick(firstButton, self, "OnFirst");
    WireClick(secondButton, self, "OnSecond");
    WireClick(soundButton, self, "OnSound");
    // The drag handler takes two arguments, the pad and the movement, so its delegate is built
    // here from the method found by name and argument count.
    mapView->add_Dragged(brenic::NewDelegate<UiDragPad::DragHandler>(
        Ref<System::Object>(self), brenic::FindMethod(brenic::ClassOf<MapScreen>(), "OnDragged", 2)));
    map = ExploredMap::get_Instance();
    if (!PE::Object::op_Implicit(map))
        PE::Debug::Log(brenic::Strings::FromUtf8(ScreenTexts::kNoMapLine));
    // Gives the label its first text; after that it changes only when the switch is pressed.
    ShowSound();
}

void MapScreen::ShowSound()
{
    soundLabel->set_Text(TextLines::Get(GameSettings::get_SoundOn() ? "SoundOn" : "SoundOff"));
}

// The followed object must not be null when there is a map. Any earlier drag is forgotten, as
// centre starts again from the object's position.
void MapScreen::Open(Ref<GameBehaviour> followedObject)
{
    followed = followedObject;
    if (PE::Object::op_Implicit(map))
        centre = map->ClampToMap(followed->get_Position());
    NotifyOpened();
}

// The view gets its size, textures and centre before the map is enabled and shown, and the base
// class is told last. Called without Open, it shows the map at the centre last stored.
void MapScreen::NotifyOpened()
{
    if (PE::Object::op_Implicit(map))
    {
        const PE::Vector2 size = map->GetMapSize();
        // The width follows the shape of the widget: at 300 by 200 the aspect is 1.5, so a view
        // height of 40 covers a width of 60. A widget without height counts as square, which
        // avoids dividing by zero.
        const float aspect = mapView->height > 0.0f ? mapView->width / mapView->height : 1.0f;
        mapView->SetView(map->followViewHeight * aspect, map->followViewHeight, size.x, size.y);
        mapView->SetSecondTexture(map->GetTexture());
        mapView->SetThirdTexture(map->GetMarkers());
        const PE::Vector2 offset = map->ViewOffset(centre);
        mapView->SetCentre(offset.x, offset.y);
        map->set_enabled(true);
        map->ShowView(true);
    }
    UiScreen::NotifyOpened();
}

void MapScreen::NotifyClosed()
{
    if (PE::Object::op_Implicit(map))
    {
        // Reverses the opening: the view is hidden first, then the map is disabled, so it stays
        // off while the screen is closed.
        map->ShowView(false);
        map->set_enabled(false);
    }
    UiScreen::NotifyClosed();
}

// Needs a followed object from Open, since the movement runs along that object's right and forward
// axes.
void MapScreen::Drag(float dx, float dy)
{
    if (!PE::Object::op_Implicit(map))
        return;
    const PE::Vector2 offset = map->DragToOffset(dx, dy);
    Ref<PE::Transform> along = followed->get_transform();
    // The offset is subtracted, moving the centre against the drag. With right along x, forward
    // along z, a centre of (10, 0, 10) and an offset of (3, 2), the new centre is (7, 0, 8).
    PE::Vector3 moved = PE::Vector3::op_Subtraction(centre, PE::Vector3::op_Multiply(along->get_right(), offset.x));
    moved = PE::Vector3::op_Subtraction(moved, PE::Vector3::op_Multiply(along->get_forward(), offset.y));
    // Storing the clamped point keeps a drag beyond the edge from adding up, so dragging back
    // takes effect at once. The camera and the view are both set from it and stay together.
    centre = map->ClampToMap(moved);
    map->SetCameraPosition(centre);
    const PE::Vector2 at = map->ViewOffset(centre);
    mapView->SetCentre(at.x, at.y);
}

void MapScreen::OnClose(Ref<System::Object>)
{
    NotifyClosed();
}

void MapScreen::OnFirst(Ref<System::Object>)
{
    // Listeners get the screen as its base type, UiScreen.
    RaiseEvent(FirstPressed, Ref<UiScreen>(this));
}

void MapScreen::OnSecond(Ref<System::Object>)
{
    RaiseEvent(SecondPressed, Ref<UiScreen>(this));
}

void MapScreen::OnSound(Ref<System::Object>)
{
    // The setting is changed first, because ShowSound reads it back to choose the label.
    GameSettings::set_SoundOn(!GameSettings::get_SoundOn());
    ShowSound();
}

void MapScreen::OnDragged(Ref<UiDragPad>, PE::Vector2 delta)
{
    Drag(delta.x, delta.y);
}
} // namespace Marrowtide

using Marrowtide::MapScreen;
PLIMO_DESCRIBE(MapScreen, kMarrowtideImage, "", "MapScreen")
{
    d.Field("FirstPressed", &MapScreen::FirstPressed)
        .Field("SecondPressed", &MapScreen::SecondPressed)
        .Field("closeButton", &MapScreen::closeButton, brenic::kFieldPublic)
        .Field("firstButton", &MapScreen::firstButton, brenic::kFieldPublic)
        .Field("secondButton", &MapScreen::secondButton, brenic::kFieldPublic)
        .Field("soundButton", &MapScreen::soundButton, brenic::kFieldPublic)
        .Field("mapView", &MapScreen::mapView, brenic::kFieldPublic)
        .Field("soundLabel", &MapScreen::soundLabel, brenic::kFieldPublic)
        .Field("map", &MapScreen::map)
        .Field("followed", &MapScreen::followed)
        .Field("centre", &MapScreen::centre);
    d.Method("add_FirstPressed", &MapScreen::add_FirstPressed);
    d.Method("remove_FirstPressed", &MapScreen::remove_FirstPressed);
    d.Method("add_SecondPressed", &MapScreen::add_SecondPressed);
    d.Method("remove_SecondPressed", &MapScreen::remove_SecondPressed);
    d.Method("Open", &MapScreen::Open);
    d.Method("Drag", &MapScreen::Drag);
    d.Method("Start", &MapScreen::Start);
    d.Method("OnClose", &MapScreen::OnClose);
    d.Method("OnFirst", &MapScreen::OnFirst);
    d.Method("OnSecond", &MapScreen::OnSecond);
    d.Method("OnSound", &MapScreen::OnSound);
    // Start looks this method up by name with two arguments, so its name and argument count have
    // to stay in step with that call.
    d.Method("OnDragged", &MapScreen::OnDragged);
}
