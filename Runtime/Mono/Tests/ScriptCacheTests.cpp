/*
 * Tests how script classes are turned into method caches, how those caches are shared and counted,
 * and how managed classes, methods and engine types are looked up. Small managed classes are
 * declared in C++ and then described to the scripting runtime, which ties message names such as
 * Update to C++ methods of chosen signatures. Cache tests either build a private cache and inspect
 * its method table and the captured log, or acquire shared caches through the scripting manager's
 * registry. Each acquired cache must be released exactly once, because several tests end by
 * expecting the registry to hold nothing for their classes.
 */
#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Platform/Brenic/Describe.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Scripting/ScriptingRuntimeServices.h"
#include "Runtime/Mono/ScriptingManager/ScriptingClassLookup.h"
#include "Runtime/Mono/ScriptingManager/ScriptingManager.h"
#include "Runtime/Mono/Scripts/MonoScriptCache.h"
#include "Runtime/Mono/Scripts/ScriptMethodChecks.h"
#include "Runtime/Mono/Tests/BridgeTestClasses.h"
#include "Runtime/Mono/Tests/ScriptingTestClasses.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"
#include "Runtime/SceneGraph/Messages/MessageDef.h"
#include "Runtime/SceneGraph/Types/TypeRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using brenic::ClassOf;
using brenic::Ref;

// Script classes whose message methods are registered by hand, so that each case says exactly which
// methods, in which order, with which signature a class has.
namespace PlimoEngineStandIn
{
class Texture : public Object
{
    PLIMO_CLASS(Texture, Object)
};
class RenderTexture : public Texture
{
    PLIMO_CLASS(RenderTexture, Texture)
};
class MonoBehaviour : public Object
{
    PLIMO_CLASS(MonoBehaviour, Object)
};
class ScriptableObject : public Object
{
    PLIMO_CLASS(ScriptableObject, Object)
};
class RPC : public System::Attribute
{
    PLIMO_CLASS(RPC, System::Attribute)
};
class GameObject : public Object
{
    PLIMO_CLASS(GameObject, Object)
};
// Every class but the script asset class declares the default order 0; that one declares 25.
class AttributeHelperEngine : public System::Object
{
    PLIMO_CLASS(AttributeHelperEngine, System::Object)
public:
    // A build given order 0 is expected to end up with this method's answer as its execution
    // order, while a non-zero order is kept as given.
    static int32_t GetDefaultExecutionOrderFor(Ref<System::Object> type);
};
} // namespace PlimoEngineStandIn

namespace CacheTests
{
using Behaviour = PlimoEngineStandIn::MonoBehaviour;
using Texture = PlimoEngineStandIn::Texture;
using Enumerator = Ref<System::Collections::IEnumerator>;

class Base : public Behaviour
{
    PLIMO_CLASS(Base, Behaviour)
public:
    // The bodies stay empty because the tests only look at which method fills an entry and what
    // its signature is. The C++ names are free; the message name comes from the description
    // further down.
    void Tick() {}
    void Late() {}
};
// Update again (derived wins), two OnEnable overloads (the first declared wins), a static FixedUpdate.
class Derived : public Base
{
    PLIMO_CLASS(Derived, Base)
public:
    void Tick2() {}
    void Enable() {}
    void EnableWith(int32_t) {}
    static void StaticFixed() {}
};
class Coroutines : public Behaviour
{
    PLIMO_CLASS(Coroutines, Behaviour)
public:
    // Only the return type matters here: a Start that returns an enumerator must land in the
    // coroutine entry, while an Update that does so must be rejected.
    Enumerator Begin() { return Enumerator(); }
    Enumerator Tick() { return Enumerator(); }
};
class WithParameters : public Behaviour
{
    PLIMO_CLASS(WithParameters, Behaviour)
public:
    void Tick(int32_t) {}
    // One parameter where OnRenderImage needs two, so the parameter count is rejected before types
    // could matter.
    void RenderOne(Ref<Texture>) {}
    void NetworkNone() {}
};
class RenderTextures : public Behaviour
{
    PLIMO_CLASS(RenderTextures, Behaviour)
public:
    // Texture is the base of RenderTexture, and this signature is expected to be accepted although
    // the error text for a mismatch names RenderTexture. An exact type match is therefore not
    // required.
    void Render(Ref<Texture>, Ref<Texture>) {}
};
class RenderNumbers : public Behaviour
{
    PLIMO_CLASS(RenderNumbers, Behaviour)
public:
    // The count of two is right and only the types are wrong, which separates the type error from
    // the count error that WithParameters produces.
    void Render(int32_t, int32_t) {}
};
// Remote calls: only the marked instance methods count, the base's too.
class Networked : public Derived
{
    PLIMO_CLASS(Networked, Derived)
public:
    void Hello() {}
    void Unmarked() {}
    // Carries the RPC mark in its description but is static, so it shows that the mark alone does
    // not get a method registered.
    static void StaticCall() {}
};
class Asset : public PlimoEngineStandIn::ScriptableObject
{
    PLIMO_CLASS(Asset, PlimoEngineStandIn::ScriptableObject)
};
class Unrelated : public System::Object
{
    PLIMO_CLASS(Unrelated, System::Object)
};
// Engine messages with every kind of parameter check.
class Messages : public Behaviour
{
    PLIMO_CLASS(Messages, Behaviour)
public:
    // Each signature below is picked to pass or fail its own message's check: a parameter where
    // none is allowed, two where at most one is, an int where a bool is required, and matching
    // ones beside them.
    void Visible(int32_t) {}
    void Invisible() {}
    void Quit(int32_t, int32_t) {}
    void Pause(bool) {}
    void Focus(int32_t) {}
    void Level(int32_t) {}
    void Particle(Ref<PlimoEngineStandIn::GameObject>) {}
    void Joint(Ref<System::Object>) {}
};
// A script named like an engine class.
class GameObject : public Behaviour
{
    PLIMO_CLASS(GameObject, Behaviour)
};
} // namespace CacheTests

PLIMO_DESCRIBE(PlimoEngineStandIn::Texture, kEngineStandInImage, "PlimoEngine", "Texture")
{
}
PLIMO_DESCRIBE(PlimoEngineStandIn::RenderTexture, kEngineStandInImage, "PlimoEngine", "RenderTexture")
{
}
PLIMO_DESCRIBE(PlimoEngineStandIn::MonoBehaviour, kEngineStandInImage, "PlimoEngine", "MonoBehaviour")
{
}
PLIMO_DESCRIBE(PlimoEngineStandIn::ScriptableObject, kEngineStandInImage, "PlimoEngine", "ScriptableObject")
{
}
PLIMO_DESCRIBE(PlimoEngineStandIn::AttributeHelperEngine, kEngineStandInImage, "PlimoEngine",
               "AttributeHelperEngine")
{
    d.Method("GetDefaultExecutionOrderFor",
             &PlimoEngineStandIn::AttributeHelperEngine::GetDefaultExecutionOrderFor);
}
int32_t PlimoEngineStandIn::AttributeHelperEngine::GetDefaultExecutionOrderFor(Ref<System::Object> type)
{
    // Compares class identity, so only Asset itself gets 25; a class derived from it would get 0.
    return ScriptingClassFromSystemTypeObject(type.Get()) == ClassOf<CacheTests::Asset>() ? 25 : 0;
}
PLIMO_DESCRIBE(CacheTests::Base, kScriptingTestImage, "CacheTests", "Base")
{
    // The string is the name the runtime sees and the message it answers; the C++ method behind it
    // supplies the signature. Changing either one changes what the tests below observe.
    d.Method("Update", &CacheTests::Base::Tick);
    d.Method("LateUpdate", &CacheTests::Base::Late);
}
PLIMO_DESCRIBE(CacheTests::Derived, kScriptingTestImage, "CacheTests", "Derived")
{
    d.Method("Update", &CacheTests::Derived::Tick2);
    // The order of the two OnEnable lines is part of the test. Enable takes no parameters and
    // comes first, so it must win; swapping the lines would make the one-parameter overload the
    // first declared.
    d.Method("OnEnable", &CacheTests::Derived::Enable);
    d.Method("OnEnable", &CacheTests::Derived::EnableWith);
    d.Method("FixedUpdate", &CacheTests::Derived::StaticFixed);
}
PLIMO_DESCRIBE(CacheTests::Coroutines, kScriptingTestImage, "CacheTests", "Coroutines")
{
    d.Method("Start", &CacheTests::Coroutines::Begin);
    d.Method("Update", &CacheTests::Coroutines::Tick);
}
PLIMO_DESCRIBE(CacheTests::WithParameters, kScriptingTestImage, "CacheTests", "WithParameters")
{
    d.Method("Update", &CacheTests::WithParameters::Tick);
    d.Method("OnRenderImage", &CacheTests::WithParameters::RenderOne);
    d.Method("OnSerializeNetworkView", &CacheTests::WithParameters::NetworkNone);
}
PLIMO_DESCRIBE(CacheTests::RenderTextures, kScriptingTestImage, "CacheTests", "RenderTextures")
{
    d.Method("OnRenderImage", &CacheTests::RenderTextures::Render);
}
PLIMO_DESCRIBE(CacheTests::RenderNumbers, kScriptingTestImage, "CacheTests", "RenderNumbers")
{
    d.Method("OnRenderImage", &CacheTests::RenderNumbers::Render);
}
PLIMO_DESCRIBE(PlimoEngineStandIn::RPC, kEngineStandInImage, "PlimoEngine", "RPC")
{
}
PLIMO_DESCRIBE(CacheTests::Networked, kScriptingTestImage, "CacheTests", "Networked")
{
    // The attribute is attached to the method just described, so Hello and StaticCall are marked
    // and Unmarked is not.
    d.Method("Hello", &CacheTests::Networked::Hello).Attr<PlimoEngineStandIn::RPC>();
    d.Method("Unmarked", &CacheTests::Networked::Unmarked);
    d.Method("StaticCall", &CacheTests::Networked::StaticCall).Attr<PlimoEngineStandIn::RPC>();
}
PLIMO_DESCRIBE(CacheTests::Asset, kScriptingTestImage, "CacheTests", "Asset")
{
}
PLIMO_DESCRIBE(CacheTests::Unrelated, kScriptingTestImage, "CacheTests", "Unrelated")
{
}
PLIMO_DESCRIBE(PlimoEngineStandIn::GameObject, kEngineStandInImage, "PlimoEngine", "GameObject")
{
}
PLIMO_DESCRIBE(CacheTests::Messages, kScriptingTestImage, "CacheTests", "Messages")
{
    d.Method("OnBecameVisible", &CacheTests::Messages::Visible);
    d.Method("OnBecameInvisible", &CacheTests::Messages::Invisible);
    d.Method("OnApplicationQuit", &CacheTests::Messages::Quit);
    d.Method("OnApplicationPause", &CacheTests::Messages::Pause);
    d.Method("OnApplicationFocus", &CacheTests::Messages::Focus);
    d.Method("OnLevelWasLoaded", &CacheTests::Messages::Level);
    d.Method("OnParticleCollision", &CacheTests::Messages::Particle);
    d.Method("OnJointBreak", &CacheTests::Messages::Joint);
}
// Shares its short name with the engine class described above but has another namespace and image,
// so a lookup that went by short name alone would confuse the two.
PLIMO_DESCRIBE(CacheTests::GameObject, kScriptingTestImage, "CacheTests", "GameObject")
{
}

namespace
{
// Returns null for an empty entry, so a test can compare against nullptr to say that no method was
// stored.
const char* MethodName(const MonoScriptCache& cache, int index)
{
    return cache.methods[index] ? ScriptingMethodGetName(cache.methods[index]) : nullptr;
}

// Unlike MethodName this does not check for an empty entry, so callers assert that the entry is
// filled first.
int ParameterCount(const MonoScriptCache& cache, int index)
{
    return ScriptingMethodGetParamCount(cache.methods[index]);
}

// Gives back the holder's reference instead of deleting the cache, since a cache's lifetime is
// governed by its reference count.
struct CacheDeleter
{
    void operator()(MonoScriptCache* cache) const { cache->Release(); }
};
typedef std::unique_ptr<MonoScriptCache, CacheDeleter> CacheHolder;

// Builds a cache without going through AcquireScriptCache. Its count is 1, the caller's own
// reference, where an acquired cache also carries one for the registry. Each call therefore runs
// the method checks and their logging afresh, which the log tests rely on.
CacheHolder Build(ScriptingClassPtr klass)
{
    return CacheHolder(BuildScriptMethodCache(klass, nullptr, 0));
}
} // namespace

TEST(ScriptCache, ClassesAreClassifiedBeforeTheirMethodsAreLooked)
{
    struct Case
    {
        ScriptingClassPtr klass;
        int32_t scriptType;
    };
    const Case cases[] = {
        {ClassOf<CacheTests::Base>(), kScriptTypeMonoBehaviour},
        {ClassOf<CacheTests::Asset>(), kScriptTypeScriptableObject},
        {ClassOf<CacheTests::Unrelated>(), kScriptTypeNotDerived},
        {nullptr, kScriptTypeNoClass},
    };
    for (const Case& c : cases)
    {
        // A null class must still yield a cache object, because the checks below dereference it
        // without testing.
        CacheHolder cache = Build(c.klass);
        EXPECT_EQ(cache->scriptType, c.scriptType) << (c.klass ? ScriptingClassGetName(c.klass) : "none");
        EXPECT_EQ(cache->classKey, ScriptCacheKey(c.klass));
        EXPECT_EQ(cache->refCount.load(), 1);
        // A negative script type goes with an empty method table. Code that indexes methods must
        // therefore know that the class is a script class or check the size first.
        EXPECT_EQ(cache->methods.empty(), c.scriptType < 0);
    }
}

TEST(ScriptCache, TheMostDerivedMethodAndTheFirstDeclaredOverloadAnswer)
{
    LogCapture log;
    CacheHolder cache = Build(ClassOf<CacheTests::Derived>());
    // Stops the test before the fixed message indices below could read past the end of the table.
    ASSERT_GE(cache->methods.size(), static_cast<size_t>(kScriptMessageCount));
    EXPECT_EQ(ScriptingMethodGetDeclaringClass(cache->methods[kUpdate]), ClassOf<CacheTests::Derived>());
    EXPECT_EQ(ScriptingMethodGetDeclaringClass(cache->methods[kLateUpdate]), ClassOf<CacheTests::Base>())
        << "a base-class-only message is found too";
    ASSERT_TRUE(cache->methods[kAddToManager]);
    // Zero parameters identifies Enable as the stored overload, since EnableWith takes one. The
    // assertion above guards this call against an empty entry.
    EXPECT_EQ(ParameterCount(*cache, kAddToManager), 0);
    EXPECT_EQ(MethodName(*cache, kFixedUpdate), nullptr) << "static methods never answer messages";
    // Neither the passed-over overload nor the static FixedUpdate counts as a bad signature, so
    // both are skipped without a report.
    EXPECT_TRUE(log.Entries().empty());
}

TEST(ScriptCache, BadSignaturesAreReportedExactlyAndLeaveTheirEntryEmpty)
{
    struct Case
    {
        ScriptingClassPtr klass;
        int index;
        bool stored;
        const char* error; // null: nothing logged
    };
    // The first two rows show one method seen through two entries: the Start that returns an
    // enumerator leaves the plain entry empty and fills the coroutine one, with nothing logged
    // about it.
    const Case cases[] = {
        {ClassOf<CacheTests::Coroutines>(), kStartPlain, false, nullptr},
        {ClassOf<CacheTests::Coroutines>(), kCoroutineStart, true, nullptr},
        {ClassOf<CacheTests::Coroutines>(), kUpdate, false,
         "Script error (Coroutines): Update() can not be a coroutine."},
        {ClassOf<CacheTests::WithParameters>(), kUpdate, false,
         "Script error (WithParameters): Update() can not take parameters."},
        {ClassOf<CacheTests::WithParameters>(), kRenderImageFilter, false,
         "Script error (WithParameters): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe "
         "function will be ignored."},
        {ClassOf<CacheTests::WithParameters>(), kSerializeNetView, false,
         "Script error (WithParameters): OnSerializeNetworkView.\nThe function must have exactly 2 "
         "parameters.\nThe function will be ignored."},
        {ClassOf<CacheTests::RenderTextures>(), kRenderImageFilter, true, nullptr},
        {ClassOf<CacheTests::RenderNumbers>(), kRenderImageFilter, false,
         "Script error(RenderNumbers): OnRenderImage.\nThe function parameters have to be of type: "
         "RenderTexture "
         "and RenderTexture.\nThe function will be ignored."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(ScriptingClassGetName(c.klass)) + " " + std::to_string(c.index));
        // Capture and cache are created anew for each row, so the count of exactly one error below
        // refers to a single build of the class.
        LogCapture log;
        CacheHolder cache = Build(c.klass);
        EXPECT_EQ(static_cast<bool>(cache->methods[c.index]), c.stored);
        if (c.error == nullptr)
        {
            // The log need not be empty here, because one build checks all of the class's methods.
            // Building Coroutines for a Start row also reports its Update, so only entries that
            // mention this row's message are failures.
            for (const LogCapture::Entry& entry : log.Entries())
                EXPECT_EQ(entry.message.find(GetScriptMessageSlot(c.index).name), std::string::npos)
                    << entry.message;
            continue;
        }
        ASSERT_EQ(log.Count(c.error), 1) << (log.Entries().empty() ? "" : log.Entries()[0].message);
        for (const LogCapture::Entry& entry : log.Entries())
        {
            // WithParameters reports three errors in one build; the entries that belong to its
            // other rows are skipped.
            if (entry.message != c.error)
                continue;
            EXPECT_EQ(entry.mode, 2052);
            EXPECT_EQ(entry.file, "Runtime/Mono/MonoScriptCache");
        }
    }
}

// The main thread and a loading thread take and release the caches of the same classes: every take
// finds a live cache of its class, and once all are released the registry is empty again.
TEST(ScriptCache, TakingAndReleasingFromTwoThreadsSharesOneCachePerClass)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    ASSERT_NE(manager, nullptr);
    const ScriptingClassPtr classes[] = {ClassOf<CacheTests::Base>(), ClassOf<CacheTests::Derived>(),
                                         ClassOf<CacheTests::RenderTextures>()};
    // Both threads may increment this, hence the atomic. It is read only after the join.
    std::atomic<int> wrongClass{0};
    auto work = [&](int seed)
    {
        // A native thread has to be attached to the Mono runtime before it works with managed
        // classes. The main thread runs the same lambda, so the attach is conditional.
        ScriptingThreadAttachIfNeeded(ScriptingGetCurrentDomain());
        std::vector<MonoScriptCache*> held;
        for (int round = 0; round < 400; ++round)
        {
            // With seeds 0 and 1 the threads start one class apart and then cycle through the same
            // three: round 0 takes Base on the main thread and Derived on the loading thread.
            ScriptingClassPtr klass = classes[(round + seed) % 3];
            MonoScriptCache* cache = AcquireScriptCache(klass, nullptr, 0);
            if (cache->klass != klass)
                ++wrongClass;
            held.push_back(cache);
            // Batches vary in size, so counts fall to zero at different moments on the two
            // threads. Round 0 releases at once, rounds 1 to 5 gather five caches, and round 7
            // releases the two taken in rounds 6 and 7. A full batch of five holds some class
            // twice.
            if (held.size() > 4 || round % 7 == 0)
            {
                for (MonoScriptCache* h : held)
                    h->Release();
                held.clear();
            }
        }
        // Returns whatever a last partial batch still holds. With 400 rounds the final one is 399,
        // a multiple of 7, so the loop above has already emptied the list; another round count
        // could leave some.
        for (MonoScriptCache* h : held)
            h->Release();
    };
    std::thread loading(work, 1);
    work(0);
    // The registry can be checked only after the join, since until then the loading thread may
    // still hold references.
    loading.join();
    EXPECT_EQ(wrongClass.load(), 0);
    for (ScriptingClassPtr klass : classes)
        EXPECT_EQ(manager->FindScriptCache(ScriptCacheKey(klass)), nullptr) << ScriptingClassGetName(klass);
}

TEST(ScriptCache, HoldersShareTheRegisteredCacheUntilTheLastReleases)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClassPtr klass = ClassOf<CacheTests::Base>();
    MonoScriptCache* first = AcquireScriptCache(klass, nullptr, 0);
    // The second acquire finds the cache already registered, so it adds a reference and passes on
    // its order instead of building another cache.
    MonoScriptCache* second = AcquireScriptCache(klass, nullptr, 7);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->refCount.load(), 3) << "two holders and the registry";
    EXPECT_EQ(first->executionOrder, 7) << "a non-zero order replaces the shared one";
    EXPECT_EQ(manager->FindScriptCache(ScriptCacheKey(klass)), first);
    second->Release();
    EXPECT_EQ(manager->FindScriptCache(ScriptCacheKey(klass)), first);
    // This drops the last holder's reference. The registry's own reference does not keep the cache
    // registered, so the lookup below must find nothing.
    first->Release();
    EXPECT_EQ(manager->FindScriptCache(ScriptCacheKey(klass)), nullptr);
}

TEST(ScriptingClassLookup, NestedPathsResolveLevelByLevelAndRequiredMissesAreLoggedOnce)
{
    LogCapture log;
    EXPECT_EQ(Scripting::GetClass("ScriptingTests.dll", "ScriptingTests", "Square/Corner"),
              ClassOf<ScriptingTests::Square::Corner>());
    // A missing middle level makes the whole path fail; the search must not skip ahead to the
    // Corner that exists directly under Square.
    EXPECT_EQ(Scripting::GetClass("ScriptingTests.dll", "ScriptingTests", "Square/Missing/Corner"), nullptr);
    EXPECT_TRUE(log.Entries().empty()) << "plain lookups are silent";

    struct Case
    {
        bool found;
        std::string error;
    };
    // The lookups run while this array is being initialized, so all five errors are already in the
    // log when the loop starts. Only the outcome of each lookup is kept.
    const Case cases[] = {
        {static_cast<bool>(
             Scripting::GetClassOrError("ScriptingTests.dll", "ScriptingTests", "Square/Missing/Corner")),
         "Unable to find type [ScriptingTests.dll]ScriptingTests.Square/Missing/Corner"},
        {static_cast<bool>(
             Scripting::GetMethodOrError("ScriptingTests.dll", "ScriptingTests", "Square", "Nope")),
         "Unable to find method Nope in [ScriptingTests.dll]ScriptingTests.Square"},
        {static_cast<bool>(Scripting::GetCorlibClassOrError("System", "Nope")),
         "Unable to find corlib type System.Nope"},
        {static_cast<bool>(Scripting::GetCorlibMethodOrError("System", "String", "Nope")),
         "Unable to find method Nope in corlib System.String"},
        {static_cast<bool>(Scripting::GetCorlibMethodOrError("System", "Nope", "Nope")),
         "Unable to find method Nope in corlib System.Nope"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(c.found) << c.error;
        EXPECT_EQ(log.Count(c.error), 1) << c.error;
    }
    // Together with the count of one per text, this rules out extra entries. In the last row the
    // class is missing too, yet only the method error may be logged.
    EXPECT_EQ(log.Entries().size(), std::size(cases));
    EXPECT_TRUE(Scripting::GetMethodOrError("ScriptingTests.dll", "ScriptingTests", "Square", "Pick"));
    // The successful lookup just above must leave the log unchanged.
    EXPECT_EQ(log.Entries().size(), std::size(cases));
}

TEST(ScriptingClassLookup, SearchesBelowAStopClassNeverEnterIt)
{
    ScriptingClassPtr base = ClassOf<CacheTests::Base>();
    ScriptingClassPtr derived = ClassOf<CacheTests::Derived>();
    // LateUpdate is declared only in Base. With Base as the stop class the search covers Derived
    // alone and finds nothing; with a null stop, two lines down, it goes on into Base.
    EXPECT_FALSE(Scripting::FindMethodBelow("LateUpdate", derived, base));
    EXPECT_TRUE(Scripting::FindMethodBelow("LateUpdate", base, base)) << "the starting class is searched";
    EXPECT_TRUE(Scripting::FindMethodBelow("LateUpdate", derived, nullptr));
    // Derived declares its own Update, so the search succeeds before it reaches the stop class.
    EXPECT_TRUE(Scripting::FindMethodBelow("Update", derived, base));
    // A null class is valid input and yields no method. Note that this function takes the class
    // before the name, unlike FindMethodBelow.
    EXPECT_FALSE(Scripting::FindMethodAnyArity(nullptr, "Update", 0));
    EXPECT_TRUE(Scripting::FindMethodAnyArity(derived, "OnEnable", 0));
}

TEST(ScriptingClassLookup, ClassTestsForScriptSerialization)
{
    using IntList = System::Collections::Generic::List<int32_t>;
    ScriptingClassPtr list = ClassOf<IntList>();
    EXPECT_TRUE(Scripting::IsGenericListClass(list));
    EXPECT_FALSE(Scripting::IsGenericDictionaryClass(list));
    EXPECT_FALSE(Scripting::IsGenericListClass(ClassOf<ScriptingTests::Square>()));
    ScriptingFieldPtr items = Scripting::GetListItemsField(list);
    ASSERT_NE(items, nullptr);
    // Pins the field's offset in the list object, so a change to that layout shows up here.
    EXPECT_EQ(ScriptingFieldGetOffset(items), 16);
    EXPECT_EQ(Scripting::GetListItemsField(ClassOf<ScriptingTests::Square>()), nullptr);

    ScriptingFieldPtr mood = ScriptingClassGetField(ClassOf<ScriptingTests::Square>(), "mood");
    ASSERT_NE(mood, nullptr);
    // The enumeration appears with its namespace but the declaring class without one, and the text
    // must match exactly.
    EXPECT_EQ(Scripting::FormatUnsupportedEnumMessage(mood),
              "Unsupported enum type 'ScriptingTests.Mood' used for field 'mood' in class 'Square'")
        << "the enumeration's own type, not its underlying one";
}

TEST(ScriptCache, AnOrderOfZeroTakesTheClassDefault)
{
    struct Case
    {
        int32_t given;
        int32_t expected;
    };
    // Asset's default is 25, so a given 0 becomes 25. The given -4 stays, which shows that only
    // zero, not any non-positive order, asks for the default.
    const Case cases[] = {{0, 25}, {-4, -4}};
    for (const Case& c : cases)
    {
        CacheHolder cache(BuildScriptMethodCache(ClassOf<CacheTests::Asset>(), nullptr, c.given));
        EXPECT_EQ(cache->executionOrder, c.expected) << c.given;
    }
    CacheHolder plain = Build(ClassOf<CacheTests::Base>());
    EXPECT_EQ(plain->executionOrder, 0);
}

TEST(ScriptCache, OnlyMarkedInstanceMethodsReachTheRemoteCallRegistration)
{
    // Static so that the callback lambda can reach it without a capture. It outlives the test
    // body, so it is cleared first in case the test runs again in the same process.
    static std::vector<std::string> s_Registered;
    s_Registered.clear();
    SetRPCRegistrationCallback([](const char* name, uint8_t) { s_Registered.push_back(name); });
    {
        CacheHolder cache = Build(ClassOf<CacheTests::Networked>());
    }
    // The callback outlives the caches built under it. Without this reset, builds in later tests
    // would still append to the list.
    SetRPCRegistrationCallback(nullptr);
    // An exact match also shows that the unmarked methods inherited from Derived and Base are not
    // registered.
    EXPECT_EQ(s_Registered, std::vector<std::string>{"Hello"});
    {
        CacheHolder cache = Build(ClassOf<CacheTests::Networked>());
    }
    // The size is still 1 from the first build, so the second build added nothing.
    EXPECT_EQ(s_Registered.size(), 1u) << "nothing without a callback";
}

// More classes than the registry's first table holds: each keeps its own cache through the registry's
// growth, a class whose last holder let go has none, and the next holder of that class gets a cache
// built again.
TEST(ScriptCache, TheRegistryKeepsEveryClassApartAsItGrowsAndBuildsAgainAfterTheLastRelease)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    std::vector<ScriptingClassPtr> classes = {ClassOf<System::String>()};
    // Each step takes the array class of the one before: String, String[], String[][] and so on.
    // That gives 200 distinct classes without declaring any.
    while (classes.size() < 200)
        classes.push_back(ScriptingClassGetArrayClass(classes.back(), 1));
    // Runs parallel to classes: held[i] is the reference taken for classes[i], and the loops below
    // depend on that pairing.
    std::vector<MonoScriptCache*> held;
    for (ScriptingClassPtr klass : classes)
        held.push_back(AcquireScriptCache(klass, nullptr, 0));
    for (size_t i = 0; i < classes.size(); ++i)
    {
        EXPECT_EQ(held[i]->klass, classes[i]) << i;
        EXPECT_EQ(manager->FindScriptCache(ScriptCacheKey(classes[i])), held[i]) << i;
        // Classes that are not scripts get a registered cache as well, so a lookup that succeeds
        // does not mean the class has a method table.
        EXPECT_EQ(held[i]->scriptType, kScriptTypeNotDerived) << i;
    }
    // Releases the even indices, half of the classes. Taking entries out from among the others
    // must not hide those that stay, so the next loop expects a cache exactly at the odd indices.
    for (size_t i = 0; i < classes.size(); i += 2)
        held[i]->Release();
    for (size_t i = 0; i < classes.size(); ++i)
        EXPECT_EQ(manager->FindScriptCache(ScriptCacheKey(classes[i])) != nullptr, i % 2 == 1) << i;

    // Class 0 was released in the even pass, so this builds a new cache. held[0] no longer carries
    // a reference and must not be used again.
    MonoScriptCache* again = AcquireScriptCache(classes[0], nullptr, 3);
    EXPECT_EQ(again->klass, classes[0]);
    EXPECT_EQ(again->refCount.load(), 2) << "the holder and the registry";
    EXPECT_EQ(again->executionOrder, 3);
    EXPECT_EQ(manager->FindScriptCache(ScriptCacheKey(classes[0])), again);
    again->Release();
    // Starts at 1 because the even entries were already released; releasing them a second time
    // would break the reference counts.
    for (size_t i = 1; i < classes.size(); i += 2)
        held[i]->Release();
    for (ScriptingClassPtr klass : classes)
        EXPECT_EQ(manager->FindScriptCache(ScriptCacheKey(klass)), nullptr);
}

// Each engine message delivered to scripts is checked against its parameter: accepted methods fill the
// message's entry, rejected ones are reported exactly and leave it empty; a method answering the
// deprecated level-loaded message is accepted with a warning.
TEST(ScriptCache, EngineMessageMethodsAreCheckedAgainstTheirParameter)
{
    LogCapture log;
    CacheHolder cache = Build(ClassOf<CacheTests::Messages>());
    ASSERT_EQ(cache->scriptType, kScriptTypeMonoBehaviour);
    struct Case
    {
        const char* message;
        bool accepted;
    };
    const Case cases[] = {
        {"OnBecameVisible", false},    {"OnBecameInvisible", true},   {"OnApplicationQuit", false},
        {"OnApplicationPause", true},  {"OnApplicationFocus", false}, {"OnLevelWasLoaded", true},
        {"OnParticleCollision", true}, {"OnJointBreak", true},
    };
    for (const Case& c : cases)
    {
        const MessageDef* found = nullptr;
        for (const MessageDef* message : GetMessageList())
            if (std::string(message->name) == c.message)
                found = message;
        ASSERT_NE(found, nullptr) << c.message;
        // The index is added to kScriptMessageCount below, so a negative one would land among the
        // fixed entries or before the table.
        ASSERT_GE(found->messageIndex, 0) << c.message;
        ASSERT_LT(static_cast<size_t>(kScriptMessageCount + found->messageIndex), cache->methods.size());
        // The method table has two parts: the fixed script messages come first, and the engine
        // messages follow from kScriptMessageCount on, placed by their messageIndex.
        EXPECT_EQ(static_cast<bool>(cache->methods[kScriptMessageCount + found->messageIndex]), c.accepted)
            << c.message;
    }

    const std::vector<std::pair<std::string, int>> expected = {
        {"Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message will be "
         "ignored.",
         2052},
        {"Script error: OnApplicationQuit\nThe message must have 0 or 1 parameters.\nThe message will be "
         "ignored.",
         2052},
        {"Script error: OnApplicationFocus\nThis message parameter has to be of type: bool\nThe message "
         "will be ignored.",
         2052},
        {"OnLevelWasLoaded was found on Messages\nThis message has been deprecated and will be removed in a "
         "later version of Plimo.\nAdd a delegate to SceneManager.sceneLoaded instead to get notifications "
         "after scene loading has completed",
         512},
    };
    for (const auto& [text, mode] : expected)
        EXPECT_TRUE(log.Contains(text, mode)) << text;
    // Four entries for eight methods: three rejections and the deprecation warning. The other
    // accepted methods must therefore log nothing.
    EXPECT_EQ(log.Entries().size(), expected.size());
    for (const LogCapture::Entry& entry : log.Entries())
        EXPECT_EQ(entry.file, "Runtime/Mono/MonoScriptCache");
}

// The engine type a managed class stands for: engine API classes give their own type, script classes
// the script component type, and a script named like an engine class is passed over for its base.
TEST(ScriptingManager, ClassesStandForTheirEngineTypeAndScriptsForTheScriptComponent)
{
    const TypeRecord* scriptType = GetTypeRegistry().FindTypeByName("MonoBehaviour");
    struct Case
    {
        ScriptingClassPtr klass;
        const TypeRecord* expected;
    };
    // The unqualified GameObject on the right is the engine's native class, while the qualified
    // ones on the left are managed classes. ScriptableObject stands for the script component type
    // too, so Asset gives the same result through its base.
    const Case cases[] = {
        {ClassOf<PlimoEngineStandIn::GameObject>(), GameObject::GetClassTypeRecord()},
        {ClassOf<CacheTests::GameObject>(), scriptType},
        {ClassOf<CacheTests::Base>(), scriptType},
        {ClassOf<CacheTests::Asset>(), scriptType},
        {ClassOf<PlimoEngineStandIn::ScriptableObject>(), scriptType},
        // Its base, System.Object, is named like the engine's root class.
        {ClassOf<CacheTests::Unrelated>(), Object::GetClassTypeRecord()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scripting::ClassToEngineType(c.klass), c.expected) << ScriptingClassGetName(c.klass);
}
