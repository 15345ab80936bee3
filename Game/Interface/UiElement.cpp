/*
 * Routes an element's placement through a cached transform, its visibility through the layer of
 * its game object and its touch order through its local z. An element that also implements the
 * touch receiver interface joins the container on its parent object when enabled and leaves it
 * when disabled. The container is looked up afresh from the current parent at each call and is not
 * remembered, so a change of parent has to go through SetParent to keep the two in step.
 */
#include "Game/Interface/UiElement.h"

#include "Game/Core/MarrowtideImage.h"
#include "Game/Interface/UiTouch.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
const char* const UiElement::kDiagnosticLine = "HUD element diagnostic";

namespace
{
// The parent's container, or null when there is none; a component found for the container type that is
// no container raises the invalid cast.
Ref<IUiTouchContainer> ParentContainer(Ref<UiElement> element)
{
    Ref<PE::Transform> parent = element->GetParent();
    if (!PE::Object::op_Implicit(parent))
        return nullptr;
    // A damaged bundle can hold a parent transform that lost its game object: no container there.
    Ref<PE::GameObject> owner = parent->get_gameObject();
    if (!PE::Object::op_Implicit(owner))
        return nullptr;
    // Only the direct parent is searched, not the objects above it, so an element nested one level
    // deeper finds no container.
    Ref<PE::Component> found = owner->GetComponent(brenic::TypeObjectOf<IUiTouchContainer>());
    if (!PE::Object::op_Implicit(found))
        return nullptr;
    return brenic::CastClass<IUiTouchContainer>(found);
}
} // namespace

// Fetches the transform on first use, and again whenever the cached one tests false.
Ref<PE::Transform> UiElement::get_CachedTransform()
{
    if (!PE::Object::op_Implicit(cachedTransform))
        cachedTransform = get_transform();
    return cachedTransform;
}

void UiElement::SetParent(Ref<PE::Transform> parent)
{
    // Has to come before set_parent: the old container is found through the current parent, and
    // after the move the receiver would stay registered there.
    UnregisterFromParent();
    get_CachedTransform()->set_parent(parent);
    RegisterWithParent();
}

void UiElement::SetLocalPosition(float x, float y, float z)
{
    get_CachedTransform()->set_localPosition(PE::Vector3::New(x, y, z));
}

void UiElement::SetPosition(float x, float y, float z)
{
    get_CachedTransform()->set_position(PE::Vector3::New(x, y, z));
}

void UiElement::SetLocalScale(float x, float y, float z)
{
    get_CachedTransform()->set_localScale(PE::Vector3::New(x, y, z));
}

// Only the layer changes and the object is not deactivated; UiFadeGroup relies on this, as its
// Update has to go on fading after the group is hidden.
void UiElement::SetShown(bool shown)
{
    get_gameObject()->set_layer(shown ? kShownLayer : kHiddenLayer);
}

// Any layer but the hidden one counts as shown, even one that SetShown never assigns.
bool UiElement::IsShown()
{
    return get_gameObject()->get_layer() != kHiddenLayer;
}

int32_t UiElement::GetOrder()
{
    // A z of 0.25 gives order 25. Rounding, not truncating, keeps a small float error in z from
    // turning 25 into 24.
    return PE::Mathf::RoundToInt(GetLocalPosition().z * 100.0f);
}

// The inverse of GetOrder: order 7 is stored as z 0.07, so changing the order also moves the
// element in depth, while x and y stay.
void UiElement::SetOrder(int32_t order)
{
    const PE::Vector3 at = GetLocalPosition();
    SetLocalPosition(at.x, at.y, static_cast<float>(order) / 100.0f);
}

// Does nothing for an element that takes no touches or whose parent holds no container.
void UiElement::RegisterWithParent()
{
    Ref<IUiTouchReceiver> receiver = brenic::As<IUiTouchReceiver>(Ref<UiElement>(this));
    if (!receiver)
        return;
    if (Ref<IUiTouchContainer> container = ParentContainer(this))
        container->Register(receiver);
}

void UiElement::UnregisterFromParent()
{
    Ref<IUiTouchReceiver> receiver = brenic::As<IUiTouchReceiver>(Ref<UiElement>(this));
    if (!receiver)
        return;
    if (Ref<IUiTouchContainer> container = ParentContainer(this))
        container->Unregister(receiver);
}

// Destroys the whole game object, so its other components go with this one.
void UiElement::DestroySelf()
{
    Ref<PE::GameObject> owner = get_gameObject();
    if (PE::Object::op_Implicit(owner))
        PE::Object::Destroy(owner);
}

void UiElement::SnapToWholeUnits()
{
    const PE::Vector3 at = GetLocalPosition();
    // z is passed through unrounded because it carries the order: rounding 0.25 to 0 would lose
    // order 25.
    SetLocalPosition(static_cast<float>(PE::Mathf::RoundToInt(at.x)),
                     static_cast<float>(PE::Mathf::RoundToInt(at.y)), at.z);
}

void UiElement::LogDiagnostic()
{
    PE::Debug::Log(brenic::Strings::FromUtf8(kDiagnosticLine));
}
} // namespace Marrowtide

using Marrowtide::UiElement;
PLIMO_DESCRIBE(UiElement, kMarrowtideImage, "", "UiElement")
{
    d.Field("cachedTransform", &UiElement::cachedTransform);
    d.Method("SetShown", &UiElement::SetShown);
    d.Method("IsShown", &UiElement::IsShown);
    d.Method("GetOrder", &UiElement::GetOrder);
    d.Method("SetOrder", &UiElement::SetOrder);
    d.Method("Show", &UiElement::Show);
    d.Method("Hide", &UiElement::Hide);
    d.Method("DestroySelf", &UiElement::DestroySelf);
    d.Method("RegisterWithParent", &UiElement::RegisterWithParent);
    d.Method("UnregisterFromParent", &UiElement::UnregisterFromParent);
}
