/*
 * Builds pieces of scene description text that a test splices into a level's object list, and
 * looks up the resulting particle system once the level is loaded. A scene that uses an emitting
 * system also needs the script description added once, since each emitter refers to it by a fixed
 * identifier. The renderer text is cut from the level itself, so it takes the sample's stored
 * fields with only its identifiers changed.
 */
#include "Classes/Tests/PlayerParticleDescriptions.h"

#include "Classes/Tests/PlayerScriptedObjects.h"
#include "Classes/Tests/PlayerTestBundles.h"
#include "Runtime/Particles/System/ParticleSystem.h"
#include "Runtime/SceneGraph/GameObjects/GameObject.h"

namespace
{
// Scripts are read before the behaviours that use them, so this stays below the emitters'
// identifiers.
constexpr int kParticleEmitterScriptID = 1549;
}

std::string EmittingSystemDescriptions(int gameObjectID, const std::string& name, float scale,
                                       const std::string& systemFields, int count)
{
    const std::string s = std::to_string(scale);
    std::string objects =
        Replaced(ScriptedGameObjectDescription(gameObjectID, name), R"("value": {"x": 1, "y": 1, "z": 1})",
                 R"("value": {"x": )" + s + R"(, "y": )" + s + R"(, "z": )" + s + "}");
    // The fixed seed makes runs repeatable, and with emission and play on awake off, particles
    // come only from the emitter's script. systemFields follows a comma, so it must hold at least
    // one field and end without a comma.
    objects += R"(,
  {"localIdentifier": )" +
               std::to_string(gameObjectID + 2) +
               R"(, "classID": 198, "className": "ParticleSystem", "particleSystem": {
    "m_GameObject": {"fileID": 0, "pathID": )" +
               std::to_string(gameObjectID) + R"(}, "playOnAwake": false, "autoRandomSeed": false,
    "randomSeed": 77, "EmissionModule": {"enabled": false}, )" +
               systemFields + "}}";
    objects += ScriptedGameObjectDescription(gameObjectID + 10, name + " emitter");
    objects += ScriptComponentDescription(gameObjectID + 10, kParticleEmitterScriptID,
                                          R"(,
    {"name": "system", "type": "PPtr<ParticleSystem>", "value": {"fileID": 0, "pathID": )" +
                                              std::to_string(gameObjectID + 2) +
                                              R"(}},
    {"name": "count", "type": "int", "value": )" +
                                              std::to_string(count) +
                                              R"(},
    {"name": "frames", "type": "int", "value": 100000})");
    return objects;
}

std::string ParticleEmitterScriptDescription()
{
    return MonoScriptDescription(kParticleEmitterScriptID, "ParticleEmitter", "PlimoPlayerTests",
                                 "PlimoPlayerTests.dll");
}

std::string SparksRendererDescription(const std::string& level, int rendererID, int gameObjectID)
{
    const size_t start = level.find(R"({"localIdentifier": 433,)");
    if (start == std::string::npos)
        return std::string();
    // Relies on the record filling exactly one line of the level.
    std::string renderer = level.substr(start, level.find('\n', start) - start);
    // The separator after the record goes, as the returned text brings its own in front.
    if (!renderer.empty() && renderer.back() == ',')
        renderer.pop_back();
    renderer = Replaced(renderer, R"("localIdentifier": 433,)",
                        R"("localIdentifier": )" + std::to_string(rendererID) + ",");
    renderer = Replaced(renderer, R"("pathID": 430})", R"("pathID": )" + std::to_string(gameObjectID) + "}");
    return ",\n  " + renderer;
}

ParticleSystem* FindParticleSystemNamed(const char* name)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(ParticleSystem::GetClassTypeRecord(), found);
    for (Object* object : found)
    {
        // The search was by ParticleSystem's type, which makes the cast valid; with duplicate
        // names the first one found wins.
        ParticleSystem* system = static_cast<ParticleSystem*>(object);
        if (std::string(system->GetGameObject().GetName()) == name)
            return system;
    }
    return nullptr;
}
