#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Managed/PlimoEngine/Core/Transform.h"
#include "Managed/PlimoEngine/Rendering/Textures.h"

#include <functional>
#include <string>
#include <vector>

class GameObject;
class Object;

// The test assembly "ScriptComponentTests.dll": scripts that log every message they receive.
extern const brenic::ImageRecord kScriptComponentTestImage;

// "<object name>.<message>" per message received, in order.
std::vector<std::string>& ScriptEvents();
// What a GUIProbe's OnGUI does, given its engine object.
extern std::function<void(::Object&)> g_GUIProbe;
// Where Spawner adds a Recorder when it starts.
extern GameObject* g_SpawnTarget;

namespace ScriptTests
{
#define PLIMO_RECORDED(Message)                                                                              \
    void Message()                                                                                           \
    {                                                                                                        \
        Record(#Message);                                                                                    \
    }

class RecordingScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(RecordingScript, PlimoEngine::MonoBehaviour)
protected:
    void Record(const char* message);
};

// Every lifecycle message a component gets.
class Recorder : public RecordingScript
{
    PLIMO_CLASS(Recorder, RecordingScript)
private:
    PLIMO_RECORDED(Awake)
    PLIMO_RECORDED(OnEnable)
    PLIMO_RECORDED(Start)
    PLIMO_RECORDED(Update)
    PLIMO_RECORDED(LateUpdate)
    PLIMO_RECORDED(OnDisable)
    PLIMO_RECORDED(OnDestroy)
};

class FixedRecorder : public RecordingScript
{
    PLIMO_CLASS(FixedRecorder, RecordingScript)
private:
    PLIMO_RECORDED(Start)
    PLIMO_RECORDED(FixedUpdate)
    PLIMO_RECORDED(Update)
    PLIMO_RECORDED(LateUpdate)
};

class MainAndStart : public RecordingScript
{
    PLIMO_CLASS(MainAndStart, RecordingScript)
private:
    PLIMO_RECORDED(Main)
    PLIMO_RECORDED(Start)
    PLIMO_RECORDED(Update)
};

class StartOnly : public RecordingScript
{
    PLIMO_CLASS(StartOnly, RecordingScript)
private:
    PLIMO_RECORDED(Start)
};

// Its Start adds a Recorder to g_SpawnTarget: a component that joins while the start calls run.
class Spawner : public RecordingScript
{
    PLIMO_CLASS(Spawner, RecordingScript)
private:
    void Start();
};

// Stored in the first scene: its fields as Awake sees them, the target as "own" when it is the
// transform of its own game object, the values listed ("null" without an array).
class SceneFields : public RecordingScript
{
    PLIMO_CLASS(SceneFields, RecordingScript)
public:
    int32_t count;
    brenic::Ref<PlimoEngine::Transform> target;
    brenic::Ref<brenic::Array<int32_t>> values;

private:
    void Awake();
};

class DisablingAwake : public RecordingScript
{
    PLIMO_CLASS(DisablingAwake, RecordingScript)
private:
    void Awake();
    PLIMO_RECORDED(OnEnable)
    PLIMO_RECORDED(Start)
    PLIMO_RECORDED(Update)
    PLIMO_RECORDED(OnDisable)
};

class ThrowingAwake : public RecordingScript
{
    PLIMO_CLASS(ThrowingAwake, RecordingScript)
private:
    void Awake();
    PLIMO_RECORDED(OnEnable)
    PLIMO_RECORDED(Update)
    PLIMO_RECORDED(OnDisable)
    PLIMO_RECORDED(OnDestroy)
};

// Its OnDestroy destroys it again.
class DestroysItselfAgain : public RecordingScript
{
    PLIMO_CLASS(DestroysItselfAgain, RecordingScript)
private:
    PLIMO_RECORDED(Awake)
    void OnDestroy();
};

class AbstractScript : public RecordingScript
{
    PLIMO_CLASS(AbstractScript, RecordingScript)
public:
    virtual void Pending() = 0;

private:
    PLIMO_RECORDED(Update)
};

// Reset is found by name: it answers only while the world is not running.
class Resettable : public RecordingScript
{
    PLIMO_CLASS(Resettable, RecordingScript)
public:
    void Reset() { Record("Reset"); }

private:
    PLIMO_RECORDED(Awake)
};

class RecordedAsset : public PlimoEngine::ScriptableObject
{
    PLIMO_CLASS(RecordedAsset, PlimoEngine::ScriptableObject)
private:
    void Record(const char* message);
    PLIMO_RECORDED(Awake)
    PLIMO_RECORDED(OnEnable)
    PLIMO_RECORDED(Update)
    PLIMO_RECORDED(OnDisable)
    PLIMO_RECORDED(OnDestroy)
};

// The animation module marks these two as state-machine behaviours (the second shared) when their
// caches are made; the tests stand in for it.
class MachineState : public RecordedAsset
{
    PLIMO_CLASS(MachineState, RecordedAsset)
};

class SharedMachineState : public RecordedAsset
{
    PLIMO_CLASS(SharedMachineState, RecordedAsset)
};

class DrawsGUI : public RecordingScript
{
    PLIMO_CLASS(DrawsGUI, RecordingScript)
private:
    PLIMO_RECORDED(OnGUI)
};

// Hands each OnGUI call to g_GUIProbe.
class GUIProbe : public RecordingScript
{
    PLIMO_CLASS(GUIProbe, RecordingScript)
private:
    void OnGUI();
};

// Neither a script nor named like an engine class.
class PlainData : public System::Object
{
    PLIMO_CLASS(PlainData, System::Object)
};
#undef PLIMO_RECORDED
// A script with an image filter, which its camera runs on the final image.
class FiltersImages : public RecordingScript
{
    PLIMO_CLASS(FiltersImages, RecordingScript)
public:
    void OnRenderImage(brenic::Ref<PlimoEngine::RenderTexture>, brenic::Ref<PlimoEngine::RenderTexture>) {}
};

} // namespace ScriptTests

// In the global namespace.
class GlobalScript : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(GlobalScript, PlimoEngine::MonoBehaviour)
private:
    void Update() {}
};
