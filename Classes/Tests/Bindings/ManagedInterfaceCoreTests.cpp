/*
 * Calls the managed wrappers for logging, time, screen, URLs, quality, object handles and
 * preferences, and compares the outcome with what the native managers hold or the log captured.
 * These managers are process-wide, so cases that add log hooks or change the time scale or
 * preferences undo that before they end. The last case works differently: it walks the table of
 * internal calls that the linker gathers, checks the spelling of each engine signature with a
 * small parser, and resolves it to a function. That parser is then tried on good and bad samples.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/Core/Application.h"
#include "Managed/PlimoEngine/Core/Debug.h"
#include "Managed/PlimoEngine/Core/Object.h"
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/OpenURL/OpenURL.h"
#include "Platform/UserDefaults/PreferenceStore.h"
#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Lighting/Settings/QualitySettings.h"
#include "Runtime/PlayerLoop/Screen/ScreenManager.h"
#include "Runtime/PlayerLoop/Time/TimeManager.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The managed interface's core classes on the engine started as the player starts it: each wrapper
// reaches its binding and the engine's real managers.

using brenic::Ref;

namespace
{
Ref<System::String> S(const char* text)
{
    return brenic::Strings::FromUtf8(text);
}

// A null reference becomes "<null>", so a failed expectation tells it apart from an empty string.
std::string U(Ref<System::String> text)
{
    return text ? brenic::Strings::ToUtf8(text).c_str() : "<null>";
}

// Takes the native object and returns its managed wrapper as the base Object type, which is what
// the handle cases work with.
Ref<PlimoEngine::Object> HandleOf(void* object)
{
    return Ref<PlimoEngine::Object>::FromObject(static_cast<System::Object*>(Wrapper(object)));
}
} // namespace

namespace BindingTests
{
// Log hooks that write down what they heard; the threaded one may hear from any thread.
class LogHooks : public System::Object
{
    PLIMO_CLASS(LogHooks, System::Object)
public:
    // Static, to match a delegate made without a target; the second string is ignored.
    static void OnMain(Ref<System::String> text, Ref<System::String>, int32_t type)
    {
        Heard("main", text, type);
    }
    static void OnAny(Ref<System::String> text, Ref<System::String>, int32_t type)
    {
        Heard("any", text, type);
    }
    static void Heard(const char* who, Ref<System::String> text, int32_t type)
    {
        const std::string said = brenic::Strings::ToUtf8(text).c_str();
        // Keeps messages that start with "hook " and drops the rest, so unrelated engine logging
        // cannot upset the expected list.
        if (said.rfind("hook ", 0) != 0)
            return;
        // OnAny may run on a worker while the main thread is logging, so the list is changed under
        // the lock.
        std::lock_guard<std::mutex> lock(s_Lock);
        s_Heard.push_back(std::string(who) + " " + said + " " + std::to_string(type));
    }
    static std::mutex s_Lock;
    static std::vector<std::string> s_Heard;
};
std::mutex LogHooks::s_Lock;
std::vector<std::string> LogHooks::s_Heard;
} // namespace BindingTests

PLIMO_DESCRIBE(BindingTests::LogHooks, kBindingTestImage, "BindingTests", "LogHooks")
{
    // The test finds the two hooks by these strings, so they must match the names it passes to
    // FindMethod.
    d.Method("OnMain", &BindingTests::LogHooks::OnMain);
    d.Method("OnAny", &BindingTests::LogHooks::OnAny);
}

TEST(ManagedInterfaceCore, EngineLogMessagesReachTheApplicationHooksByThread)
{
    using BindingTests::LogHooks;
    auto hook = [](const char* name)
    {
        // No target object, since the hooks are static; the method is found by name on the
        // described class.
        return brenic::NewDelegate<PlimoEngine::LogMessageHandler>(
            nullptr, brenic::FindMethod(brenic::ClassOf<LogHooks>(), name, -1));
    };
    Ref<PlimoEngine::LogMessageHandler> onMain = hook("OnMain");
    Ref<PlimoEngine::LogMessageHandler> onAny = hook("OnAny");
    PlimoEngine::Application::add_logMessageReceived(onMain);
    PlimoEngine::Application::add_logMessageReceivedThreaded(onAny);
    LogHooks::s_Heard.clear();
    LogReport(kLogModeWarning, 0, "hook on main");
    // A thread the runtime has never seen: the engine attaches it before the hook runs.
    std::thread worker([] { LogReport(kLogModeError, 0, "hook on worker"); });
    // Joining first makes the worker's entry certain to be in the list, and lets the test read the
    // list without the lock.
    worker.join();
    // The same delegate references are passed as were added. The message logged after this must
    // add nothing, so the list stays at three entries.
    PlimoEngine::Application::remove_logMessageReceived(onMain);
    PlimoEngine::Application::remove_logMessageReceivedThreaded(onAny);
    LogReport(kLogModeWarning, 0, "hook after removal");
    // Each entry is hook, text and type: the warning arrives as 2 and the error as 0. The worker's
    // message has no "main" entry, because the plain hook does not hear other threads.
    const std::vector<std::string> expected = {"main hook on main 2", "any hook on main 2",
                                               "any hook on worker 0"};
    EXPECT_EQ(LogHooks::s_Heard, expected);
}

TEST(ManagedInterfaceCore, TimeScaleOutsideTheRangeIsRefusedWithItsError)
{
    TimeManager& time = *FindTimeManager();
    // The scale is shared by the whole engine, so it is kept here and put back after the loop.
    const float before = time.GetTimeScale();
    struct Case
    {
        float scale;
        bool accepted;
    };
    // Both ends, 0 and 100, are accepted, and 100.0001f is still a distinct float above 100. NaN
    // needs its own case because it compares false with both limits, so a check for "below 0 or
    // above 100" would let it through.
    const Case cases[] = {{0.0f, true},   {100.0f, true},         {2.5f, true},      {101.0f, false},
                          {-1.0f, false}, {std::nanf(""), false}, {100.0001f, false}};
    for (const Case& c : cases)
    {
        // Starts from 1 each time, so a refused value shows as an unchanged 1 and not as the
        // result of the case before.
        time.SetTimeScale(1.0f);
        // A new capture per value, so an error logged for one scale cannot satisfy the check for
        // another.
        LogCapture capture;
        PlimoEngine::Time::set_timeScale(c.scale);
        if (c.accepted)
        {
            EXPECT_EQ(time.GetTimeScale(), c.scale);
            EXPECT_TRUE(capture.Entries().empty()) << c.scale;
        }
        else
        {
            EXPECT_EQ(time.GetTimeScale(), 1.0f) << c.scale;
            EXPECT_TRUE(capture.Contains("Time.timeScale is out of range. Needs to be between 0 and 100."))
                << c.scale;
        }
    }
    time.SetTimeScale(before);
    EXPECT_GE(PlimoEngine::Time::get_deltaTime(), 0.0f);
    const float real = PlimoEngine::Time::get_realtimeSinceStartup();
    EXPECT_GT(real, 0.0f);
    // Equal is allowed, since two reads close together may give the same time; going backwards is
    // not.
    EXPECT_GE(PlimoEngine::Time::get_realtimeSinceStartup(), real);
}

TEST(ManagedInterfaceCore, ApplicationAndScreenAnswerFromTheEngine)
{
    EXPECT_EQ(PlimoEngine::Application::get_platform(), 8);
    // Compared with the current resolution and not with fixed numbers, so the case holds on a
    // screen of any size.
    EXPECT_EQ(PlimoEngine::Screen::get_width(), GetScreenManager().GetCurrentResolution().width);
    EXPECT_EQ(PlimoEngine::Screen::get_height(), GetScreenManager().GetCurrentResolution().height);
}

// The URL is handed over as it is: with no opener configured nothing runs.
TEST(ManagedInterfaceCore, OpenURLAndQualityLevelReachThePlatformAndTheQualitySettings)
{
    // Full of characters that a shell would interpret: $(...), backticks, a semicolon, a pipe and
    // both quotes. The exact comparison shows that none is escaped, expanded or cut off.
    const char* const url = "https://example.invalid/?q=$(touch x)&r=`id`;|\"'";
    PlimoEngine::Application::OpenURL(S(url));
    EXPECT_STREQ(GetLastOpenedURL(), url);

    // The loaded settings have two levels: a request is clamped to them and kept in the preferences.
    QualitySettings& quality = GetQualitySettings();
    // The expectations below depend on exactly two levels, 0 and 1, so the case stops here if the
    // settings differ.
    ASSERT_EQ(quality.GetLevelCount(), 2);
    for (int32_t level : {3, -1})
    {
        ::PlayerPrefs::SetInt("PlimoGraphicsQuality", 9);
        // Request 3 is clamped to 1 and -1 to 0, and the second argument is tried both ways. The
        // preference was set to 9 just before, so a correct value there must have been written by
        // this call.
        PlimoEngine::QualitySettings::SetQualityLevel(level, level > 0);
        const int expected = level > 0 ? 1 : 0;
        EXPECT_EQ(quality.GetCurrentIndex(), expected) << level;
        EXPECT_EQ(::PlayerPrefs::GetInt("PlimoGraphicsQuality", -1), expected) << level;
    }
    ::PlayerPrefs::DeleteKey("PlimoGraphicsQuality");
}

TEST(ManagedInterfaceCore, EngineObjectHandlesFollowTheirNativeObjects)
{
    GameObject& gameObject = NewGameObject("Handle");
    Ref<PlimoEngine::Object> handle = HandleOf(&gameObject);
    EXPECT_EQ(handle->GetInstanceID(), gameObject.GetInstanceID());
    EXPECT_EQ(PlimoEngine::Object::s_InstanceIDOffset, 8);
    EXPECT_EQ(U(handle->get_name()), "Handle");
    handle->set_name(S("Renamed"));
    EXPECT_STREQ(gameObject.GetName(), "Renamed");
    EXPECT_EQ(U(handle->ToString()), "Renamed (PlimoEngine.GameObject)");
    EXPECT_TRUE(PlimoEngine::Object::DoesObjectWithInstanceIDExist(gameObject.GetInstanceID()));
    EXPECT_FALSE(PlimoEngine::Object::DoesObjectWithInstanceIDExist(0));

    // Taken while the object is alive: afterwards the native reference is dead and the handle
    // itself answers 0.
    const int32_t id = gameObject.GetInstanceID();
    PlimoEngine::Object::DestroyImmediate(handle);
    // The handle lives on: not null for a reference test, null for the engine-object test.
    ASSERT_TRUE(static_cast<bool>(handle));
    EXPECT_TRUE(PlimoEngine::Object::op_Equality(handle, nullptr));
    EXPECT_TRUE(handle->Equals(nullptr));
    EXPECT_EQ(handle->GetInstanceID(), 0);
    EXPECT_EQ(U(handle->ToString()), "null");
    EXPECT_FALSE(PlimoEngine::Object::DoesObjectWithInstanceIDExist(id));
    // Asking a dead handle for its id or its text is allowed, but reading the name needs the
    // native object and raises.
    const Raised raised = RaisedBy([&] { handle->get_name(); });
    EXPECT_EQ(raised.type, "System.NullReferenceException");
    // Destroying a destroyed handle again does nothing.
    EXPECT_EQ(RaisedBy([&] { PlimoEngine::Object::Destroy(handle); }).type, "");
}

TEST(ManagedInterfaceCore, DebugMessagesReachTheEngineLogWithTheirContextOnTheMainThreadOnly)
{
    GameObject& context = NewGameObject("Context");
    Ref<PlimoEngine::Object> handle = HandleOf(&context);
    {
        // Each block has its own capture, so the counts and indexes of the second do not include
        // the messages of the first.
        LogCapture capture;
        PlimoEngine::Debug::Log(nullptr);
        PlimoEngine::Debug::LogWarning(S("careful"), handle);
        const std::vector<LogCapture::Entry> entries = capture.Entries();
        ASSERT_EQ(entries.size(), 2u);
        // Checks how the message begins, so text that follows it in the entry does not matter. A
        // null message is logged as "Null".
        EXPECT_EQ(entries[0].message.rfind("Null", 0), 0u);
        EXPECT_EQ(entries[1].message.rfind("careful", 0), 0u);
        EXPECT_EQ(entries[1].instanceID, context.GetInstanceID());
    }
    {
        LogCapture capture;
        // The same context is passed from another thread: the message still arrives, but its entry
        // carries id 0 in place of the object's.
        RunOnOtherThread([&] { PlimoEngine::Debug::LogWarning(S("elsewhere"), handle); });
        ASSERT_EQ(capture.Entries().size(), 1u);
        EXPECT_EQ(capture.Entries()[0].instanceID, 0);
    }
    DestroyImmediate(&context);
}

TEST(ManagedInterfaceCore, PreferencesKeepKindsAndKeysAndSurviveAReopen)
{
    using PlimoEngine::PlayerPrefs;
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt(S("count"), 5);
    PlayerPrefs::SetFloat(S("volume"), 0.75f);
    PlayerPrefs::SetString(S("name"), S("Ada"));
    // Stored under a key with '@', yet the table below expects it back under both "a@b" and "a_b".
    PlayerPrefs::SetInt(S("a@b"), 3);
    // Both arguments null: stores an empty string under the empty key. That is why the table's ""
    // row reads "" and not the default "-".
    PlayerPrefs::SetString(nullptr, nullptr);

    struct Read
    {
        const char* key;
        int32_t asInt;
        float asFloat;
        const char* asString;
    };
    // Defaults -1, -1 and "-": a read of another kind answers the default.
    const Read reads[] = {
        {"count", 5, -1.0f, "-"}, {"volume", -1, 0.75f, "-"}, {"name", -1, -1.0f, "Ada"},
        {"a_b", 3, -1.0f, "-"},   {"a@b", 3, -1.0f, "-"},     {"missing", -1, -1.0f, "-"},
        {"", -1, -1.0f, ""},
    };
    // The first pass reads what was just set; its end saves and reloads the store, so the second
    // pass checks the same values as they come back from the file.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const Read& r : reads)
        {
            EXPECT_EQ(PlayerPrefs::GetInt(S(r.key), -1), r.asInt) << r.key << pass;
            EXPECT_EQ(PlayerPrefs::GetFloat(S(r.key), -1.0f), r.asFloat) << r.key << pass;
            EXPECT_EQ(U(PlayerPrefs::GetString(S(r.key), S("-"))), r.asString) << r.key << pass;
        }
        // The null key is the empty key; the one-argument forms default to 0, 0 and "".
        EXPECT_TRUE(PlayerPrefs::HasKey(nullptr));
        EXPECT_EQ(PlayerPrefs::GetInt(S("missing")), 0);
        EXPECT_EQ(PlayerPrefs::GetFloat(S("missing")), 0.0f);
        // "count" holds an integer, so reading it as a string gives the default, here the empty
        // string.
        EXPECT_EQ(U(PlayerPrefs::GetString(S("count"))), "");
        EXPECT_EQ(U(PlayerPrefs::GetString(S("missing"), nullptr)), "");
        // Written, then read back by a store that starts again from the file.
        PlayerPrefs::Save();
        ::PlayerPrefs::ReloadForTests();
    }

    PlayerPrefs::DeleteKey(S("count"));
    EXPECT_FALSE(PlayerPrefs::HasKey(S("count")));
    EXPECT_TRUE(PlayerPrefs::HasKey(S("name")));
    PlayerPrefs::DeleteAll();
    for (const Read& r : reads)
        EXPECT_FALSE(PlayerPrefs::HasKey(S(r.key))) << r.key;
    // Saved and reloaded once more, to show that the deletion reached the file and not just the
    // values in memory.
    PlayerPrefs::Save();
    ::PlayerPrefs::ReloadForTests();
    EXPECT_FALSE(PlayerPrefs::HasKey(S("name")));
}

// Bounds that the linker supplies for the section named brenic_icalls. The stop symbol is one past
// the last entry, so the walk ends before reading it.
extern "C" const char* const __start_brenic_icalls[];
extern "C" const char* const __stop_brenic_icalls[];

namespace
{
// Accepts a full type name with its namespace, optionally followed by array brackets and a final
// '&'. "System.Int32[]&" loses the '&', then the "[]", and passes as "System.Int32"; plain
// "Object" fails for want of a point.
bool IsTypeName(const std::string& type)
{
    std::string name = type;
    if (!name.empty() && name.back() == '&')
        name.pop_back();
    while (name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0)
        name.resize(name.size() - 2);
    if (name.empty() || name.find('.') == std::string::npos)
        return false;
    // '/' separates a nested type and '`' precedes a generic's parameter count. The cast is needed
    // because isalnum is undefined for negative char values.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '/' && c != '_' && c != '`')
            return false;
    return name.front() != '.' && name.back() != '.' && name.back() != '/';
}

// What is wrong with a call signature of the managed side; empty when it is well formed.
std::string SignatureFault(const std::string& signature)
{
    const size_t colons = signature.find("::");
    const size_t open = signature.find('(');
    if (signature.find_first_of(" \t\n") != std::string::npos)
        return "blank";
    // A missing "::" is tested first, so back() is not reached for an empty signature.
    if (colons == std::string::npos || open == std::string::npos || open < colons || signature.back() != ')')
        return "shape";
    const std::string declaring = signature.substr(0, colons);
    if (declaring.rfind("PlimoEngine", 0) != 0 || !IsTypeName(declaring))
        return "class";
    // For "PlimoEngine.Application::Quit()" colons is 23 and open is 29, which leaves 29 - 23 - 2
    // = 4 characters: "Quit".
    const std::string method = signature.substr(colons + 2, open - colons - 2);
    // A native constructor is the one name with a point.
    if (method.empty() || (method != ".ctor" && method.find_first_of(".:/()") != std::string::npos))
        return "method";
    std::vector<std::string> arguments;
    const std::string list = signature.substr(open + 1, signature.size() - open - 2);
    // An empty list gives no arguments; otherwise the loop leaves by the break. After a trailing
    // comma one more, empty, argument is added, which IsTypeName then refuses.
    for (size_t start = 0; !list.empty();)
    {
        const size_t comma = list.find(',', start);
        arguments.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    for (const std::string& argument : arguments)
        if (!IsTypeName(argument))
            return "argument " + argument;
    // A static call standing for an instance method lists the receiver's type first.
    if (method.rfind("INTERNAL_CALL_", 0) == 0)
    {
        brenic::ClassRecord* klass = nullptr;
        // Splits at the last point: "PlimoEngine.AI.NavMeshPath" gives namespace "PlimoEngine.AI"
        // and class "NavMeshPath". The point exists, since IsTypeName has already accepted the
        // name.
        const size_t point = declaring.rfind('.');
        if (const brenic::ImageRecord* image = brenic::FindImage("PlimoEngine.dll"))
            klass = brenic::FindClass(image, declaring.substr(0, point).c_str(),
                                      declaring.substr(point + 1).c_str());
        const std::string wrapped = method.substr(std::strlen("INTERNAL_CALL_"));
        const brenic::MethodRecord* instance =
            klass != nullptr ? brenic::FindMethod(klass, wrapped.c_str(), -1, brenic::kSearchInstanceOnly)
                             : nullptr;
        // When the image, class or instance method is not found, instance is null and the receiver
        // rule is not applied.
        if (instance != nullptr && (arguments.empty() || arguments[0] != declaring))
            return "receiver not first";
    }
    return "";
}
} // namespace

TEST(ManagedInterfaceCore, EveryCallTheInterfaceMakesResolvesAndIsWellFormed)
{
    int checked = 0;
    for (const char* const* entry = __start_brenic_icalls; entry != __stop_brenic_icalls; ++entry)
    {
        const std::string signature = *entry;
        // The table may hold calls of other libraries; those are passed over and not counted.
        if (signature.rfind("PlimoEngine", 0) != 0)
            continue;
        ++checked;
        EXPECT_EQ(SignatureFault(signature), "") << signature;
        EXPECT_NE(brenic::ResolveInternalCall(signature.c_str()), nullptr) << signature;
    }
    // Without this an empty table would let the loop pass with nothing checked.
    EXPECT_GT(checked, 0);

    // The checker itself: faults it must see.
    const struct
    {
        const char* signature;
        bool wellFormed;
    } probes[] = {
        {"PlimoEngine.Object::Destroy(PlimoEngine.Object,System.Single)", true},
        {"PlimoEngine.Mesh::SetIndices(System.Int32[],PlimoEngine.Mesh/InternalShaderChannel,System.Single&)",
         true},
        {"PlimoEngine.Application::Quit()", true},
        {"PlimoEngine.AI.NavMeshPath::.ctor()", true},
        {"PlimoEngine.Object::.Destroy()", false},
        {"PlimoEngine.Object::Destroy(PlimoEngine.Object, System.Single)", false},
        {"PlimoEngine.Object::Destroy", false},
        {"PlimoEngine.Object::Destroy(Object)", false},
        {"PlimoEngine.Object::Destroy(PlimoEngine.Object,)", false},
        {"PlimoEngine.Object:Destroy()", false},
    };
    // Compares just whether a fault was found, not which one. The bad samples cover a point in the
    // method name, a blank, missing parentheses, a type without namespace, a trailing comma and a
    // single colon.
    for (const auto& p : probes)
        EXPECT_EQ(SignatureFault(p.signature).empty(), p.wellFormed) << p.signature;
}
