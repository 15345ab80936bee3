/*
 * Keeps a small serialized asset file as JSON text, together with the file name it goes by. Two
 * script records name the classes Announcer and Probe, and two behaviour records each point to one
 * of them. The Announcer's event in turn calls methods on the Probe behaviour, so resolving the
 * data means following references between objects of the same file. A const at namespace scope is
 * local to its file in C++ unless an extern declaration comes first, so the include has to stay
 * above the definitions.
 */
#include "Classes/Tests/Bindings/BindingTestEngine.h"

// Script components as older data stored them: the event's listeners under the names its classes had
// then, and a style holding only some of its fields. In a file of its own, as the test engine writes it
// into the bundle also in programs built from only their threaded cases.
const char kStoredScriptDataFile[] = "storedscripts.assets";
// A pathID refers to the localIdentifier of an object in this text: behaviour 3 uses script 2
// (Probe), behaviour 4 uses script 1 (Announcer), and all three listeners target 3. A pathID of 0
// is a null reference, so neither behaviour has a game object. The listeners differ on purpose:
// Ping, Count with the integer 7, and a second Ping whose m_Enabled is 0 where the others have 2.
// For nested fields, "fields" gives the layout and "value" the data, so names must match in both.
// The text may not contain a closing parenthesis followed by a quote, which would end the raw
// string.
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
