/*
 * Implements the stack arithmetic, copying, saving and disposal shared by the items. The spawning
 * methods go through the virtual Copy, so a subclass that overrides it decides what is created.
 * Split takes pieces out into a spawned stack, and Merge joins two stacks and discards the one
 * used up. The count is clamped only by set_Count; several methods store it directly and must keep
 * it in range themselves. Kind is judged by the game object's name, which is also the first part
 * of the saved text.
 */
#include "Game/Items/Item.h"

#include "Game/Characters/Character.h"
#include "Game/Core/MarrowtideImage.h"
#include "Game/Core/WrappingInt.h"
#include "Game/Core/TypedOperations.h"
#include "Game/Flow/GameFlow.h"
#include "Managed/PlimoEngine/Core/GameObject.h"
#include "Managed/PlimoEngine/Math/Mathf.h"
#include "Platform/Brenic/ClassLibrary/Formatting.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"

#include <string>

using brenic::Ref;
namespace PE = PlimoEngine;

namespace Marrowtide
{
namespace
{
Ref<System::String> DecimalText(int32_t value)
{
    return brenic::Strings::FromUtf8(std::to_string(value).c_str());
}

// Accepts the space and the control characters from tab to carriage return.
bool IsWhite(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// A decimal integer with an optional sign, white space allowed around it.
int32_t ParseDecimal(Ref<System::String> text)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(text->GetChars());
    int32_t at = 0;
    // The end is exclusive; both loops keep at <= end, so text made only of white space leaves an
    // empty range.
    int32_t end = text->GetLength();
    while (at < end && IsWhite(units[at]))
        ++at;
    while (end > at && IsWhite(units[end - 1]))
        --end;
    const bool negative = at < end && units[at] == u'-';
    if (at < end && (units[at] == u'-' || units[at] == u'+'))
        ++at;
    // Catches empty text, white space alone and a sign without digits. A space between sign and
    // digits fails in the digit loop instead.
    if (at == end)
        brenic::RaiseNew(brenic::ClassOf<System::FormatException>(), "Input string was not in a correct format.");
    int64_t value = 0;
    for (; at < end; ++at)
    {
        if (units[at] < u'0' || units[at] > u'9')
            brenic::RaiseNew(brenic::ClassOf<System::FormatException>(),
                             "Input string was not in a correct format.");
        value = value * 10 + (units[at] - u'0');
        // Lets the magnitude reach 2147483648, one above INT32_MAX, because -2147483648 is valid.
        // Stopping here also keeps the 64-bit value from overflowing on a long run of digits.
        if (value > int64_t{INT32_MAX} + 1)
            brenic::RaiseOverflowException();
    }
    value = negative ? -value : value;
    // With the sign applied, 2147483648 is refused while -2147483648 passes.
    if (value > INT32_MAX)
        brenic::RaiseOverflowException();
    return static_cast<int32_t>(value);
}
} // namespace

void Item::Ctor()
{
    count = 1;
}

// The count matters only for a stackable item; any other weighs one unit whatever its count says.
float Item::get_Weight()
{
    return stackable ? unitWeight * static_cast<float>(count) : unitWeight;
}

int32_t Item::get_Value()
{
    return stackable ? WrappingMultiply(unitValue, count) : unitValue;
}

Ref<System::String> Item::get_CountText()
{
    return stackable ? DecimalText(count) : brenic::Strings::Empty();
}

// ParseName and ParseCount read this text back: "Rope:3" gives the name "Rope" and the count 3.
// Both split at every colon, so the name must not contain one.
Ref<System::String> Item::get_SaveText()
{
    Ref<brenic::Array<Ref<System::Object>>> args = brenic::NewArrayOf<Ref<System::Object>>(2);
    (*args)[0] = Ref<System::Object>(get_gameObject()->get_name());
    (*args)[1] = Ref<System::Object>::FromObject(brenic::BoxValue(brenic::ClassOf<int32_t>(), &count));
    return brenic::FormatComposite(brenic::Strings::FromUtf8("{0}:{1}"), args);
}

Ref<System::String> Item::ParseName(Ref<System::String> text)
{
    Ref<brenic::Array<Ref<System::String>>> parts = brenic::Strings::Split(text, u':');
    return parts->GetLength() > 0 ? (*parts)[0] : nullptr;
}

int32_t Item::ParseCount(Ref<System::String> text)
{
    Ref<brenic::Array<Ref<System::String>>> parts = brenic::Strings::Split(text, u':');
    // Text without a colon gives 0, while a colon with nothing after it reaches ParseDecimal as
    // empty text and raises.
    return parts->GetLength() < 2 ? 0 : ParseDecimal((*parts)[1]);
}

Ref<Item> Item::CreateCopy(Ref<Item> prefab, PE::Vector3 position, PE::Quaternion rotation)
{
    return CopyAt(prefab, position, rotation);
}

Ref<Item> Item::Copy(PE::Vector3 position, PE::Quaternion rotation)
{
    return CreateCopy(Ref<Item>(this), position, rotation);
}

Ref<Item> Item::Spawn()
{
    return Copy(PE::Vector3{0.0f, 0.0f, 0.0f}, PE::Quaternion::get_identity());
}

// Goes through set_Count, so the new stack is limited to the copy's maxCount, unlike in SpawnAt.
Ref<Item> Item::Spawn(int32_t count_, PE::Vector3 position, PE::Quaternion rotation)
{
    Ref<Item> copy = Copy(position, rotation);
    copy->set_Count(count_);
    return copy;
}

// The copy starts at the parent's position and rotation before it is attached.
Ref<Item> Item::SpawnAt(Ref<PE::Transform> parent, int32_t count_)
{
    Ref<Item> copy = Copy(parent->get_position(), parent->get_rotation());
    copy->set_Parent(parent);
    copy->count = count_;
    return copy;
}

void Item::set_Count(int32_t value)
{
    count = PE::Mathf::Clamp(value, 0, maxCount);
}

// Stores the value without clamping and ignores the call for an item that does not stack.
void Item::SetCountIfStackable(int32_t value)
{
    if (stackable)
        count = value;
}

// Does not compare kinds; the caller must have done so. The other stack comes back unchanged when
// either item cannot stack or either is already full.
Ref<Item> Item::Merge(Ref<Item> other)
{
    if (!stackable || !other->stackable || other->count == other->maxCount || count == maxCount)
        return other;
    // Summed wide: a wrapped sum would fit and lose both stacks.
    const int64_t sum = int64_t{other->count} + count;
    if (maxCount >= sum)
    {
        set_Count(static_cast<int32_t>(sum));
        // The pieces are in this stack by now, so the other object can go; null tells the caller
        // not to use it again.
        other->Discard();
        return nullptr;
    }
    // The remainder needs the count from before set_Count overwrites it. With a limit of 10, a
    // stack of 7 offered 5 fills to 10 and leaves 5 + 7 - 10 = 2.
    const int32_t old = count;
    set_Count(maxCount);
    other->count = static_cast<int32_t>(int64_t{other->count} + old - maxCount);
    return other;
}

// Taking 4 from a stack of 10 leaves 6 here and returns a new stack of 4. The result may be this
// very item, so a caller must not assume two objects. The new stack is attached to the parent but
// not entered in an inventory's list.
Ref<Item> Item::Split(int32_t n)
{
    if (!stackable || n >= count)
        return Ref<Item>(this);
    count = WrappingSubtract(count, n);
    return SpawnAt(get_Parent(), n);
}

bool Item::HasName(Ref<System::String> text)
{
    return brenic::Strings::Equals(get_gameObject()->get_name(), text);
}

// Compares object names, not titles or the kind field, so renaming a game object changes which
// stacks it merges with.
bool Item::IsSameKind(Ref<Item> other)
{
    return HasName(other->get_gameObject()->get_name());
}

void Item::Discard()
{
    if (!important)
    {
        // Destroys the whole game object, not just this component.
        PE::Object::Destroy(Ref<PE::Object>(get_gameObject()));
        return;
    }
    // The flow is looked up on first need and kept, then looked up again if the kept one no longer
    // exists.
    if (!Exists(gameFlow))
        gameFlow = GameFlow::get_Instance();
    // A scene without a flow has no container to hand it to: it stays where it was put down.
    if (Exists(gameFlow))
        gameFlow->DropIntoRandomContainer(Ref<Item>(this));
}
} // namespace Marrowtide

using Marrowtide::Item;
// The private gameFlow field is registered without the public flag; the friend declaration in the
// class lets this code name it.
PLIMO_DESCRIBE(Item, kMarrowtideImage, "", "Item")
{
    d.Field("kind", &Item::kind, brenic::kFieldPublic)
        .Field("shortName", &Item::shortName, brenic::kFieldPublic)
        .Field("title", &Item::title, brenic::kFieldPublic)
        .Field("icon", &Item::icon, brenic::kFieldPublic)
        .Field("stackable", &Item::stackable, brenic::kFieldPublic)
        .Field("count", &Item::count, brenic::kFieldPublic)
        .Field("maxCount", &Item::maxCount, brenic::kFieldPublic)
        .Field("description", &Item::description, brenic::kFieldPublic)
        .Field("unitValue", &Item::unitValue, brenic::kFieldPublic)
        .Field("unitWeight", &Item::unitWeight, brenic::kFieldPublic)
        .Field("important", &Item::important, brenic::kFieldPublic)
        .Field("gameFlow", &Item::gameFlow)
        .Field("actionCost", &Item::actionCost, brenic::kFieldPublic)
        .Field("useSound", &Item::useSound, brenic::kFieldPublic)
        .Field("dataObject", &Item::dataObject, brenic::kFieldPublic)
        .Field("animationSet", &Item::animationSet, brenic::kFieldPublic)
        .Field("modelIndex", &Item::modelIndex, brenic::kFieldPublic);
    d.Method("get_Weight", &Item::get_Weight);
    d.Method("get_Value", &Item::get_Value);
    d.Method("get_Quantity", &Item::get_Quantity);
    d.Method("get_CountText", &Item::get_CountText);
    d.Method("get_SaveText", &Item::get_SaveText);
    d.Method("ParseName", &Item::ParseName);
    d.Method("ParseCount", &Item::ParseCount);
    d.Method("CreateCopy", &Item::CreateCopy);
    d.Method("set_Count", &Item::set_Count);
    d.Method("SetCountIfStackable", &Item::SetCountIfStackable);
    d.Method("Merge", &Item::Merge);
    d.Method("Split", &Item::Split);
    d.Method("HasName", &Item::HasName);
    d.Method("IsSameKind", &Item::IsSameKind);
    d.Method("Discard", &Item::Discard);
    d.Method("CanStack", &Item::CanStack);
    d.Method("OnOwnerChanged", &Item::OnOwnerChanged);
    d.Method("OnRemoved", &Item::OnRemoved);
    d.Method("Use", &Item::Use);
    d.Method("SetEquipped", &Item::SetEquipped);
}
