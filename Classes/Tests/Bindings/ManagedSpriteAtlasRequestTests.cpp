/*
 * Drives the native atlas manager's Update() with a managed delegate in the static atlasRequested
 * field and checks what reaches the listener, the request list and the log. A test class described
 * to the managed runtime supplies the listeners, which append the tag they are given to one
 * process-wide vector. Each test installs a listener or none, calls PostLoad on a sprite tagged
 * "hud" and "ui" to make the tags pending, then updates. The manager, vector and delegate outlive
 * a test, so the fixture resets them.
 */
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Managed/PlimoEngine/U2D/SpriteAtlasManager.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Runtime/Core/Testing/LogCapture.h"
#include "Runtime/Mono/Scripting/ManagedCall.h"
#include "Runtime/Sprites/Atlas/SpriteAtlasManager.h"
#include "Runtime/Sprites/Sprite/Sprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The atlas manager's requests through the managed SpriteAtlasManager: the engine's call of RequestAtlas,
// the listener's answer and what a throwing listener leaves.

namespace PE = PlimoEngine;

namespace ManagedSpriteAtlasRequestTests
{
std::vector<std::string>& Requested()
{
    // The listeners are static methods with no fixture to write to, so they and the tests meet in
    // this one vector.
    static std::vector<std::string> requested;
    return requested;
}

class AtlasListeners : public System::Object
{
    PLIMO_CLASS(AtlasListeners, System::Object)
public:
    static void Record(brenic::Ref<System::String> tag, brenic::Ref<PE::U2D::SpriteAtlasAction>)
    {
        // The action is left uncalled, so no atlas is ever supplied; the listener only notes the
        // tag.
        Requested().push_back(brenic::Strings::ToUtf8(tag).c_str());
    }
    static void Throw(brenic::Ref<System::String> tag, brenic::Ref<PE::U2D::SpriteAtlasAction>)
    {
        // Recorded before raising, so the test can still see which tag the listener was reached
        // with.
        Requested().push_back(brenic::Strings::ToUtf8(tag).c_str());
        brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "no atlas here");
    }
};
} // namespace ManagedSpriteAtlasRequestTests

PLIMO_DESCRIBE(ManagedSpriteAtlasRequestTests::AtlasListeners, kBindingTestImage, "BindingTests",
               "AtlasListeners")
{
    // These names are what Listen hands to FindMethod, so a rename has to be made in both places.
    d.Method("Record", &ManagedSpriteAtlasRequestTests::AtlasListeners::Record);
    d.Method("Throw", &ManagedSpriteAtlasRequestTests::AtlasListeners::Throw);
}

namespace ManagedSpriteAtlasRequestTests
{
namespace
{
class ManagedSpriteAtlasRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = GetSpriteAtlasManager();
        ASSERT_NE(manager, nullptr);
        manager->Clear();
        // Tags from an earlier test would otherwise fail the exact comparisons.
        Requested().clear();
        // Runs the managed class's static initialisation before Listen assigns its static field.
        brenic::EnsureClassInitialized(brenic::ClassOf<PE::U2D::SpriteAtlasManager>());
        sprite = static_cast<Sprite*>(Object::CreateObjectOfType(Sprite::GetClassTypeRecord(), 0, kMemBaseObject));
        sprite->GetAtlasTags().push_back(core::string("hud"));
        sprite->GetAtlasTags().push_back(core::string("ui"));
    }
    void TearDown() override
    {
        // A delegate left in the static field would still be listening in the test that expects
        // none.
        PE::U2D::SpriteAtlasManager::atlasRequested = nullptr;
        Object::DestroyAndFree(sprite);
        manager->Clear();
    }
    static void Listen(const char* method)
    {
        // The target is null because the listeners are static; 2 is their parameter count, the tag
        // and the action.
        PE::U2D::SpriteAtlasManager::atlasRequested = brenic::NewDelegate<PE::U2D::RequestAtlasCallback>(
            nullptr, brenic::FindMethod(brenic::ClassOf<AtlasListeners>(), method, 2));
    }

    SpriteAtlasManager* manager = nullptr;
    Sprite* sprite = nullptr;
};

TEST_F(ManagedSpriteAtlasRequests, AListenerIsAskedForEveryPendingTagOnce)
{
    Listen("Record");
    sprite->PostLoad(kPostLoadFromFile);
    LogCapture log;
    manager->Update();
    // The second pass is what proves "once": asking again would make the vector longer than two
    // entries.
    manager->Update();
    EXPECT_EQ(Requested(), (std::vector<std::string>{"hud", "ui"}));
    EXPECT_TRUE(manager->GetRequests().empty());
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(ManagedSpriteAtlasRequests, AThrowingListenerIsLoggedWithThePrefixAndTheListStays)
{
    Listen("Throw");
    sprite->PostLoad(kPostLoadFromFile);
    // Builds with fatal script exceptions end the process here; the manager's handling is for the others.
    const bool fatal = Scripting::AreScriptExceptionsFatal();
    Scripting::OverrideFatalScriptExceptions(false);
    LogCapture log;
    manager->Update();
    // Restored before the checks, because a failing ASSERT_EQ returns from the test at once and
    // would leave the setting changed for later tests.
    Scripting::OverrideFatalScriptExceptions(fatal);
    EXPECT_EQ(Requested(), std::vector<std::string>{"hud"}) << "the pass stops at the exception";
    // "hud" stays listed too, although the listener has already been handed it.
    EXPECT_EQ(manager->GetRequests().size(), 2u);
    const std::vector<LogCapture::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with this text.
    EXPECT_EQ(entries[0].message.rfind("Sprite Atlas : Exception triggering SpriteAtlasManager.atlasRequested callback.", 0),
              0u)
        << entries[0].message;
    EXPECT_NE(entries[0].message.find("no atlas here"), std::string::npos) << entries[0].message;
}

TEST_F(ManagedSpriteAtlasRequests, WithoutAListenerTheFirstTagIsWarnedAbout)
{
    sprite->PostLoad(kPostLoadFromFile);
    LogCapture log;
    manager->Update();
    EXPECT_EQ(log.Count("SpriteAtlasManager.atlasRequested wasn't listened to while hud requested."), 1);
    // Two tags are pending but one message is logged in all; "ui" gets none.
    EXPECT_EQ(log.Entries().size(), 1u);
}
} // namespace
} // namespace ManagedSpriteAtlasRequestTests
