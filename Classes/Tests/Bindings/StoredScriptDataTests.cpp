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

// Script components as older data stored them: the event's listeners under the names its classes had
// then, and a style holding only some of its fields.
const char kStoredScriptDataFile[] = "storedscripts.assets";
const char kStoredScriptData[] = R"({
 "objects": [
  {"localIdentifier": 1, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": "Announcer", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "Announcer", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "BindingTests", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "BindingTests.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]},
  {"localIdentifier": 2, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": "Probe", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": "Probe", "align": true},
    {"name": "m_Namespace", "type": "string", "value": "BindingTests", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": "BindingTests.dll", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]},
  {"localIdentifier": 3, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 0}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 2}},
    {"name": "m_Name", "type": "string", "value": "", "align": true}]},
  {"localIdentifier": 4, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": 0}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": 1}},
    {"name": "m_Name", "type": "string", "value": "", "align": true},
    {"name": "onPing", "type": "PlimoEvent", "fields": [
      {"name": "m_PersistentListeners", "type": "PersistentListenerGroup", "fields": [
        {"name": "m_Listeners", "type": "vector", "element": {"type": "PersistentListener", "fields": [
          {"name": "instance", "type": "PPtr<$Object>"},
          {"name": "methodName", "type": "string", "align": true},
          {"name": "mode", "type": "int"},
          {"name": "arguments", "type": "ListenerArguments", "fields": [
            {"name": "objectArgument", "type": "PPtr<$Object>"},
            {"name": "objectArgumentAssemblyTypeName", "type": "string", "align": true},
            {"name": "intArgument", "type": "int"},
            {"name": "floatArgument", "type": "float"},
            {"name": "stringArgument", "type": "string", "align": true},
            {"name": "m_BoolArgument", "type": "bool", "align": true}]},
          {"name": "m_Enabled", "type": "int"}]}}]},
      {"name": "m_EventTypeName", "type": "string", "align": true}],
     "value": {
      "m_PersistentListeners": {"m_Listeners": [
        {"instance": {"fileID": 0, "pathID": 3}, "methodName": "Ping", "mode": 1,
         "arguments": {"objectArgument": {"fileID": 0, "pathID": 0}, "objectArgumentAssemblyTypeName": "",
                       "intArgument": 0, "floatArgument": 0, "stringArgument": "", "m_BoolArgument": false},
         "m_Enabled": 2},
        {"instance": {"fileID": 0, "pathID": 3}, "methodName": "Count", "mode": 3,
         "arguments": {"objectArgument": {"fileID": 0, "pathID": 0}, "objectArgumentAssemblyTypeName": "",
                       "intArgument": 7, "floatArgument": 0, "stringArgument": "", "m_BoolArgument": false},
         "m_Enabled": 2},
        {"instance": {"fileID": 0, "pathID": 3}, "methodName": "Ping", "mode": 1,
         "arguments": {"objectArgument": {"fileID": 0, "pathID": 0}, "objectArgumentAssemblyTypeName": "",
                       "intArgument": 0, "floatArgument": 0, "stringArgument": "", "m_BoolArgument": false},
         "m_Enabled": 0}]},
      "m_EventTypeName": "PlimoEngine.Events.PlimoEvent, PlimoEngine"}},
    {"name": "style", "type": "GUIStyle", "fields": [
      {"name": "m_Name", "type": "string", "align": true},
      {"name": "m_FontSize", "type": "int"}],
     "value": {"m_Name": "Banner", "m_FontSize": 18}}]}
 ]
})";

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
