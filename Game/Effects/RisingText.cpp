/*
 * Runs the life of a pooled text popup. Spawn only fetches and activates an instance; SetText or
 * Show must follow to fill it and start its time through Restart. Update then fades, scales and
 * moves it until the time is up, and hands it back through Despawn.
 */
#include "Game/Effects/RisingText.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/BitmapText.h"
#include "Game/Interface/TextLabel.h"
#include "Game/World/ObjectPool.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Platform/Brenic/Describe.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
void RisingText::Ctor()
{
    normalColor = PE::Color::get_white();
    highlightColor = PE::Color::get_yellow();
}

Ref<RisingText> RisingText::Spawn(Ref<RisingText> prefab, PE::Vector3 position)
{
    Ref<PE::GameObject> spawned =
        ObjectPool::Spawn(prefab->get_gameObject(), position, PE::Quaternion::get_identity());
    spawned->SetActive(true);
    return spawned->GetComponent<RisingText>();
}

Ref<RisingText> RisingText::Spawn(PE::Vector3 position)
{
    // This object serves as the prefab, and the result is another instance from the pool.
    return Spawn(Ref<RisingText>(this), position);
}

void RisingText::Despawn()
{
    Ref<PE::GameObject> owner = get_gameObject();
    owner->SetActive(false);
    ObjectPool::Despawn(owner);
}

void RisingText::SetText(Ref<System::String> text, bool highlight)
{
    label->set_Text(text);
    label->set_Color(highlight ? highlightColor : normalColor);
    // Comes after the colour, so that the alpha curve's first value is laid over it.
    Restart();
}

void RisingText::Show(Ref<System::String> text, PE::Color color, float size)
{
    // Set ahead of the text, because the layout made on the text change has to find the new glyph
    // size.
    textMesh->glyphSize = size;
    label->set_Text(text);
    label->set_Color(color);
    Restart();
}

void RisingText::Restart()
{
    // A popup that ran out comes back from the pool with no time left, and Update ignores it until
    // this line gives it a new life.
    remaining = duration;
    ShowAt(0.0f);
}

void RisingText::ShowAt(float t)
{
    label->set_Alpha(alphaCurve->Evaluate(t));
    const float scale = scaleCurve->Evaluate(t);
    label->SetLocalScale(scale, scale, scale);
}

void RisingText::Update()
{
    if (remaining <= 0.0f)
        return;
    // Read once, so that the countdown and the drift use the same step.
    const float step = PE::Time::get_deltaTime();
    remaining -= step;
    // With a duration of 1.5 and 0.3 left the curves are read at 0.8. The last step may go a
    // little past 1.
    ShowAt(1.0f - remaining / duration);
    // The velocity is in units per second: 2 upwards over a step of 0.05 moves the popup by 0.1.
    set_Position(PE::Vector3::op_Addition(get_Position(), PE::Vector3::op_Multiply(velocity, step)));
    // Done last, since after this the object belongs to the pool and must not be changed here.
    if (remaining <= 0.0f)
        Despawn();
}

void RisingText::OnDestroy()
{
    alphaCurve = nullptr;
    scaleCurve = nullptr;
}
} // namespace Marrowtide

using Marrowtide::RisingText;
PLIMO_DESCRIBE(RisingText, kMarrowtideImage, "", "RisingText")
{
    d.Field("label", &RisingText::label, brenic::kFieldPublic)
        .Field("textMesh", &RisingText::textMesh, brenic::kFieldPublic)
        .Field("alphaCurve", &RisingText::alphaCurve, brenic::kFieldPublic)
        .Field("scaleCurve", &RisingText::scaleCurve, brenic::kFieldPublic)
        .Field("velocity", &RisingText::velocity, brenic::kFieldPublic)
        .Field("duration", &RisingText::duration, brenic::kFieldPublic)
        .Field("normalColor", &RisingText::normalColor, brenic::kFieldPublic)
        .Field("highlightColor", &RisingText::highlightColor, brenic::kFieldPublic)
        .Field("remaining", &RisingText::remaining);
    // The cast tells the member Spawn from the static one of the same name.
    d.Method("Spawn", static_cast<Ref<RisingText> (RisingText::*)(PlimoEngine::Vector3)>(&RisingText::Spawn));
    d.Method("Despawn", &RisingText::Despawn);
    d.Method("SetText", &RisingText::SetText);
    d.Method("Show", &RisingText::Show);
}
