/*
 * Calls the script-facing bindings for logging, time, input, screen, rect offsets, gradients and
 * curves through function pointers looked up by their full managed signature. The first test
 * checks the registration table itself, and the others compare what a binding does with native
 * state, captured log entries or the managed exception it raises. The time scale, the held mouse
 * button and the console handler belong to the whole process, so the tests set them back after
 * use. Objects that own a native record are followed from construction to cleanup, including calls
 * made after the record has gone.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Managed/PlimoEngine/Animation/AnimationCurve.h"
#include "Managed/PlimoEngine/GUI/RectOffset.h"
#include "Managed/PlimoEngine/Rendering/Gradient.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Finalizers.h"
#include "Runtime/Core/Logging/LogEntry.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Bindings/InternalCallRegistration.h"
#include "Runtime/Mono/Scripting/ScriptingExceptions.h"
#include "Runtime/Mono/Scripting/ScriptingObject.h"
#include "Runtime/PlayerLoop/Input/InputManager.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

// GNU-style linkers define __start_ and __stop_ symbols around a section named like a C
// identifier, so this pair bounds the signature strings gathered in brenic_icalls. The stop symbol
// lies one past the last entry and must not be read.
extern "C" const char* const __start_brenic_icalls[];
extern "C" const char* const __stop_brenic_icalls[];

// Checks registration from both sides: each core key must be unique and resolve, and each
// signature in the linked section must resolve if its class has at least one key.
TEST(BindingRegistration, EveryKeyOnceAndEverySignatureOfABoundClassResolves)
{
    int count = 0;
    const char* const* keys = GetCoreInternalCallKeys(&count);
    std::set<std::string> unique;
    std::set<std::string> classes;
    for (int i = 0; i < count; ++i)
    {
        EXPECT_TRUE(unique.insert(keys[i]).second) << keys[i];
        const std::string key = keys[i];
        // The class is the text before "::", so "PlimoEngine.Time::set_timeScale" gives
        // "PlimoEngine.Time".
        classes.insert(key.substr(0, key.find("::")));
        // Keys hold no parameter list. One is appended that need not match the real method, so the
        // lookup has to succeed on the name alone.
        EXPECT_NE(brenic::ResolveInternalCall((key + "(System.Int32)").c_str()), nullptr) << key;
    }
    int checked = 0;
    for (const char* const* signature = __start_brenic_icalls; signature != __stop_brenic_icalls; ++signature)
    {
        const std::string text = *signature;
        // A class without any core key is left out. As soon as one of its methods is bound, all of
        // its listed signatures have to be.
        if (classes.count(text.substr(0, text.find("::"))) == 0)
            continue;
        ++checked;
        EXPECT_NE(brenic::ResolveInternalCall(text.c_str()), nullptr) << text;
    }
    // Without this the test would pass when the section is empty or no class name matches.
    EXPECT_GT(checked, 0);
}

TEST(ApplicationBindings, LogLevelsMapToEngineModes)
{
    auto log = BINDING(
        "PlimoEngine.DebugLogHandler::Internal_Log(PlimoEngine.LogType,System.String,PlimoEngine.Object)",
        void (*)(int32_t, ScriptingStringPtr, ScriptingObjectPtr));
    GameObject& context = NewGameObject("Context");
    ScriptingObjectPtr wrapper = Wrapper(&context);
    struct Case
    {
        int32_t level;
        int mode;
    };
    // Levels 7 and -1 are not known to the binding and get the same mode as level 1, so an
    // unexpected value is still logged.
    const Case cases[] = {{0, 0x4100},  {1, 0x204000}, {2, 0x4200},   {3, 0x4400},
                          {4, 0x24000}, {7, 0x204000}, {-1, 0x204000}};
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the count at one entry, whatever earlier cases logged.
        LogCapture capture;
        log(c.level, Text("said"), wrapper);
        std::vector<LogCapture::Entry> entries = capture.Entries();
        ASSERT_EQ(entries.size(), 1u) << c.level;
        EXPECT_EQ(entries[0].mode, c.mode) << c.level;
        // The reported position is a constant of the binding, not the place of the managed caller,
        // so it has to stay the same for every level.
        EXPECT_EQ(entries[0].file, "artifacts/generated/common/runtime/DebugBindings.gen");
        EXPECT_EQ(entries[0].line, 51);
        EXPECT_EQ(entries[0].instanceID, context.GetInstanceID());
    }
    // Off the main thread, and with a destroyed context, the entry carries no instance ID.
    {
        LogCapture capture;
        RunOnOtherThread([&] { log(3, Text("elsewhere"), wrapper); });
        ASSERT_EQ(capture.Entries().size(), 1u);
        EXPECT_EQ(capture.Entries()[0].instanceID, 0);
    }
    DestroyImmediate(&context);
    LogCapture capture;
    // The wrapper outlives its native object, so the binding must cope with a context that no
    // longer resolves and still write the message.
    log(3, Text("after"), wrapper);
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].instanceID, 0);
}

namespace
{
// The handler is a plain function pointer and cannot carry state, so the recorded lines go here.
std::vector<std::string> s_ConsoleLines;

// Expands the format as a real console handler would, which shows whether a caller passed its text
// as an argument or as the format itself. Lines longer than 255 characters are cut.
int RecordConsoleLine(int, const char* format, va_list args)
{
    char line[256];
    std::vsnprintf(line, sizeof line, format, args);
    s_ConsoleLines.push_back(line);
    return 0;
}
} // namespace

TEST(ApplicationBindings, LoggedExceptionsCarryTheContextOnTheMainThreadOnly)
{
    System::Object* exception = nullptr;
    try
    {
        // Raising and catching natively is how the test gets a complete managed exception object;
        // its message becomes "broken 7".
        Scripting::RaiseArgumentException("broken %d", 7);
    }
    catch (const brenic::ManagedException& raised)
    {
        exception = raised.exception;
    }
    ASSERT_NE(exception, nullptr);
    auto logException = BINDING("PlimoEngine.DebugLogHandler::Internal_LogException(System.Exception,"
                                "PlimoEngine.Object)",
                                void (*)(System::Exception*, ScriptingObjectPtr));
    GameObject& context = NewGameObject("Context");
    System::Exception* asException = static_cast<System::Exception*>(exception);
    struct Case
    {
        bool mainThread;
        int32_t instanceID;
    };
    // Both cases log the same exception with the same context, so the thread is the only thing
    // that can change the instance ID.
    for (const Case& c : {Case{true, context.GetInstanceID()}, Case{false, 0}})
    {
        LogCapture capture;
        if (c.mainThread)
            logException(asException, Wrapper(&context));
        else
            RunOnOtherThread([&] { logException(asException, Wrapper(&context)); });
        bool found = false;
        // Entries that do not mention the exception are passed over, and the flag makes sure that
        // at least one did.
        for (const LogCapture::Entry& entry : capture.Entries())
        {
            if (entry.message.find("broken 7") == std::string::npos)
                continue;
            found = true;
            EXPECT_EQ(entry.instanceID, c.instanceID) << c.mainThread;
        }
        EXPECT_TRUE(found) << c.mainThread;
    }
    DestroyImmediate(&context);
}

TEST(ApplicationBindings, LogWriterPrintsTextUnchangedAndNullNotAtAll)
{
    SetConsoleLogHandler(&RecordConsoleLine);
    auto write = BINDING("PlimoEngine.PlimoLogWriter::WriteStringToPlimoLog(System.String)",
                         void (*)(ScriptingStringPtr));
    // The percent signs would be expanded or dropped if the string were used as a format.
    write(Text("50% of %s\n"));
    // Null adds no line at all, not even an empty one, so the list below has exactly one element.
    write(nullptr);
    SetConsoleLogHandler(nullptr);
    EXPECT_EQ(s_ConsoleLines, std::vector<std::string>{"50% of %s\n"});
}

TEST(ApplicationBindings, TimeInputAndQuit)
{
    TimeManager& time = *FindTimeManager();
    auto setScale = BINDING("PlimoEngine.Time::set_timeScale(System.Single)", void (*)(float));
    {
        LogCapture log;
        setScale(100.0f);
        EXPECT_EQ(time.GetTimeScale(), 100.0f);
        // One value above the range, one below, and NaN, which fails every ordered comparison and
        // so slips through a check that only looks for "too small" or "too large". The limit of
        // 100 itself is accepted.
        for (float refused : {100.5f, -0.1f, NAN})
            setScale(refused);
        EXPECT_EQ(time.GetTimeScale(), 100.0f);
        EXPECT_EQ(log.Count("Time.timeScale is out of range. Needs to be between 0 and 100."), 3);
    }
    setScale(1.0f);
    EXPECT_EQ(BINDING("PlimoEngine.Time::get_deltaTime()", float (*)())(), time.GetDeltaTime());

    // An unknown axis name reads as zero instead of raising.
    EXPECT_EQ(BINDING("PlimoEngine.Input::GetAxis(System.String)",
                      float (*)(ScriptingStringPtr))(Text("NoSuchAxis")),
              0.0f);
    InputManager& input = *GetInputManager();
    // Mouse buttons are read from the key states, button n at key 323 + n, so key 325 is button 2.
    input.SetKeyState(323 + 2, true);
    auto held = BINDING("PlimoEngine.Input::GetMouseButton(System.Int32)", bool (*)(int32_t));
    EXPECT_TRUE(held(2));
    EXPECT_FALSE(held(0));
    input.SetKeyState(323 + 2, false);
    for (int32_t button : {7, -1})
    {
        Raised raised = RaisedBy([&] { held(button); });
        EXPECT_EQ(raised.type, "System.ArgumentException") << button;
        EXPECT_EQ(raised.message, "Invalid mouse button index.") << button;
    }
    input.SetMousePosition(12.0f, 34.0f);
    // Starts at ones so that the zero in z proves the binding wrote all three components.
    Vector3f mouse(1, 1, 1);
    BINDING("PlimoEngine.Input::INTERNAL_get_mousePosition(PlimoEngine.Vector3&)", void (*)(Vector3f*))
    (V(&mouse));
    EXPECT_EQ(mouse.x, 12.0f);
    EXPECT_EQ(mouse.y, 34.0f);
    EXPECT_EQ(mouse.z, 0.0f);
    EXPECT_EQ(BINDING("PlimoEngine.Application::get_platform()", int32_t(*)())(), 8);
    const Resolution screen = GetScreenManager().GetCurrentResolution();
    EXPECT_EQ(BINDING("PlimoEngine.Screen::get_width()", int32_t(*)())(), screen.width);
    EXPECT_EQ(BINDING("PlimoEngine.Screen::get_height()", int32_t(*)())(), screen.height);
    EXPECT_GT(BINDING("PlimoEngine.Time::get_realtimeSinceStartup()", float (*)())(), 0.0f);
}

// Follows the native record behind RectOffset, Gradient and AnimationCurve from construction
// through use to cleanup, after which the pointer must be null.
TEST(CurveBindings, ConstructorsMakeRecordsAndCleanupClearsThePointer)
{
    using brenic::ClassOf;
    // RectOffset through its managed constructor.
    ScriptingObjectPtr offsetObject = ScriptingObjectNew(ClassOf<PlimoEngine::RectOffset>());
    ScriptingObjectRunDefaultConstructor(offsetObject, nullptr);
    PlimoEngine::RectOffset* offset = static_cast<PlimoEngine::RectOffset*>(offsetObject);
    ASSERT_NE(offset->m_Native, nullptr);
    auto setLeft =
        BINDING("PlimoEngine.RectOffset::set_left(System.Int32)", void (*)(ScriptingObjectPtr, int32_t));
    auto setRight =
        BINDING("PlimoEngine.RectOffset::set_right(System.Int32)", void (*)(ScriptingObjectPtr, int32_t));
    auto horizontal = BINDING("PlimoEngine.RectOffset::get_horizontal()", int32_t(*)(ScriptingObjectPtr));
    setLeft(offset, INT32_MAX);
    setRight(offset, 1);
    // The sum wraps like unchecked managed arithmetic: 2147483647 + 1 gives -2147483648. Signed
    // overflow is undefined in C++, so the native side cannot rely on a plain int addition here.
    EXPECT_EQ(horizontal(offset), INT32_MIN);
    EXPECT_EQ(BINDING("PlimoEngine.RectOffset::get_left()", int32_t(*)(ScriptingObjectPtr))(offset),
              INT32_MAX);

    auto cleanup = BINDING("PlimoEngine.RectOffset::Cleanup()", void (*)(ScriptingObjectPtr));
    cleanup(offset);
    EXPECT_EQ(offset->m_Native, nullptr);
    // Cleaning up twice, or with no object, must do nothing, since a finaliser may follow an
    // explicit cleanup.
    cleanup(offset);
    cleanup(nullptr);
    // A wrapper whose record is gone and a null wrapper have to look the same to the script: same
    // exception type, same message.
    for (PlimoEngine::RectOffset* without : {offset, static_cast<PlimoEngine::RectOffset*>(nullptr)})
    {
        Raised raised = RaisedBy([&] { horizontal(without); });
        EXPECT_EQ(raised.type, "System.NullReferenceException");
        EXPECT_EQ(raised.message, "GetRef");
    }

    PlimoEngine::Gradient* gradient =
        static_cast<PlimoEngine::Gradient*>(ScriptingObjectNew(ClassOf<PlimoEngine::Gradient>()));
    ScriptingObjectRunDefaultConstructor(gradient, nullptr);
    ASSERT_NE(gradient->m_Ptr, nullptr);
    BINDING("PlimoEngine.Gradient::Cleanup()", void (*)(ScriptingObjectPtr))(gradient);
    EXPECT_EQ(gradient->m_Ptr, nullptr);

    // Keys sorted by time; evaluation between them.
    ScriptingArrayPtr keys =
        ScriptingArrayNew(ClassOf<PlimoEngine::Keyframe>(), sizeof(PlimoEngine::Keyframe), 3);
    // Out of order on purpose: 2, 0, 1 must come back as 0, 1, 2, each value being ten times its
    // time.
    const float times[] = {2, 0, 1};
    for (int i = 0; i < 3; ++i)
    {
        // Keyframes are stored inline in the array, so each is written in place through its
        // element address.
        PlimoEngine::Keyframe* key = static_cast<PlimoEngine::Keyframe*>(
            ScriptingArrayElementAddress(keys, i, sizeof(PlimoEngine::Keyframe)));
        *key = PlimoEngine::Keyframe();
        key->m_Time = times[i];
        key->m_Value = times[i] * 10.0f;
    }
    PlimoEngine::AnimationCurve* curve =
        static_cast<PlimoEngine::AnimationCurve*>(ScriptingObjectNew(ClassOf<PlimoEngine::AnimationCurve>()));
    // Init is called without running the managed constructor first, so the native curve read below
    // is the one Init made.
    BINDING("PlimoEngine.AnimationCurve::Init(PlimoEngine.Keyframe[])",
            void (*)(ScriptingObjectPtr, System::Array*))
    (curve, keys);
    const AnimationCurve<float>& native = *static_cast<AnimationCurve<float>*>(curve->m_Ptr);
    ASSERT_EQ(native.GetKeyCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(native.GetKey(i).time, static_cast<float>(i));
    // The keys say nothing about these two settings, so they are the defaults of a curve built by
    // Init.
    EXPECT_EQ(native.GetPreInfinity(), 2);
    EXPECT_EQ(native.GetRotationOrder(), 4);
    auto evaluate =
        BINDING("PlimoEngine.AnimationCurve::Evaluate(System.Single)", float (*)(ScriptingObjectPtr, float));
    // Time 1 falls exactly on the middle key, so the result is its value with no interpolation
    // error.
    EXPECT_EQ(evaluate(curve, 1.0f), 10.0f);
    BINDING("PlimoEngine.AnimationCurve::Cleanup()", void (*)(ScriptingObjectPtr))(curve);
    EXPECT_EQ(RaisedBy([&] { evaluate(curve, 1.0f); }).message, "GetRef");

    // The finaliser after an explicit Cleanup finds nothing to free (the sanitizer would see a double free).
    PlimoEngine::AnimationCurve* dropped =
        static_cast<PlimoEngine::AnimationCurve*>(ScriptingObjectNew(ClassOf<PlimoEngine::AnimationCurve>()));
    ScriptingObjectRunDefaultConstructor(dropped, nullptr);
    BINDING("PlimoEngine.AnimationCurve::Cleanup()", void (*)(ScriptingObjectPtr))(dropped);
    // Called directly so that the check does not depend on when a collection happens.
    dropped->Finalize();
    EXPECT_EQ(dropped->m_Ptr, nullptr);
}
