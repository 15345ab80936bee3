#pragma once

#include <string>

// A game object (local identifier id) and its transform (id + 1), whose second component is id + 2, as
// description objects to append to a scene's object list (the text starts with the separating comma).
std::string ScriptedGameObjectDescription(int gameObjectID, const std::string& name);
// The script component id + 2 of that game object, using the script asset scriptID, with its stored
// fields (description fields, each preceded by a comma).
std::string ScriptComponentDescription(int gameObjectID, int scriptID, const std::string& storedFields = "");

// A script component componentID on an existing game object, using the script asset scriptID; the game
// object's own component list must name it too (see WithComponentOn).
std::string ScriptComponentOnGameObject(int componentID, int gameObjectID, int scriptID,
                                        const std::string& storedFields = "");
// A scene description whose game object gameObjectID lists the component componentID after its others.
std::string WithComponentOn(std::string level, int gameObjectID, int componentID);

// The script asset scriptID naming className, as a description object to append (with its comma).
std::string MonoScriptDescription(int scriptID, const std::string& className, const std::string& namespaze,
                                  const std::string& assembly);

// A game object with a transform and one script component, and the script asset it names, as data-writer
// description objects to append to a scene's object list (the text starts with the separating comma).
// Local identifiers 19 to 22. The stored fields follow the component's engine fields: description
// fields, each preceded by a comma.
std::string ScriptedObjectDescriptions(const std::string& className, const std::string& namespaze,
                                       const std::string& assembly, const std::string& storedFields = "");

// The sample's first scene with one more game object, whose script is className of "PlimoPlayerTests.dll"
// with the stored fields given as above.
std::string SampleLevelWithTestScript(const std::string& className, const std::string& storedFields = "");

// The sample's global managers with one more managed assembly for the script manager to load.
std::string GlobalManagersWithAssembly(const std::string& assembly);

// Those managers with the test assembly and the time manager's "Maximum Allowed Timestep" set to the given
// step (as written in the description), so that FramePacer advances every frame by exactly that step.
std::string PacedGlobalManagers(const std::string& step);

// A scene's description with the test scripts' QuitAtFrame object, which ends the run in the given frame.
std::string WithQuitAtFrame(std::string level, int frames);
