#include "Classes/Tests/Bindings/BindingTestEngine.h"
#include "Classes/Tests/Bindings/BindingTestScripts.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Runtime/Core/Modules/IIMGUI.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
Object* StoredObject(int64_t localIdentifier)
{
    return Object::IDToPointer(GetPersistentManager().InstanceIDForPathAndLocalID(
        core::string(kStoredScriptDataFile), localIdentifier));
}
} // namespace

// The player's GUI module reports the style class, so script style fields are read as styles.
TEST(StoredScriptData, EventsUnderTheirFormerNamesAndStylesReadAsThePlayerReadsThem)
{
    ASSERT_NE(GetIIMGUI(), nullptr);
    EXPECT_EQ(GetIIMGUI()->GetGUIStyleClass(), brenic::ClassOf<PlimoEngine::GUIStyle>());

    // The scripts and the listener's target first: the player has its scripts from its global managers,
    // and a script field's reference to an object not loaded yet reads as null.
    for (int64_t script : {1, 2, 3})
        ASSERT_NE(StoredObject(script), nullptr);
    MonoBehaviour* announcer = dynamic_cast<MonoBehaviour*>(StoredObject(4));
    ASSERT_NE(announcer, nullptr);
    ASSERT_NE(announcer->GetInstance(), nullptr);
    brenic::Ref<BindingTests::Announcer> fields =
        brenic::Ref<BindingTests::Announcer>::FromObject(announcer->GetInstance());

    EXPECT_TRUE(fields->style);
    if (fields->style)
    {
        EXPECT_EQ(fields->style->get_fontSize(), 18);
        EXPECT_EQ(std::string(brenic::Strings::ToUtf8(fields->style->get_name()).c_str()), "Banner");
    }

    // Listeners in stored order; the one stored as off is not called.
    ASSERT_TRUE(fields->onPing);
    ASSERT_TRUE(fields->onPing->m_PersistentGroup);
    ASSERT_TRUE(fields->onPing->m_PersistentGroup->m_Entries);
    EXPECT_EQ(fields->onPing->m_PersistentGroup->m_Entries->get_Count(), 3);
    {
        // Every field under its former name.
        auto first = fields->onPing->m_PersistentGroup->m_Entries->get_Item(0);
        EXPECT_TRUE(first->m_Instance);
        EXPECT_EQ(std::string(brenic::Strings::ToUtf8(first->m_MethodName).c_str()), "Ping");
        EXPECT_EQ(first->m_Mode, 1);
        EXPECT_EQ(first->m_State, 2);
        auto second = fields->onPing->m_PersistentGroup->m_Entries->get_Item(1);
        EXPECT_EQ(second->m_Arguments->m_IntArgument, 7);
    }
    ProbeCalls().clear();
    fields->onPing->Invoke();
    EXPECT_EQ(ProbeCalls(), (std::vector<std::string>{"Ping", "Count 7"}));
}
