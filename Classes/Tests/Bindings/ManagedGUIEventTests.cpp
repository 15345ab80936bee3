/*
 * Exercises the managed GUI layer where it meets the engine. An event is a handle over a native
 * InputEvent reached through m_Native, so the tests write that record directly and read it back
 * through properties, equality, hash and text. What an event reports also depends on the state of
 * its display, hence the statics reset and the mouseInsideClip setting that open several cases.
 * The master event and GUI-target cases also go through the scripting entry points the engine
 * calls. The Panel classes serve that last lookup by their attributes alone; their methods do
 * nothing.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Classes/Tests/Bindings/ManagedGUITestSupport.h"
#include "Managed/PlimoEngine/GUI/Event.h"
#include "Managed/PlimoEngine/GUI/GUITargetAttribute.h"
#include "Managed/PlimoEngine/Rendering/Display.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Mono/ScriptingManager/ModuleScriptingClasses.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// GUI events over the records the module makes, the master event the engine makes current for each
// display, the display list the engine rebuilds, and the GUI-target lookup the engine asks for.

using brenic::Ref;
namespace PE = PlimoEngine;

namespace GUIEventTests
{
// An event class of its own: equality tells it from Event by its exact class.
class DerivedEvent : public PE::Event
{
    PLIMO_CLASS(DerivedEvent, PE::Event)
};

// An attribute that is a GUI-target attribute without being exactly one.
class WideTargetAttribute : public PE::GUITargetAttribute
{
    PLIMO_CLASS(WideTargetAttribute, PE::GUITargetAttribute)
};

// Unrelated to GUI targets, so the mask lookup has to pass over it.
class MarkerAttribute : public System::Attribute
{
    PLIMO_CLASS(MarkerAttribute, System::Attribute)
};

class Panel : public System::Object
{
    PLIMO_CLASS(Panel, System::Object)
public:
    void DrawPanel() {}
    void DrawBase() {}
    void Untagged() {}
    void DrawMixed() {}
    void DrawDefault() {}
    static void DrawStatic() {}

    // Gives the lookup a name that exists on the type but is no method; the expected mask is -1.
    int32_t count;
};

// Its DrawPanel hides the base method, as neither is virtual, and is described without an
// attribute. The lookup still has to give 6, the mask on Panel's own DrawPanel.
class ChildPanel : public Panel
{
    PLIMO_CLASS(ChildPanel, Panel)
public:
    void DrawPanel() {}
};

// The attribute initialiser receives nothing but the attribute, so the mask travels as a template
// argument: MaskOf<6> is a plain function that sets displayMask to 6.
template <int32_t Mask>
void MaskOf(PE::GUITargetAttribute* attribute)
{
    attribute->displayMask = Mask;
}
} // namespace GUIEventTests

using namespace GUIEventTests;

PLIMO_DESCRIBE(DerivedEvent, kBindingTestImage, "BindingTests", "DerivedEvent")
{
}

PLIMO_DESCRIBE(WideTargetAttribute, kBindingTestImage, "BindingTests", "WideTargetAttribute")
{
}

PLIMO_DESCRIBE(MarkerAttribute, kBindingTestImage, "BindingTests", "MarkerAttribute")
{
}

PLIMO_DESCRIBE(Panel, kBindingTestImage, "BindingTests", "Panel")
{
    d.Field("count", &Panel::count, brenic::kFieldPublic);
    d.Method("DrawPanel", &Panel::DrawPanel, brenic::kMethodPrivate).Attr<PE::GUITargetAttribute>(&MaskOf<6>);
    d.Method("DrawBase", &Panel::DrawBase).Attr<PE::GUITargetAttribute>(&MaskOf<1>);
    d.Method("Untagged", &Panel::Untagged).Attr<MarkerAttribute>();
    // The order matters: the derived attribute with mask 8 comes before the exact one with mask
    // 16. The expected 16 shows that a subclass is skipped, not taken as the first match.
    d.Method("DrawMixed", &Panel::DrawMixed)
        .Attr<MarkerAttribute>()
        .Attr<WideTargetAttribute>([](WideTargetAttribute* wide) { wide->displayMask = 8; })
        .Attr<PE::GUITargetAttribute>(&MaskOf<16>);
    // No initialiser, so the mask keeps the value the attribute is constructed with, expected to
    // be -1.
    d.Method("DrawDefault", &Panel::DrawDefault).Attr<PE::GUITargetAttribute>();
    // The mask 2 must not be found, because the lookup considers instance methods; the expected
    // answer is -1.
    d.Method("DrawStatic", &Panel::DrawStatic).Attr<PE::GUITargetAttribute>(&MaskOf<2>);
}

PLIMO_DESCRIBE(ChildPanel, kBindingTestImage, "BindingTests", "ChildPanel")
{
    d.Method("DrawPanel", &ChildPanel::DrawPanel, brenic::kMethodPrivate);
}

namespace
{
// The reference is valid until the event is finalised, which frees the record and clears m_Native.
// There is no null check, so do not pass an event without a record.
InputEvent& EventRecordOf(Ref<PE::Event> event)
{
    return *static_cast<InputEvent*>(event->m_Native);
}


// A managed event over a record of the given content, on display 0 with every type passed through.
Ref<PE::Event> MakeEvent(int32_t type, int32_t modifiers = 0, int32_t keyCode = 0, Vector2f mouse = Vector2f(0, 0),
                         uint16_t character = 0, const char* command = nullptr)
{
    Ref<PE::Event> event = PE::Event::New(0);
    InputEvent& record = EventRecordOf(event);
    record.type = type;
    record.modifiers = static_cast<uint32_t>(modifiers);
    // The cast drops everything above the low 16 bits, so 0x1ffff would be stored as 0xffff.
    record.keyCode = static_cast<uint16_t>(keyCode);
    record.mousePosition = mouse;
    record.character = character;
    record.SetCommandName(command);
    return event;
}
} // namespace

TEST(ManagedGUIEvents, PropertiesReadTheModulesRecord)
{
    ManagedGUIStaticsReset reset;
    // Lets mouse events on display 0 keep their type; with this cleared and the display disabled,
    // get_type gives kEventIgnore further down.
    GetGUIState(0).clip.mouseInsideClip = 1;
    Ref<PE::Event> event = MakeEvent(0, 5, 0, Vector2f(12.5f, 40.0f), 0, nullptr);
    EXPECT_EQ(event->get_type(), 0);
    EXPECT_EQ(event->get_mousePosition().x, 12.5f);
    EXPECT_EQ(event->get_mousePosition().y, 40.0f);
    EXPECT_EQ(event->get_modifiers(), 5);
    EXPECT_EQ(Utf8(event->get_commandName().Get()), "");
    EXPECT_TRUE(event->get_isMouse());
    EXPECT_FALSE(event->get_isKey());

    // The record keeps 16 bits of the key code.
    Ref<PE::Event> key = MakeEvent(4, 0, 0x1ffff & 0xffff, Vector2f(0, 0), u'\u263a', "Copy");
    // Reads back as 65535 and not -1: the 16-bit field is unsigned and widens without a sign.
    EXPECT_EQ(key->get_keyCode(), 0xffff);
    EXPECT_EQ(key->get_character(), u'\u263a');
    EXPECT_EQ(Utf8(key->get_commandName().Get()), "Copy");
    EXPECT_TRUE(key->get_isKey());

    // The type as the event's display presents it: a disabled display filters mouse events.
    GetGUIState(0).clip.mouseInsideClip = 0;
    GetGUIState(0).enabled = 0;
    // The record still holds type 0. The filter is applied on reading, so the same event changes
    // its answer with the state of its display.
    EXPECT_EQ(event->get_type(), PE::kEventIgnore);
    GetGUIState(0).enabled = 1;

    // A handle without a record.
    Ref<PE::Event> empty = Ref<PE::Event>::FromObject(brenic::NewObject(brenic::ClassOf<PE::Event>()));
    // The lambdas capture nothing and so convert to plain function pointers that fit one vector.
    // Their results are dropped, since what counts is that getters and the setter alike raise the
    // same exception.
    for (auto read : std::vector<void (*)(Ref<PE::Event>)>{
             [](Ref<PE::Event> e) { e->get_type(); }, [](Ref<PE::Event> e) { e->get_modifiers(); },
             [](Ref<PE::Event> e) { e->get_mousePosition(); }, [](Ref<PE::Event> e) { e->get_keyCode(); },
             [](Ref<PE::Event> e) { e->get_commandName(); }, [](Ref<PE::Event> e) { e->set_displayIndex(1); }})
    {
        const Raised raised = RaisedBy([&] { read(empty); });
        EXPECT_EQ(raised.type, "System.NullReferenceException");
        EXPECT_EQ(raised.message, "GetRef");
    }
    // Finalising twice frees the record once; the finaliser of an empty handle does nothing.
    event->Finalize();
    // The cleared pointer is what makes a second finalisation harmless, including a later one by
    // the runtime.
    EXPECT_EQ(event->m_Native, nullptr);
    event->Finalize();
    empty->Finalize();
}

TEST(ManagedGUIEvents, TheMasterEventIsMadeOnceAndReusedForEveryDisplay)
{
    ManagedGUIStaticsReset reset;
    // The engine finds the entry point by name.
    ScriptingMethodPtr entry = GetIMGUIScriptingClasses().internalMakeMasterEventCurrent;
    ASSERT_NE(entry, nullptr);
    // Calls the entry point as the engine does. A managed exception comes back through the out
    // parameter, so it is checked on each call.
    auto makeCurrent = [&](int32_t display)
    {
        ManagedCall call(entry);
        call.AddInt(display);
        ScriptingObjectPtr exception = nullptr;
        call.Invoke(&exception);
        EXPECT_EQ(exception, nullptr);
    };

    makeCurrent(0);
    Ref<PE::Event> first = PE::Event::get_current();
    ASSERT_TRUE(first);
    // Kept as a raw pointer, so that the later checks can tell a reused record from a new one in
    // the same managed event.
    void* record = first->m_Native;
    EXPECT_EQ(GetGUIState(0).event, record);
    EXPECT_EQ(EventRecordOf(first).displayIndex, 0);

    makeCurrent(1);
    Ref<PE::Event> second = PE::Event::get_current();
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->m_Native, record);
    // There is one record for both displays: its index moves from 0 to 1, it is not copied.
    EXPECT_EQ(EventRecordOf(second).displayIndex, 1);
    EXPECT_EQ(GetGUIState(1).event, record);
    // The display state borrows the record. It belongs to the managed event, whose finaliser frees
    // it, so a display that owned it too would free it twice.
    EXPECT_FALSE(GetGUIState(1).ownsEvent);

    // Between passes the current event stays; collections keep it.
    brenic::Collect();
    // Were the master event unreachable after the collection, its finaliser would run here, free
    // the record and clear m_Native, and the checks below would fail.
    brenic::DrainFinalizers();
    EXPECT_EQ(PE::Event::get_current(), first);
    EXPECT_EQ(PE::Event::get_current()->m_Native, record);
}

TEST(ManagedGUIEvents, EqualityAndHashCodes)
{
    ManagedGUIStaticsReset reset;
    GetGUIState(0).clip.mouseInsideClip = 1;
    struct Side
    {
        int32_t type;
        int32_t modifiers;
        int32_t keyCode;
        Vector2f mouse;
    };
    const struct
    {
        const char* what;
        Side a;
        Side b;
        bool equal;
        // Separate from equal because neither follows from the other: the bit 32 row is equal with
        // different hashes, while key up and down are unequal with the same hash.
        bool sameHash;
    } cases[] = {
        {"same key", {4, 0, 97, {}}, {4, 0, 97, {}}, true, true},
        {"key up and down", {4, 0, 97, {}}, {5, 0, 97, {}}, false, true},
        {"other key", {4, 0, 97, {}}, {4, 0, 98, {}}, false, false},
        {"bit 32 only", {4, 32, 97, {}}, {4, 0, 97, {}}, true, false},
        {"bit 32 and shift", {4, 33, 97, {}}, {4, 0, 97, {}}, false, false},
        {"same mouse", {0, 2, 0, {3, 4}}, {0, 2, 0, {3, 4}}, true, true},
        {"mouse within the vector tolerance", {1, 0, 0, {3, 4}}, {1, 0, 0, {3, 4.000001f}}, true, false},
        {"mouse apart", {16, 0, 0, {3, 4}}, {16, 0, 0, {3, 5}}, false, false},
        {"mouse keys ignored", {2, 0, 1, {3, 4}}, {2, 0, 2, {3, 4}}, true, true},
        {"two repaints", {7, 0, 0, {}}, {7, 0, 0, {}}, false, true},
        {"two commands", {13, 0, 0, {}}, {13, 0, 0, {}}, false, true},
    };
    for (const auto& c : cases)
    {
        Ref<PE::Event> a = MakeEvent(c.a.type, c.a.modifiers, c.a.keyCode, c.a.mouse);
        Ref<PE::Event> b = MakeEvent(c.b.type, c.b.modifiers, c.b.keyCode, c.b.mouse);
        EXPECT_EQ(a->Equals(b), c.equal) << c.what;
        // Asked both ways round, since the comparison has to be symmetric.
        EXPECT_EQ(b->Equals(a), c.equal) << c.what;
        // Holds for the repaint and command rows too, though two separate events of those types
        // are never equal in the table: the same object equals itself whatever its type.
        EXPECT_TRUE(a->Equals(a)) << c.what;
        EXPECT_EQ(a->GetHashCode() == b->GetHashCode(), c.sameHash) << c.what;
    }

    // The hash: (h * 37) | modifiers, h the key code's low 16 bits, the mouse position's hash, or 1.
    EXPECT_EQ(MakeEvent(4, 2, 97)->GetHashCode(), (97 * 37) | 2);
    // A repaint is neither key nor mouse, so h is 1. As 37 already has bit 0 set, modifier 1
    // leaves the hash at 37.
    EXPECT_EQ(MakeEvent(7, 1)->GetHashCode(), 37 | 1);
    const PE::Vector2 point{3.0f, 4.0f};
    // Multiplied as unsigned so that a large position hash wraps around; signed overflow would be
    // undefined behaviour.
    EXPECT_EQ(MakeEvent(0, 0, 0, Vector2f(3, 4))->GetHashCode(),
              static_cast<int32_t>(static_cast<uint32_t>(point.GetHashCode()) * 37u));
    // The bit-32 pair differs in that bit alone.
    EXPECT_EQ(MakeEvent(4, 32, 97)->GetHashCode() ^ MakeEvent(4, 0, 97)->GetHashCode(), 32);

    // Foreign objects, null and an event of another class are never equal; nothing raises.
    Ref<PE::Event> key = MakeEvent(4, 0, 97);
    // Given the same type and key code as the plain event, so that the class is what makes the two
    // unequal, in both directions.
    Ref<DerivedEvent> derived = brenic::New<DerivedEvent>();
    EventRecordOf(derived).type = 4;
    EventRecordOf(derived).keyCode = 97;
    EXPECT_FALSE(key->Equals(nullptr));
    EXPECT_FALSE(key->Equals(brenic::Strings::FromUtf8("KeyDown")));
    EXPECT_FALSE(key->Equals(derived));
    EXPECT_FALSE(derived->Equals(key));
}

TEST(ManagedGUIEvents, TextForms)
{
    ManagedGUIStaticsReset reset;
    GetGUIState(0).clip.mouseInsideClip = 1;
    // Values without a name fall back to their number: key code 999 and type 99 print as digits. A
    // character prints as its code, 65, or as \0 when there is none, and modifiers 3 becomes the
    // two names Shift and Control.
    const struct
    {
        Ref<PE::Event> event;
        const char* text;
    } cases[] = {
        {MakeEvent(4, 0, 97), "Event:KeyDown   Character:\\0   Modifiers:None   KeyCode:A"},
        {MakeEvent(5, 3, 282, Vector2f(0, 0), 65), "Event:KeyUp   Character:65   Modifiers:Shift, Control   KeyCode:F1"},
        {MakeEvent(4, 0, 999), "Event:KeyDown   Character:\\0   Modifiers:None   KeyCode:999"},
        {MakeEvent(0, 4, 0, Vector2f(1.5f, 2)), "Event:MouseDown   Position:(1.5, 2) Modifiers:Alt"},
        {MakeEvent(14, 0, 0, Vector2f(0, 0), 0, "Paste"), "Event:ExecuteCommand  \"Paste\""},
        {MakeEvent(7), "Repaint"},
        {MakeEvent(99, 0x80), "99"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(c.event->ToString().Get()), c.text);
    EXPECT_EQ(Utf8(PE::EventModifiersName(0x80).Get()), "128");
}

TEST(ManagedDisplays, TheListIsRebuiltFromTheEnginesPointers)
{
    // Made-up addresses that serve as identities; the test compares them and never reads through
    // them.
    void* const first = reinterpret_cast<void*>(0x1000);
    void* const second = reinterpret_cast<void*>(0x2000);
    Ref<brenic::Array<void*>> pointers = brenic::NewArrayOf<void*>(2);
    pointers->Data()[0] = first;
    pointers->Data()[1] = second;
    // Held on to so that the check below can tell a new array from the old one refilled.
    Ref<brenic::Array<Ref<PE::Display>>> before = PE::Display::get_displays();
    PE::Display::RecreateDisplayList(pointers);
    Ref<brenic::Array<Ref<PE::Display>>> listed = PE::Display::get_displays();
    ASSERT_EQ(listed->GetLength(), 2);
    EXPECT_NE(listed, before);
    EXPECT_EQ(listed->Data()[0]->m_NativeDisplay, first);
    EXPECT_EQ(listed->Data()[1]->m_NativeDisplay, second);
    EXPECT_EQ(PE::Display::get_main(), listed->Data()[0]);

    // Empty: the list empties, the main display stays, and reading the first element raises.
    const Raised empty = RaisedBy([] { PE::Display::RecreateDisplayList(brenic::NewArrayOf<void*>(0)); });
    EXPECT_EQ(empty.type, "System.IndexOutOfRangeException");
    // The exception comes after the list has been replaced but before the main display is, so the
    // length is 0 while the main display is still the first one from above.
    EXPECT_EQ(PE::Display::get_displays()->GetLength(), 0);
    EXPECT_EQ(PE::Display::get_main()->m_NativeDisplay, first);
    EXPECT_EQ(RaisedBy([] { PE::Display::RecreateDisplayList(nullptr); }).type, "System.NullReferenceException");

    // Without a listener nothing happens; with one it runs once per call.
    PE::Display::onDisplaysUpdated = nullptr;
    // Must return quietly with no listener set.
    PE::Display::FireDisplaysUpdated();
    ProbeCalls().clear();
    Ref<BindingTests::Probe> probe = brenic::New<BindingTests::Probe>();
    Ref<System::Reflection::MethodInfo> ping =
        brenic::TypeObjectOf<BindingTests::Probe>()->GetMethod(brenic::Strings::FromUtf8("Ping"), 0);
    // CreateDelegate returns the base Delegate type, so the result is cast to the type of the
    // static field.
    PE::Display::onDisplaysUpdated = brenic::CastClass<PE::DisplaysUpdatedDelegate>(System::Delegate::CreateDelegate(
        brenic::TypeObjectOf<PE::DisplaysUpdatedDelegate>(), probe, ping));
    PE::Display::FireDisplaysUpdated();
    // The field is static and would keep calling the probe in later tests, so it is cleared before
    // the result is checked.
    PE::Display::onDisplaysUpdated = nullptr;
    EXPECT_EQ(ProbeCalls(), std::vector<std::string>{"Ping"});
}

TEST(ManagedGUITargets, TheMaskOfTheNamedInstanceMethod)
{
    const struct
    {
        // An answer of -1 covers two situations: no usable attribute was found, or the attribute
        // found has the default mask. Either way the method is meant for every display.
        Ref<System::Type> type;
        const char* name;
        int32_t mask;
    } cases[] = {
        {brenic::TypeObjectOf<Panel>(), "DrawPanel", 6},    // not public
        {brenic::TypeObjectOf<Panel>(), "DrawBase", 1},     //
        {brenic::TypeObjectOf<Panel>(), "Untagged", -1},    // other attributes only
        {brenic::TypeObjectOf<Panel>(), "DrawMixed", 16},   // the first of exactly the class
        {brenic::TypeObjectOf<Panel>(), "DrawDefault", -1}, // every display
        {brenic::TypeObjectOf<Panel>(), "DrawStatic", -1},  // no instance method
        {brenic::TypeObjectOf<Panel>(), "count", -1},       // a field
        {brenic::TypeObjectOf<Panel>(), "Missing", -1},
        {brenic::TypeObjectOf<ChildPanel>(), "DrawPanel", 6}, // inherited from the method it hides
        {brenic::TypeObjectOf<ChildPanel>(), "DrawBase", 1},  // declared by the base
    };
    ScriptingMethodPtr entry = GetIMGUIScriptingClasses().getGUITargetAttrValue;
    ASSERT_NE(entry, nullptr);
    // Each row is asked twice, directly and through the engine's entry point, and both must agree.
    for (const auto& c : cases)
    {
        EXPECT_EQ(PE::GUITargetAttribute::GetGUITargetAttrValue(c.type, brenic::Strings::FromUtf8(c.name)), c.mask)
            << c.name;
        // As the engine asks.
        ManagedCall call(entry);
        call.AddObject(c.type.GetObject());
        call.AddString(c.name);
        ScriptingObjectPtr exception = nullptr;
        EXPECT_EQ(call.InvokeReturningInt(&exception), c.mask) << c.name;
        // A name that matches nothing, such as Missing, is answered with -1 and not with an
        // exception.
        EXPECT_EQ(exception, nullptr);
    }
}
