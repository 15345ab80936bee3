/*
 * Checks the GUI script bindings by looking up each internal call by its managed signature,
 * calling it as a plain function pointer and comparing the outcome with the native record that the
 * managed object's m_Native points to. Tests make a managed object, drive it through the bindings,
 * and read or write the same record directly, so a binding and its storage are checked apart.
 * Failures are observed through RaisedBy for managed exceptions and LogCapture for log entries.
 * The display state, the GUI resources and the default font are shared across tests, so a case
 * that changes them has to reset them, before or after its checks. Native records are released by
 * the Cleanup bindings, after which references into them are dead.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Managed/PlimoEngine/GUI/Event.h"
#include "Managed/PlimoEngine/GUI/GUIContent.h"
#include "Managed/PlimoEngine/GUI/GUIStyle.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Bindings/GUIBindingSupport.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/PlayerLoop/IMGUI/DisplayGUIState.h"
#include "Runtime/PlayerLoop/IMGUI/GUIContent.h"
#include "Runtime/PlayerLoop/IMGUI/InputEvent.h"
#include "Runtime/PlayerLoop/IMGUI/GUIResources.h"
#include "Runtime/PlayerLoop/IMGUI/GUIWindows.h"
#include "Runtime/PlayerLoop/IMGUI/GUIStyle.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPassContext.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace
{
using brenic::ClassOf;

// Allocates the managed object without running a constructor, so m_Native stays null until an Init
// binding fills it. Tests use it where the initialising call is itself what they check, or where
// an object without a record is wanted.
template <typename T>
T* NewManaged()
{
    return static_cast<T*>(ScriptingObjectNew(ClassOf<T>()));
}

// Allocates and then runs the managed default constructor, which for the style and style state
// classes leaves a native record in m_Native. Whoever calls it for those classes has to run the
// matching Cleanup binding to release that record.
template <typename T>
T* Constructed()
{
    T* object = NewManaged<T>();
    ScriptingObjectRunDefaultConstructor(object, nullptr);
    return object;
}

// Gives the live native record, not a copy: later binding calls show through the reference. There
// is no null check, so the style must have its record, and the reference must not be used after
// Cleanup.
GUIStyle& RecordOf(PlimoEngine::GUIStyle* style)
{
    return *static_cast<GUIStyle*>(style->m_Native);
}

// Writes the two strings straight into the managed fields after construction, so the bindings
// under test read exactly these values. The image stays as the constructor left it.
PlimoEngine::GUIContent* Content(const char* text, const char* tooltip)
{
    PlimoEngine::GUIContent* content = Constructed<PlimoEngine::GUIContent>();
    content->m_Text = Text(text);
    content->m_Tooltip = Text(tooltip);
    return content;
}

// Narrows each UTF-16 unit to one char, which matches UTF-8 for ASCII text, the kind the tests
// here compare. A null string gives an empty result, because the loop condition tests the pointer
// before the length.
std::string Utf8Of(const UTF16String* text)
{
    std::string result;
    for (int32_t i = 0; text != nullptr && i < text->length; ++i)
        result += static_cast<char>(text->text[i]);
    return result;
}

// The expected outcome of calling an accessor on a null object or on one whose m_Native is null.
// The message is compared as well as the type, so a null reference raised for some other reason
// does not pass.
void ExpectGetRef(const Raised& raised)
{
    EXPECT_EQ(raised.type, "System.NullReferenceException");
    EXPECT_EQ(raised.message, "GetRef");
}

// Display 0's state back to what a fresh one holds, for the cases that change it.
struct GUIStateReset
{
    // Runs when the test scope ends, including when a failed ASSERT returns early, so one failing
    // case does not leak its state into the next. Declare it before changing the state.
    ~GUIStateReset()
    {
        DisplayGUIState& state = GetGUIState(0);
        // Goes through SetStateEvent instead of assigning the pointer, since the state may own its
        // current event and then has to free it.
        SetStateEvent(state, nullptr);
        state.enabled = 1;
        state.clip.mouseInsideClip = 0;
        state.changed = 0;
        state.keyboardControl = 0;
        state.guiDepth = 0;
        state.pixelsPerPoint = 1.0f;
        state.color = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
        state.interaction->hotControl = 0;
        // The window list is a local variable of the test that set it, so the pointer must not
        // outlive that test.
        state.windows = nullptr;
    }
};
} // namespace

// Takes one event through its whole life: Init, field access, type filtering by display state,
// becoming the current event, and Cleanup.
TEST(GUIEventBindings, RecordFieldsTypesAndOwnership)
{
    GUIStateReset reset;
    auto init = BINDING("PlimoEngine.Event::Init(System.Int32)", void (*)(ScriptingObjectPtr, int32_t));
    auto cleanup = BINDING("PlimoEngine.Event::Cleanup()", void (*)(ScriptingObjectPtr));
    auto type = BINDING("PlimoEngine.Event::get_type()", int32_t(*)(ScriptingObjectPtr));
    auto mouse = BINDING("PlimoEngine.Event::Internal_GetMousePosition(PlimoEngine.Vector2&)",
                         void (*)(ScriptingObjectPtr, Vector2f*));
    auto modifiers = BINDING("PlimoEngine.Event::get_modifiers()", int32_t(*)(ScriptingObjectPtr));
    auto character = BINDING("PlimoEngine.Event::get_character()", uint16_t(*)(ScriptingObjectPtr));
    auto commandName =
        BINDING("PlimoEngine.Event::get_commandName()", ScriptingStringPtr(*)(ScriptingObjectPtr));
    auto keyCode = BINDING("PlimoEngine.Event::get_keyCode()", int32_t(*)(ScriptingObjectPtr));
    auto setNative = BINDING("PlimoEngine.Event::Internal_SetNativeEvent(System.IntPtr)", void (*)(void*));
    auto setDisplay =
        BINDING("PlimoEngine.Event::set_displayIndex(System.Int32)", void (*)(ScriptingObjectPtr, int32_t));

    // Allocated without a constructor so that the Init call below is what creates the record.
    PlimoEngine::Event* event = NewManaged<PlimoEngine::Event>();
    init(event, 3);
    InputEvent& record = *static_cast<InputEvent*>(event->m_Native);
    // A fresh event has type 11, the same value the type getter answers further down when it hides
    // an event.
    EXPECT_EQ(record.type, 11);
    EXPECT_EQ(record.displayIndex, 3);
    EXPECT_EQ(Utf8(commandName(event)), "");
    // The values go directly into the native record and come back through the bindings, so a
    // getter reading the wrong field fails. The character 0x263A needs more than one byte, which
    // shows that the getter keeps all 16 bits.
    record.mousePosition = Vector2f(4.0f, 5.0f);
    record.modifiers = 6;
    record.character = 0x263A;
    record.keyCode = 27;
    record.SetCommandName("Copy");
    Vector2f position(0.0f, 0.0f);
    mouse(event, &position);
    EXPECT_EQ(position, Vector2f(4.0f, 5.0f));
    EXPECT_EQ(modifiers(event), 6);
    EXPECT_EQ(character(event), 0x263A);
    EXPECT_EQ(keyCode(event), 27);
    EXPECT_EQ(Utf8(commandName(event)), "Copy");

    // The type as the event's display presents it.
    setDisplay(event, 0);
    // The event was created for display 3 and has just been moved to display 0, so this is the
    // state whose enabled and mouseInsideClip values decide what its type getter answers.
    DisplayGUIState& state = GetGUIState(0);
    // Each row gives the stored type, the two state values and the type seen. Types 0 and 16 turn
    // into 11 when the mouse is outside the clip, while type 4 passes there. With the GUI
    // disabled, 0 and 4 turn into 11, but 7, 8 and 12 still come through.
    const struct
    {
        int32_t type;
        int32_t enabled;
        int32_t mouseInside;
        int32_t seen;
    } types[] = {{0, 1, 0, 11}, {0, 1, 1, 0},   {16, 1, 0, 11}, {4, 1, 0, 4},  {7, 0, 0, 7},
                 {8, 0, 0, 8},  {12, 0, 0, 12}, {0, 0, 1, 11},  {4, 0, 0, 11}, {9, 1, 1, 9}};
    for (const auto& c : types)
    {
        // Only the record and the state change between rows, so the getter has to work out its
        // answer on each call.
        record.type = c.type;
        state.enabled = c.enabled;
        state.clip.mouseInsideClip = c.mouseInside;
        EXPECT_EQ(type(event), c.seen) << c.type << " " << c.enabled << " " << c.mouseInside;
    }

    // The current event: made current without owning it; an owned one is freed when replaced.
    // The display already holds the module's own event: replace it so that one is freed too.
    SetStateEvent(state, PLIMO_NEW(InputEvent, kMemEditorGui)(0));
    // Ownership is a flag separate from the pointer, so it is set by hand for the event just
    // allocated. The setNative call below then has to free that event as it installs the new one.
    state.ownsEvent = true;
    // This record belongs to the managed event. If the state claimed it too, it would be freed
    // once on replacement and again by Cleanup.
    setNative(&record);
    EXPECT_EQ(state.event, &record);
    EXPECT_FALSE(state.ownsEvent);
    {
        LogCapture capture;
        // A null native event is tolerated but reported, with exactly one log entry.
        setNative(nullptr);
        EXPECT_EQ(capture.Entries().size(), 1u);
    }
    // Makes the display let go of its event before Cleanup frees the record, so that the state
    // cannot keep a pointer to released memory.
    SetStateEvent(state, nullptr);

    // Cleanup frees the record and clears the pointer: a second Cleanup and the finaliser do nothing.
    cleanup(event);
    EXPECT_EQ(event->m_Native, nullptr);
    cleanup(event);
    event->Finalize();
    // Cleanup accepts a null object, unlike the accessors below, which raise on it.
    cleanup(nullptr);
    // Two ways of having no record: a wrapper whose m_Native was cleared by Cleanup, and a null
    // wrapper. Both must raise the same exception.
    for (PlimoEngine::Event* without : {event, static_cast<PlimoEngine::Event*>(nullptr)})
    {
        ExpectGetRef(RaisedBy([&] { type(without); }));
        ExpectGetRef(RaisedBy([&] { commandName(without); }));
        ExpectGetRef(RaisedBy([&] { setDisplay(without, 1); }));
    }
}

// Sets distinct values on the current display's state and checks that the static GUI calls read
// and write that state, including windows looked up by ID.
TEST(GUIStateBindings, CurrentDisplayStateWindowsAndSettings)
{
    GUIStateReset reset;
    // GUIStateReset restores display 0, so the changes made here are undone only while the current
    // display is display 0.
    DisplayGUIState& state = GetCurrentGUIState();
    state.color = ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f);
    state.pixelsPerPoint = 2.0f;
    state.interaction->hotControl = 41;
    state.keyboardControl = 42;
    state.guiDepth = 3;
    GUIWindowList windows;
    // Window 7 is the one declared window; ID 8, used below, is deliberately unknown.
    windows.DeclareWindow(7)->rect = Rectf(1.0f, 2.0f, 30.0f, 40.0f);
    state.windows = &windows;

    ColorRGBA color(0.0f, 0.0f, 0.0f, 0.0f);
    BINDING("PlimoEngine.GUI::INTERNAL_get_color(PlimoEngine.Color&)", void (*)(ColorRGBA*))(&color);
    // Blue is 0.75 while the other channels and the starting value differ from it, so a swapped
    // channel or an unwritten result would fail.
    EXPECT_EQ(color.b, 0.75f);
    auto setChanged = BINDING("PlimoEngine.GUI::set_changed(System.Boolean)", void (*)(bool));
    setChanged(true);
    EXPECT_EQ(state.changed, 1);
    setChanged(false);
    EXPECT_EQ(state.changed, 0);
    // These getters have only to return a material here; how the materials are created is checked
    // in the GUIResources test.
    for (const char* material :
         {"PlimoEngine.GUI::get_blendMaterial()", "PlimoEngine.GUI::get_blitMaterial()",
          "PlimoEngine.GUI::get_roundedRectMaterial()"})
        EXPECT_NE(reinterpret_cast<ScriptingObjectPtr (*)()>(brenic::ResolveInternalCall(material))(),
                  nullptr)
            << material;

    auto windowRect =
        BINDING("PlimoEngine.GUILayoutUtility::INTERNAL_CALL_Internal_GetWindowRect(System.Int32,"
                "PlimoEngine.Rect&)",
                void (*)(int32_t, Rectf*));
    auto moveWindow = BINDING("PlimoEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32,"
                              "PlimoEngine.Rect&)",
                              void (*)(int32_t, Rectf*));
    // Starts with values that no window has, so the check after the read proves that the call
    // wrote the rectangle.
    Rectf rect(9.0f, 9.0f, 9.0f, 9.0f);
    windowRect(7, &rect);
    EXPECT_EQ(rect.width, 30.0f);
    Rectf moved(5.0f, 6.0f, 70.0f, 80.0f);
    moveWindow(7, &moved);
    // Moving an undeclared window must do nothing. The list size of 1 checked below shows that no
    // entry for window 8 was added.
    moveWindow(8, &moved);
    windowRect(7, &rect);
    EXPECT_EQ(rect.x, 5.0f);
    EXPECT_EQ(rect.height, 80.0f);
    // At this point rect still holds window 7's moved rectangle (5, 6, 70, 80), so the zeros show
    // that an unknown ID clears the output and does not leave it alone.
    windowRect(8, &rect);
    EXPECT_EQ(rect.x, 0.0f);
    EXPECT_EQ(rect.width, 0.0f);
    EXPECT_EQ(windows.windows.size(), 1u);
    EXPECT_EQ(windows.windows[0]->moved, 1);

    EXPECT_EQ(BINDING("PlimoEngine.GUISettings::Internal_GetCursorFlashSpeed()", float (*)())(), 2.0f);
    // This and the next three answers are the values stored in the state at the start. The hot
    // control sits in the interaction object that the state points to, the others in the state
    // itself.
    EXPECT_EQ(BINDING("PlimoEngine.GUIUtility::Internal_GetPixelsPerPoint()", float (*)())(), 2.0f);
    EXPECT_EQ(BINDING("PlimoEngine.GUIUtility::Internal_GetHotControl()", int32_t(*)())(), 41);
    EXPECT_EQ(BINDING("PlimoEngine.GUIUtility::Internal_GetKeyboardControl()", int32_t(*)())(), 42);
    EXPECT_EQ(BINDING("PlimoEngine.GUIUtility::Internal_GetGUIDepth()", int32_t(*)())(), 3);
    // Nothing is checked afterwards: the call has only to return normally.
    BINDING("PlimoEngine.GUIUtility::Internal_ExitGUI()", void (*)())();
    EXPECT_EQ(BINDING("PlimoEngine.GUIStyle::Internal_GetCursorFlashOffset()", float (*)())(), 0.0f);
    // The sample bundle's built-in skin, whatever the skin mode.
    ScriptingObjectPtr skin =
        BINDING("PlimoEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)", ScriptingObjectPtr(*)(int32_t))(1);
    ASSERT_NE(skin, nullptr);
    // The binding was asked for skin 1 and the native side for skin 0, yet both must give the same
    // managed wrapper.
    EXPECT_EQ(skin, Wrapper(GetDefaultSkin(0)));
}

// The GUI's materials are hidden and made once each; whichever comes first makes the clip texture and
// binds it globally. The sample has no GUI shaders: the materials are made all the same.
TEST(GUIResources, TheFirstMaterialMakesAndBindsTheClipTexture)
{
    // The GUI resources outlive a single test, and another test here already asks for the
    // materials. Without the reset, the blit material might not be the first one made and the null
    // texture check would fail.
    ResetGUIResources();
    EXPECT_EQ(GetGUIClipTexture(), nullptr);
    auto blit = BINDING("PlimoEngine.GUI::get_blitMaterial()", ScriptingObjectPtr(*)());
    // The first request comes through the binding, so the binding's own path has to trigger the
    // creation of the clip texture.
    EXPECT_NE(blit(), nullptr);
    Material* blitMaterial = GetGUITextureBlitMaterial();
    ASSERT_NE(blitMaterial, nullptr);
    EXPECT_EQ(blitMaterial->GetHideFlags(), 61u);
    // A second request must return the same object, which shows that the material is kept and not
    // rebuilt per call.
    EXPECT_EQ(GetGUITextureBlitMaterial(), blitMaterial);
    // Each of these is compared with the blit material only, not with the other two.
    const Material* others[] = {GetGUITextureClipMaterial(), GetGUITextClipMaterial(), GetGUIRoundedRectMaterial()};
    for (const Material* other : others)
    {
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other, blitMaterial);
    }

    // No call asked for this texture directly; it exists as a side effect of making the first
    // material.
    Texture2D* clip = GetGUIClipTexture();
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->GetName(), "PlimoGUIClip");
    EXPECT_EQ(clip->GetDataWidth(), 16);
    EXPECT_EQ(clip->GetDataHeight(), 16);
    EXPECT_EQ(clip->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(clip->GetSettings().m_FilterMode, 0);
    EXPECT_EQ(clip->GetSettings().m_WrapU, 1);
    const uint8_t* pixels = clip->GetTextureData()->GetData();
    // Samples the border and the interior. Texels with x or y equal to 0 or 15 are transparent,
    // and the ones at (1,1), (7,7) and (14,14) are opaque, so the clear border is one texel wide.
    // Alpha8 takes one byte per texel, so (15,8) is read at 8 * 16 + 15 = 143.
    const struct
    {
        int x, y;
        uint8_t alpha;
    } texels[] = {{0, 0, 0}, {1, 1, 255}, {14, 14, 255}, {15, 8, 0}, {8, 0, 0}, {8, 15, 0}, {7, 7, 255}};
    for (const auto& t : texels)
        EXPECT_EQ(pixels[t.y * 16 + t.x], t.alpha) << t.x << "," << t.y;

    ShaderPassContext* context = GetDefaultPassContext();
    ASSERT_NE(context, nullptr);
    const int offset = context->properties.FindTextureValueOffset(FastPropertyName::IDFromString("_GUIClipTexture"));
    // A missing property shows up as a negative offset. The test must stop here, because the next
    // check reads the sheet at that offset.
    ASSERT_GE(offset, 0);
    EXPECT_EQ(context->properties.GetValueAt<ShaderPropertySheet::TexEnv>(offset)->textureID,
              static_cast<int32_t>(clip->GetTextureID()));

    // One skin, whatever the index.
    EXPECT_EQ(GetDefaultSkin(3), GetDefaultSkin(0));
}

// Covers the plain style properties, the name, the two offsets, copying, and what remains usable
// after Cleanup.
TEST(GUIStyleBindings, FieldsNameAndOffsets)
{
    PlimoEngine::GUIStyle* style = Constructed<PlimoEngine::GUIStyle>();
    ASSERT_NE(style->m_Native, nullptr);
    // Refers to the live record, so the setters called through the bindings below are visible here
    // without fetching it again.
    const GUIStyle& record = RecordOf(style);
    EXPECT_TRUE(record.m_StretchWidth);
    EXPECT_TRUE(record.m_RichText);
    EXPECT_EQ(record.m_Font, 0);

    // Integer, float and boolean accessors over their record fields.
    auto intField = [&](const char* property, int32_t GUIStyle::*field, int32_t value)
    {
        // The signatures are put together from the property name: "fontSize" gives get_fontSize()
        // and set_fontSize(System.Int32). A misspelt name or a wrong parameter type would
        // therefore look up a different call.
        const std::string getter = std::string("PlimoEngine.GUIStyle::get_") + property + "()";
        const std::string setter = std::string("PlimoEngine.GUIStyle::set_") + property + "(System.Int32)";
        reinterpret_cast<void (*)(ScriptingObjectPtr, int32_t)>(brenic::ResolveInternalCall(setter.c_str()))(
            style, value);
        // The record field is checked apart from the getter, since a setter and a getter that both
        // used the same wrong field would agree with each other.
        EXPECT_EQ(record.*field, value) << property;
        EXPECT_EQ(reinterpret_cast<int32_t (*)(ScriptingObjectPtr)>(
                      brenic::ResolveInternalCall(getter.c_str()))(style),
                  value)
            << property;
    };
    // The five values all differ, so a getter that returned one of the fields set earlier would be
    // noticed.
    intField("imagePosition", &GUIStyle::m_ImagePosition, 2);
    intField("alignment", &GUIStyle::m_Alignment, 4);
    intField("clipping", &GUIStyle::m_TextClipping, 1);
    intField("fontSize", &GUIStyle::m_FontSize, 18);
    intField("fontStyle", &GUIStyle::m_FontStyle, 3);
    // The same check for System.Single properties. Exact comparison is fine because 120 and 24.5
    // are both representable as floats without rounding.
    auto floatField = [&](const char* property, float GUIStyle::*field, float value)
    {
        const std::string getter = std::string("PlimoEngine.GUIStyle::get_") + property + "()";
        const std::string setter = std::string("PlimoEngine.GUIStyle::set_") + property + "(System.Single)";
        reinterpret_cast<void (*)(ScriptingObjectPtr, float)>(brenic::ResolveInternalCall(setter.c_str()))(
            style, value);
        EXPECT_EQ(record.*field, value) << property;
        EXPECT_EQ(reinterpret_cast<float (*)(ScriptingObjectPtr)>(
                      brenic::ResolveInternalCall(getter.c_str()))(style),
                  value);
    };
    floatField("fixedWidth", &GUIStyle::m_FixedWidth, 120.0f);
    floatField("fixedHeight", &GUIStyle::m_FixedHeight, 24.5f);
    for (const char* property : {"wordWrap", "stretchWidth", "stretchHeight", "richText"})
    {
        const std::string getter = std::string("PlimoEngine.GUIStyle::get_") + property + "()";
        const std::string setter = std::string("PlimoEngine.GUIStyle::set_") + property + "(System.Boolean)";
        auto set =
            reinterpret_cast<void (*)(ScriptingObjectPtr, bool)>(brenic::ResolveInternalCall(setter.c_str()));
        auto get =
            reinterpret_cast<bool (*)(ScriptingObjectPtr)>(brenic::ResolveInternalCall(getter.c_str()));
        // Writing both values makes the setter change the field whatever its default was;
        // stretchWidth and richText start out true, for instance. All four properties are left
        // false.
        for (bool value : {true, false})
        {
            set(style, value);
            EXPECT_EQ(get(style), value) << property;
        }
    }
    EXPECT_FALSE(record.m_WordWrap);
    // Looks at the stored byte itself, so a setter that left other bits set would be caught even
    // if the value were read back as a bool.
    EXPECT_EQ(*reinterpret_cast<const uint8_t*>(&record.m_RichText), 0);

    auto setName = BINDING("PlimoEngine.GUIStyle::set_name(System.String)",
                           void (*)(ScriptingObjectPtr, ScriptingStringPtr));
    auto getName = BINDING("PlimoEngine.GUIStyle::get_name()", ScriptingStringPtr(*)(ScriptingObjectPtr));
    setName(style, Text("button"));
    // Checks the native string first and then the managed string built from it, so a fault in
    // either direction of the conversion can be located.
    EXPECT_EQ(record.m_Name, "button");
    EXPECT_EQ(Utf8(getName(style)), "button");

    Vector2f offset(3.0f, -4.0f);
    BINDING("PlimoEngine.GUIStyle::INTERNAL_set_contentOffset(PlimoEngine.Vector2&)",
            void (*)(ScriptingObjectPtr, Vector2f*))
    (style, &offset);
    Vector2f clip(7.0f, 8.0f);
    BINDING("PlimoEngine.GUIStyle::INTERNAL_set_Internal_clipOffset(PlimoEngine.Vector2&)",
            void (*)(ScriptingObjectPtr, Vector2f*))
    (style, &clip);
    // Both offsets are written before either is read, and they differ, so accessors that shared or
    // swapped the two fields would fail. The same variable is used for both reads.
    Vector2f read(0.0f, 0.0f);
    BINDING("PlimoEngine.GUIStyle::INTERNAL_get_contentOffset(PlimoEngine.Vector2&)",
            void (*)(ScriptingObjectPtr, Vector2f*))
    (style, &read);
    EXPECT_EQ(read, offset);
    BINDING("PlimoEngine.GUIStyle::INTERNAL_get_Internal_clipOffset(PlimoEngine.Vector2&)",
            void (*)(ScriptingObjectPtr, Vector2f*))
    (style, &read);
    EXPECT_EQ(read, clip);
    EXPECT_EQ(record.m_ContentOffset, offset);

    // A copy holds every field, the name as its own string.
    PlimoEngine::GUIStyle* copy = NewManaged<PlimoEngine::GUIStyle>();
    auto initCopy = BINDING("PlimoEngine.GUIStyle::InitCopy(PlimoEngine.GUIStyle)",
                            void (*)(ScriptingObjectPtr, ScriptingObjectPtr));
    initCopy(copy, style);
    ASSERT_NE(copy->m_Native, nullptr);
    // The copy must have a record of its own. A shared one would be released twice, by the Cleanup
    // of the original and by that of the copy.
    EXPECT_NE(copy->m_Native, style->m_Native);
    EXPECT_EQ(RecordOf(copy).m_Name, "button");
    EXPECT_EQ(RecordOf(copy).m_FixedHeight, 24.5f);
    EXPECT_EQ(RecordOf(copy).m_ClipOffset, clip);

    // Cleanup clears the pointer: the finaliser afterwards frees nothing, and a copy from the freed style
    // raises without allocating (the leak checker would see it).
    auto cleanup = BINDING("PlimoEngine.GUIStyle::Cleanup()", void (*)(ScriptingObjectPtr));
    cleanup(style);
    EXPECT_EQ(style->m_Native, nullptr);
    style->Finalize();
    cleanup(nullptr);
    // Has no record at first, so the null m_Native checked below proves that a failed InitCopy
    // left nothing behind. The two attempts use a source whose record is gone and a null source.
    PlimoEngine::GUIStyle* orphan = NewManaged<PlimoEngine::GUIStyle>();
    ExpectGetRef(RaisedBy([&] { initCopy(orphan, style); }));
    ExpectGetRef(RaisedBy([&] { initCopy(orphan, nullptr); }));
    EXPECT_EQ(orphan->m_Native, nullptr);
    ExpectGetRef(RaisedBy([&] { getName(style); }));
    ExpectGetRef(RaisedBy([&] { setName(nullptr, Text("x")); }));
    // The original was cleaned up earlier; the copy still has its own record to release.
    cleanup(copy);
}

// Checks how indices map to the style's embedded states and rect offsets, for fetching an address
// and for assigning, and what happens just outside the valid range.
TEST(GUIStyleBindings, StatesAndRectOffsetsByIndex)
{
    PlimoEngine::GUIStyle* style = Constructed<PlimoEngine::GUIStyle>();
    GUIStyle& record = RecordOf(style);
    auto statePtr =
        BINDING("PlimoEngine.GUIStyle::INTERNAL_CALL_GetStyleStatePtr(PlimoEngine.GUIStyle,System.Int32,"
                "System.IntPtr&)",
                void (*)(ScriptingObjectPtr, int32_t, void**));
    auto assignState = BINDING("PlimoEngine.GUIStyle::AssignStyleState(System.Int32,System.IntPtr)",
                               void (*)(ScriptingObjectPtr, int32_t, void*));
    auto offsetPtr =
        BINDING("PlimoEngine.GUIStyle::INTERNAL_CALL_GetRectOffsetPtr(PlimoEngine.GUIStyle,System.Int32,"
                "System.IntPtr&)",
                void (*)(ScriptingObjectPtr, int32_t, void**));
    auto assignOffset = BINDING("PlimoEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)",
                                void (*)(ScriptingObjectPtr, int32_t, void*));

    // The array order is the index mapping that the bindings must follow: 0 is m_Normal, 5 is
    // m_OnHover and 7 is m_OnFocused. Reordering either side breaks it.
    GUIStyleState* const states[] = {&record.m_Normal,   &record.m_Hover,    &record.m_Active,
                                     &record.m_Focused,  &record.m_OnNormal, &record.m_OnHover,
                                     &record.m_OnActive, &record.m_OnFocused};
    for (int32_t i = 0; i < 8; ++i)
    {
        void* address = nullptr;
        statePtr(style, i, &address);
        // Compares addresses, not contents: the binding hands out a pointer into the style's own
        // record, which is valid only as long as that record is.
        EXPECT_EQ(address, states[i]) << i;
    }
    // Rect offsets have their own index range, 0 to 3, in the order border, margin, padding,
    // overflow.
    RectOffset* const offsets[] = {&record.m_Border, &record.m_Margin, &record.m_Padding, &record.m_Overflow};
    for (int32_t i = 0; i < 4; ++i)
    {
        void* address = nullptr;
        offsetPtr(style, i, &address);
        EXPECT_EQ(address, offsets[i]) << i;
    }

    // A state made on its own, copied into state 5.
    PlimoEngine::GUIStyleState* state = Constructed<PlimoEngine::GUIStyleState>();
    GUIStyleState& own = *static_cast<GUIStyleState*>(state->m_Native);
    // A new state refers to no background and has an opaque text colour.
    EXPECT_EQ(own.m_Background, 0);
    EXPECT_EQ(own.m_TextColor.a, 1.0f);
    ColorRGBA red(1.0f, 0.0f, 0.0f, 1.0f);
    BINDING("PlimoEngine.GUIStyleState::INTERNAL_set_textColor(PlimoEngine.Color&)",
            void (*)(ScriptingObjectPtr, ColorRGBA*))
    (state, &red);
    // The background is stored as an integer ID, so any recognisable number will do to follow the
    // copy; no texture is looked up here.
    own.m_Background = 77;
    // Index 5 selects m_OnHover, so the values 77 and red must turn up there. They are copied into
    // the style, which keeps no tie to the separate state.
    assignState(style, 5, &own);
    EXPECT_EQ(record.m_OnHover.m_Background, 77);
    EXPECT_EQ(record.m_OnHover.m_TextColor.r, 1.0f);
    // Four different values make a mixed-up side visible. The object is const, so the assignment
    // may only read it; the cast just satisfies the pointer type.
    const RectOffset padding{1, 2, 3, 4};
    assignOffset(style, 2, const_cast<RectOffset*>(&padding));
    EXPECT_EQ(record.m_Padding.m_Bottom, 4);

    // Indices out of range raise and write nothing.
    const GUIStyle before = record;
    // For each kind, the first index on either side of the range: -1 and 8 for the eight states,
    // -1 and 4 for the four rect offsets.
    const struct
    {
        bool state;
        int32_t index;
    } outOfRange[] = {{true, -1}, {true, 8}, {false, -1}, {false, 4}};
    for (const auto& c : outOfRange)
    {
        // A non-null starting address makes it possible to tell that a failed call left the output
        // parameter alone.
        void* address = &record;
        const Raised got = RaisedBy(
            [&] { c.state ? statePtr(style, c.index, &address) : offsetPtr(style, c.index, &address); });
        EXPECT_EQ(got.type, "System.ArgumentException") << c.index;
        EXPECT_EQ(address, &record);
        const Raised assigned = RaisedBy(
            [&]
            {
                c.state ? assignState(style, c.index, &own)
                        : assignOffset(style, c.index, const_cast<RectOffset*>(&padding));
            });
        EXPECT_EQ(assigned.type, "System.ArgumentException") << c.index;
    }
    // Compares the last state and the last rect offset, where a write would land if an index that
    // is too large were clamped to the range.
    EXPECT_EQ(record.m_OnFocused.m_Background, before.m_OnFocused.m_Background);
    EXPECT_EQ(record.m_Overflow.m_Left, before.m_Overflow.m_Left);
    // The index 0 is valid here, so the missing style is the sole reason for the exception, and it
    // raises GetRef instead of an argument error.
    ExpectGetRef(RaisedBy(
        [&]
        {
            void* address = nullptr;
            statePtr(nullptr, 0, &address);
        }));
    {
        LogCapture capture;
        // A null source differs from a bad index: nothing is raised, and a single assert entry is
        // logged.
        assignState(style, 1, nullptr);
        EXPECT_EQ(capture.Entries().size(), 1u);
        EXPECT_EQ(capture.Entries().at(0).mode, kLogModeAssert);
    }

    auto stateCleanup = BINDING("PlimoEngine.GUIStyleState::Cleanup()", void (*)(ScriptingObjectPtr));
    // Frees the record behind own, so that reference must not be used from here on. The style is
    // unaffected because it received a copy.
    stateCleanup(state);
    EXPECT_EQ(state->m_Native, nullptr);
    state->Finalize();
    ExpectGetRef(RaisedBy(
        [&]
        {
            BINDING("PlimoEngine.GUIStyleState::INTERNAL_set_textColor(PlimoEngine.Color&)",
                    void (*)(ScriptingObjectPtr, ColorRGBA*))
            (state, &red);
        }));
    BINDING("PlimoEngine.GUIStyle::Cleanup()", void (*)(ScriptingObjectPtr))(style);
}

// Checks that styles and states refer to fonts and textures by instance ID, that the getters turn
// the ID back into the managed wrapper, and that the loading variants work under lock contention
// and from another thread.
TEST(GUIStyleBindings, FontAndBackgroundReferences)
{
    PlimoEngine::GUIStyle* style = Constructed<PlimoEngine::GUIStyle>();
    auto setFont = BINDING("PlimoEngine.GUIStyle::SetFontInternal(PlimoEngine.Font)",
                           void (*)(ScriptingObjectPtr, ScriptingObjectPtr));
    auto getFont =
        BINDING("PlimoEngine.GUIStyle::GetFontInternal()", ScriptingObjectPtr(*)(ScriptingObjectPtr));
    auto getFontLoading = BINDING("PlimoEngine.GUIStyle::GetFontInternalDuringLoadingThread()",
                                  ScriptingObjectPtr(*)(ScriptingObjectPtr));
    auto background = BINDING("PlimoEngine.GUIStyleState::GetBackgroundInternal()",
                              ScriptingObjectPtr(*)(ScriptingObjectPtr));
    auto backgroundLoading = BINDING("PlimoEngine.GUIStyleState::GetBackgroundInternalFromDeserialization()",
                                     ScriptingObjectPtr(*)(ScriptingObjectPtr));
    EXPECT_EQ(getFont(style), nullptr);
    EXPECT_EQ(getFontLoading(style), nullptr);

    // Any engine object stands in for the font and the texture: the calls pass instance IDs.
    GameObject& standIn = NewGameObject("Referenced");
    ScriptingObjectPtr wrapper = Wrapper(&standIn);
    setFont(style, wrapper);
    // The record stores the ID, not a pointer. That is why the getters can answer null after the
    // object is destroyed instead of following a dangling reference.
    EXPECT_EQ(RecordOf(style).m_Font, standIn.GetInstanceID());
    EXPECT_EQ(getFont(style), wrapper);
    EXPECT_EQ(getFontLoading(style), wrapper);
    PlimoEngine::GUIStyleState* state = Constructed<PlimoEngine::GUIStyleState>();
    // The ID goes straight into the record, so the background getters are checked without relying
    // on a setter.
    static_cast<GUIStyleState*>(state->m_Native)->m_Background = standIn.GetInstanceID();
    EXPECT_EQ(background(state), wrapper);

    // The loading-safe getters wait for the instance-ID map's lock and answer from the map.
    std::atomic<bool> holding{false};
    std::thread holder(
        [&]
        {
            Object::LockInstanceIDMap();
            // Set only once the lock is held, so when the main thread leaves its wait loop the
            // lock has already been taken.
            holding = true;
            // Holds the lock long enough for the main thread to run into it. The expected result
            // does not depend on the timing: if the getter arrives late it finds the lock free and
            // must answer the same.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Object::UnlockInstanceIDMap();
        });
    while (!holding)
        std::this_thread::yield();
    EXPECT_EQ(backgroundLoading(state), wrapper);
    // The thread must be joined before its object goes out of scope, because destroying a joinable
    // std::thread terminates the program.
    holder.join();
    ScriptingObjectPtr fromOtherThread = nullptr;
    // The result is written through a reference to a local and read on the next line, so the
    // helper has to finish the call before it returns.
    RunOnOtherThread([&] { fromOtherThread = getFontLoading(style); });
    EXPECT_EQ(fromOtherThread, wrapper);

    // A gone object is null, and the loading-safe form does not try to load it.
    DestroyImmediate(&standIn);
    // The style and the state still hold the old ID; the null comes from the lookup, not from a
    // cleared field.
    EXPECT_EQ(getFontLoading(style), nullptr);
    EXPECT_EQ(backgroundLoading(state), nullptr);
    EXPECT_EQ(getFont(style), nullptr);
    // Clearing the font stores ID 0, the same value a new style starts with.
    setFont(style, nullptr);
    EXPECT_EQ(RecordOf(style).m_Font, 0);

    auto setDefault =
        BINDING("PlimoEngine.GUIStyle::SetDefaultFont(PlimoEngine.Font)", void (*)(ScriptingObjectPtr));
    GameObject& font = NewGameObject("Default font");
    setDefault(Wrapper(&font));
    EXPECT_EQ(GetGUIDefaultFont(), font.GetInstanceID());
    setDefault(nullptr);
    EXPECT_EQ(GetGUIDefaultFont(), 0);
    DestroyImmediate(&font);
    BINDING("PlimoEngine.GUIStyle::Cleanup()", void (*)(ScriptingObjectPtr))(style);
    BINDING("PlimoEngine.GUIStyleState::Cleanup()", void (*)(ScriptingObjectPtr))(state);
}

// Passes managed contents through drawing, tooltip recording, measuring and cursor placement, and
// compares the answers with fixed sizes or with the native style's own methods.
TEST(GUIStyleBindings, DrawingAndMeasuringThroughContents)
{
    GUIStateReset reset;
    PlimoEngine::GUIStyle* style = Constructed<PlimoEngine::GUIStyle>();
    GUIStyle& record = RecordOf(style);
    // With both sizes fixed, the measuring calls below have known answers of 50 and 20 that do not
    // depend on the font.
    record.m_FixedWidth = 50.0f;
    record.m_FixedHeight = 20.0f;
    DisplayGUIState& state = GetCurrentGUIState();
    // The event is a local variable, so the display state may point to it but must not own it. Its
    // mouse position (15, 15) decides which of the rectangles below counts as hovered.
    InputEvent event(0);
    event.mousePosition = Vector2f(15.0f, 15.0f);
    SetStateEvent(state, &event);

    // The conversion reads the managed content's fields where the class lays them out.
    PlimoEngine::GUIContent* laidOut = Content("", "");
    // The native side reads these fields at constant byte offsets from the start of the object.
    // Adding or reordering fields in the managed class breaks the conversion unless the constants
    // follow.
    const char* base = reinterpret_cast<const char*>(laidOut);
    EXPECT_EQ(reinterpret_cast<const char*>(&laidOut->m_Text) - base, kGUIContentTextOffset);
    EXPECT_EQ(reinterpret_cast<const char*>(&laidOut->m_Image) - base, kGUIContentImageOffset);
    EXPECT_EQ(reinterpret_cast<const char*>(&laidOut->m_Tooltip) - base, kGUIContentTooltipOffset);

    InternalDrawArguments arguments = {&record, Rectf(0.0f, 0.0f, 10.0f, 10.0f), 1, 0, 0, 0};
    auto draw = BINDING("PlimoEngine.GUIStyle::Internal_Draw(PlimoEngine.GUIContent,"
                        "PlimoEngine.Internal_DrawArguments&)",
                        void (*)(ScriptingObjectPtr, InternalDrawArguments*));
    {
        LogCapture capture;
        // A null content is no error: it draws as empty text with a warning, and the scratch
        // content ends up with length 0.
        draw(nullptr, &arguments);
        EXPECT_TRUE(capture.Contains("GUIContent is null. Use GUIContent.none.", kLogModeWarning));
        EXPECT_EQ(GetScratchGUIContent().m_Text.length, 0);
    }

    // Drawing with a control ID records the tooltip when the mouse is over the control; the prefix label
    // converts into its own content.
    auto draw2 = BINDING("PlimoEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,PlimoEngine.Rect&,"
                         "PlimoEngine.GUIContent,System.Int32,System.Boolean)",
                         void (*)(void*, Rectf*, ScriptingObjectPtr, int32_t, bool));
    auto prefix = BINDING("PlimoEngine.GUIStyle::INTERNAL_CALL_Internal_DrawPrefixLabel(System.IntPtr,"
                          "PlimoEngine.Rect&,PlimoEngine.GUIContent,System.Int32,System.Boolean)",
                          void (*)(void*, Rectf*, ScriptingObjectPtr, int32_t, bool));
    state.clip.mouseInsideClip = 1;
    Rectf outside(100.0f, 100.0f, 10.0f, 10.0f);
    // The rectangle starts at 100 in both directions, so the mouse at (15, 15) misses it and the
    // tooltip "never" must not be recorded.
    draw2(&record, &outside, Content("Away", "never"), 5, false);
    EXPECT_EQ(state.mouseTooltip, nullptr);
    Rectf inside(10.0f, 10.0f, 10.0f, 10.0f);
    // This rectangle spans 10 to 20 in both directions and contains the mouse, so both the tooltip
    // text and its rectangle are stored.
    draw2(&record, &inside, Content("OK", "Accept"), 5, false);
    EXPECT_EQ(Utf8Of(state.mouseTooltip), "Accept");
    EXPECT_EQ(state.mouseTooltipRect.x, 10.0f);
    prefix(&record, &inside, Content("Label", "Prefix tip"), 6, false);
    EXPECT_EQ(Utf8Of(state.mouseTooltip), "Prefix tip");
    // The scratch content still holds "OK" from the earlier draw although the prefix label was
    // drawn after it, which shows that the two conversions use separate storage.
    EXPECT_EQ(Utf8Of(&GetScratchGUIContent().m_Text), "OK");
    EXPECT_EQ(Utf8Of(&GetPrefixLabelGUIContent().m_Text), "Label");
    // With the mouse outside the clip only the control holding the mouse records its tooltip.
    state.clip.mouseInsideClip = 0;
    state.interaction->hotControl = 9;
    // Control 9 holds the mouse, so control 5 records nothing even though the mouse lies within
    // its rectangle, and the previous tooltip stays.
    draw2(&record, &inside, Content("OK", "Held elsewhere"), 5, false);
    EXPECT_EQ(Utf8Of(state.mouseTooltip), "Prefix tip");
    // The control holding the mouse records its tooltip even though the mouse is outside its
    // rectangle.
    draw2(&record, &outside, Content("OK", "Holding"), 9, false);
    EXPECT_EQ(Utf8Of(state.mouseTooltip), "Holding");

    Rectf screen(1.0f, 2.0f, 3.0f, 4.0f);
    BINDING("PlimoEngine.GUIStyle::INTERNAL_CALL_SetMouseTooltip(System.String,PlimoEngine.Rect&)",
            void (*)(ScriptingStringPtr, Rectf*))
    (Text("Set by script"), &screen);
    EXPECT_EQ(Utf8Of(state.mouseTooltip), "Set by script");
    EXPECT_EQ(state.mouseTooltipRect.height, 4.0f);

    // Measuring: a fixed size answers directly.
    Vector2f size(-1.0f, -1.0f);
    BINDING(
        "PlimoEngine.GUIStyle::Internal_CalcSize(System.IntPtr,PlimoEngine.GUIContent,PlimoEngine.Vector2&)",
        void (*)(void*, ScriptingObjectPtr, Vector2f*))
    (&record, Content("Wide", ""), &size);
    EXPECT_EQ(size, Vector2f(50.0f, 20.0f));
    // The limits are smaller than the fixed size, yet the answer must stay 50 by 20: fixed sizes
    // win over constraints.
    Vector2f constraints(10.0f, 10.0f);
    size = Vector2f(-1.0f, -1.0f);
    BINDING("PlimoEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints(System.IntPtr,"
            "PlimoEngine.GUIContent,PlimoEngine.Vector2&,PlimoEngine.Vector2&)",
            void (*)(void*, ScriptingObjectPtr, Vector2f*, Vector2f*))
    (&record, Content("Wide", ""), &constraints, &size);
    EXPECT_EQ(size, Vector2f(50.0f, 20.0f));
    // The given width of 300 plays no part, since the fixed height answers directly.
    EXPECT_EQ(
        BINDING(
            "PlimoEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,PlimoEngine.GUIContent,System.Single)",
            float (*)(void*, ScriptingObjectPtr, float))(&record, Content("Tall", ""), 300.0f),
        20.0f);
    float minWidth = -1.0f, maxWidth = -1.0f;
    BINDING(
        "PlimoEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,PlimoEngine.GUIContent,System.Single&,"
        "System.Single&)",
        void (*)(void*, ScriptingObjectPtr, float*, float*))
    (&record, Content("", ""), &minWidth, &maxWidth);
    // With a fixed width there is no range, so the minimum and the maximum coincide.
    EXPECT_EQ(minWidth, 50.0f);
    EXPECT_EQ(maxWidth, 50.0f);
    Vector2f cursor(-1.0f, -1.0f);
    BINDING(
        "PlimoEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,PlimoEngine.Rect&,"
        "PlimoEngine.GUIContent,System.Int32,PlimoEngine.Vector2&)",
        void (*)(void*, Rectf*, ScriptingObjectPtr, int32_t, Vector2f*))
    (&record, &inside, Content("abc", ""), 2, &cursor);
    // The built-in font lays the text out: the bindings answer as the style does.
    GUIContent abc;
    new (&abc.m_Text) UTF16String("abc", kMemUTF16String);
    EXPECT_EQ(cursor, record.GetCursorPixelPosition(inside, abc, 2));
    // Keeps the comparison above from passing on a trivial answer: a cursor placed after two
    // characters must lie to the right of the rectangle's left edge.
    EXPECT_GT(cursor.x, inside.x);
    Vector2f point(1.0f, 1.0f);
    EXPECT_EQ(BINDING("PlimoEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex(System.IntPtr,"
                      "PlimoEngine.Rect&,PlimoEngine.GUIContent,PlimoEngine.Vector2&)",
                      int32_t(*)(void*, Rectf*, ScriptingObjectPtr, Vector2f*))(&record, &inside,
                                                                                Content("abc", ""), &point),
              record.GetCursorStringIndex(inside, abc, point));
    // The width of 100 is enough for the whole string, so the answer is its length, 3.
    EXPECT_EQ(BINDING("PlimoEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth(System.IntPtr,"
                      "System.String,System.Single)",
                      int32_t(*)(void*, ScriptingStringPtr, float))(&record, Text("abc"), 100.0f),
              3);
    // The built-in "Arial.ttf" spaces its lines as DejaVu Sans does at 16 pixels: 2384 of 2048 units per em.
    EXPECT_FLOAT_EQ(
        BINDING("PlimoEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)", float (*)(void*))(&record),
        16.0f * 2384.0f / 2048.0f);
    // The cursor and text selection draws that use this colour have no checked output; they have
    // only to run without raising.
    ColorRGBA color(1.0f, 1.0f, 1.0f, 1.0f);
    BINDING("PlimoEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor(System.IntPtr,PlimoEngine.Rect&,"
            "PlimoEngine.GUIContent,System.Int32,PlimoEngine.Color&)",
            void (*)(void*, Rectf*, ScriptingObjectPtr, int32_t, ColorRGBA*))
    (&record, &inside, Content("a", ""), 0, &color);
    InternalDrawWithTextSelectionArguments selection = {&record, inside, 0, 2, color, color, 0, 0, 0, 1, 0};
    BINDING("PlimoEngine.GUIStyle::Internal_DrawWithTextSelection(PlimoEngine.GUIContent,"
            "PlimoEngine.Internal_DrawWithTextSelectionArguments&)",
            void (*)(ScriptingObjectPtr, InternalDrawWithTextSelectionArguments*))
    (Content("ab", ""), &selection);

    // A null style address is reported and answers zero.
    {
        LogCapture capture;
        // Starts at -1 so that the zeros prove the call wrote the output even though it had no
        // style to measure with.
        size = Vector2f(-1.0f, -1.0f);
        BINDING("PlimoEngine.GUIStyle::Internal_CalcSize(System.IntPtr,PlimoEngine.GUIContent,PlimoEngine."
                "Vector2&)",
                void (*)(void*, ScriptingObjectPtr, Vector2f*))
        (nullptr, Content("x", ""), &size);
        EXPECT_EQ(size, Vector2f(0.0f, 0.0f));
        // An ASSERT, because the next line indexes the first entry and must not run on an empty
        // list.
        ASSERT_EQ(capture.Entries().size(), 1u);
        EXPECT_EQ(capture.Entries()[0].mode, kLogModeAssert);
    }
    BINDING("PlimoEngine.GUIStyle::Cleanup()", void (*)(ScriptingObjectPtr))(style);
}
