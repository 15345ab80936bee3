/*
 * Builds scene and manager descriptions as JSON text, by joining object fragments and splicing
 * them into the sample's description files. Each object fragment starts with a comma, so fragments
 * can be chained in any order and inserted after the objects already listed. Objects refer to each
 * other only by local identifier, so the caller keeps the numbers unique and consistent across
 * fragments. The result is still text, which callers may edit further before serializing it.
 */
#include "Classes/Tests/PlayerScriptedObjects.h"

#include "Classes/Tests/PlayerTestBundles.h"

// For 20 this writes the object 20 and its transform 21, and lists 22 as a component without
// writing it. The caller must append that component too, usually through
// ScriptComponentDescription with the same number. The name is pasted in unescaped, so it must not
// hold quotes or backslashes.
std::string ScriptedGameObjectDescription(int gameObjectID, const std::string& name)
{
    const std::string self = std::to_string(gameObjectID);
    // The spelling and field order matter: WithComponentOn finds the object by this opening text
    // and takes m_Component as its first value list, and a test switches the object off by
    // replacing the m_IsActive text.
    return R"(,
  {"localIdentifier": )" + self + R"(, "classID": 1, "className": "GameObject", "version": 5, "fields": [
    {"name": "m_Component", "type": "vector", "element": {"type": "ComponentPair", "fields": [
      {"name": "component", "type": "PPtr<Component>"}]},
     "value": [{"component": {"fileID": 0, "pathID": )" +
           std::to_string(gameObjectID + 1) + R"(}}, {"component": {"fileID": 0, "pathID": )" +
           std::to_string(gameObjectID + 2) + R"(}}]},
    {"name": "m_Layer", "type": "unsigned int", "value": 0},
    {"name": "m_Name", "type": "string", "value": ")" +
           name + R"("},
    {"name": "m_Tag", "type": "UInt16", "value": 0},
    {"name": "m_IsActive", "type": "bool", "value": true, "align": true}]},
  {"localIdentifier": )" + std::to_string(gameObjectID + 1) +
           R"(, "classID": 4, "className": "Transform", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": )" +
           self + R"(}},
    {"name": "m_LocalRotation", "type": "Quaternionf", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}, {"name": "w", "type": "float"}],
     "value": {"x": 0, "y": 0, "z": 0, "w": 1}},
    {"name": "m_LocalPosition", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 0, "y": 0, "z": 0}},
    {"name": "m_LocalScale", "type": "Vector3f", "fields": [{"name": "x", "type": "float"},
      {"name": "y", "type": "float"}, {"name": "z", "type": "float"}], "value": {"x": 1, "y": 1, "z": 1}},
    {"name": "m_Children", "type": "vector", "element": {"type": "PPtr<Transform>"}, "value": []},
    {"name": "m_Father", "type": "PPtr<Transform>", "value": {"fileID": 0, "pathID": 0}}]})";
}

std::string ScriptComponentDescription(int gameObjectID, int scriptID, const std::string& storedFields)
{
    // The + 2 matches the second entry ScriptedGameObjectDescription lists: object 20 gets
    // component 22.
    return ScriptComponentOnGameObject(gameObjectID + 2, gameObjectID, scriptID, storedFields);
}

std::string WithComponentOn(std::string level, int gameObjectID, int componentID)
{
    // The closing comma ends the number, so a search for 60 does not stop at 600.
    const std::string object = "{\"localIdentifier\": " + std::to_string(gameObjectID) + ",";
    const size_t at = level.find(object);
    const size_t list = at == std::string::npos ? at : level.find("\"value\": [", at);
    // Component entries hold braces but no square brackets, so the first one found closes the
    // list.
    const size_t end = list == std::string::npos ? list : level.find("]", list);
    // A failed search carries npos down to here, and the level comes back unchanged with no error.
    if (end == std::string::npos)
        return level;
    // The leading comma needs a list that already has an entry: 601, 602 becomes 601, 602, 604.
    level.insert(end, ", {\"component\": {\"fileID\": 0, \"pathID\": " + std::to_string(componentID) + "}}");
    return level;
}

std::string ScriptComponentOnGameObject(int componentID, int gameObjectID, int scriptID,
                                        const std::string& storedFields)
{
    return R"(,
  {"localIdentifier": )" + std::to_string(componentID) +
           R"(, "classID": 114, "className": "MonoBehaviour", "version": 1, "fields": [
    {"name": "m_GameObject", "type": "PPtr<GameObject>", "value": {"fileID": 0, "pathID": )" +
           std::to_string(gameObjectID) + R"(}},
    {"name": "m_Enabled", "type": "UInt8", "value": 1, "align": true},
    {"name": "m_Script", "type": "PPtr<MonoScript>", "value": {"fileID": 0, "pathID": )" +
           std::to_string(scriptID) + R"(}},
    {"name": "m_Name", "type": "string", "value": "", "align": true})" +
           storedFields + R"(]})";
}

std::string MonoScriptDescription(int scriptID, const std::string& className, const std::string& namespaze,
                                  const std::string& assembly)
{
    // The class name also serves as the asset's name. The order is written as 0, and a test that
    // needs another one replaces that exact text.
    return R"(,
  {"localIdentifier": )" + std::to_string(scriptID) + R"(, "classID": 115, "className": "MonoScript", "version": 4, "fields": [
    {"name": "m_Name", "type": "string", "value": ")" +
           className + R"(", "align": true},
    {"name": "m_ExecutionOrder", "type": "int", "value": 0},
    {"name": "m_ClassName", "type": "string", "value": ")" +
           className + R"(", "align": true},
    {"name": "m_Namespace", "type": "string", "value": ")" +
           namespaze + R"(", "align": true},
    {"name": "m_AssemblyName", "type": "string", "value": ")" +
           assembly + R"(", "align": true},
    {"name": "m_IsEditorScript", "type": "bool", "value": false}]})";
}

std::string ScriptedObjectDescriptions(const std::string& className, const std::string& namespaze,
                                       const std::string& assembly, const std::string& storedFields)
{
    return ScriptedGameObjectDescription(20, "Scripted") + MonoScriptDescription(19, className, namespaze, assembly) +
           ScriptComponentDescription(20, 19, storedFields) + "\n";
}

std::string SampleLevelWithTestScript(const std::string& className, const std::string& storedFields)
{
    std::string level = ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "level0.json");
    // The last bracket of the file closes the object list, so the new objects land at its end.
    level.insert(level.rfind(']'),
                 ScriptedObjectDescriptions(className, "PlimoPlayerTests", "PlimoPlayerTests.dll", storedFields));
    return level;
}

std::string GlobalManagersWithAssembly(const std::string& assembly)
{
    return Replaced(ReadText(fs::path(PLIMO_SAMPLE_DESCRIPTIONS) / "globalgamemanagers.json"),
                    "\"Marrowtide.dll\"", "\"Marrowtide.dll\", \"" + assembly + "\"");
}

std::string PacedGlobalManagers(const std::string& step)
{
    // The step replaces the sample's number as text, so it must be spelled as a JSON number.
    return Replaced(GlobalManagersWithAssembly("PlimoPlayerTests.dll"), "\"value\": 0.3333333",
                    "\"value\": " + step);
}

std::string WithQuitAtFrame(std::string level, int frames)
{
    const std::string stored = R"(, {"name": "frames", "type": "int", "value": )" + std::to_string(frames) + "}";
    // This adds the same identifiers 19 to 22 as SampleLevelWithTestScript, so a level can take
    // only one of the two.
    level.insert(level.rfind(']'),
                 ScriptedObjectDescriptions("QuitAtFrame", "PlimoPlayerTests", "PlimoPlayerTests.dll", stored));
    return level;
}
