#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ObjectModel.h"
#include "Runtime/Mono/ScriptingManager/CoreScriptingClasses.h"
#include "Runtime/SceneGraph/Objects/Object.h"

#include <string>

// What the bridge's tests call: managed classes of the test image "ScriptingTests.dll", a stand-in of
// the engine API image "PlimoEngine.dll" (the bridge finds its classes by that name) whose
// StackTraceUtility records its calls and can be made to fail, and engine classes to wrap.

extern const brenic::ImageRecord kEngineStandInImage;

// What the stand-in engine API does, set by the cases (plain native state, never managed).
struct StandInControl
{
    bool extractStringThrows = false;
    bool postprocessThrows = false;
    bool extractStackTraceThrows = false;
    std::string stackTraceText = "  at Game.Tick ()\n";
    int projectFolderCalls = 0;
    std::string projectFolder;
};
StandInControl& GetStandInControl();

// Puts the stand-in's behaviour and the engine API slots back as they were when the case ends.
class StandInGuard
{
public:
    StandInGuard() : m_Control(GetStandInControl()), m_Classes(GetCoreScriptingClasses()) {}
    ~StandInGuard()
    {
        // The project folder is handed over once per process: its record stays.
        m_Control.projectFolderCalls = GetStandInControl().projectFolderCalls;
        m_Control.projectFolder = GetStandInControl().projectFolder;
        GetStandInControl() = m_Control;
        GetCoreScriptingClasses() = m_Classes;
    }
    StandInGuard(const StandInGuard&) = delete;
    StandInGuard& operator=(const StandInGuard&) = delete;

private:
    StandInControl m_Control;
    CoreScriptingClasses m_Classes;
};

namespace PlimoEngineStandIn
{
class Object : public System::Object
{
    PLIMO_CLASS(Object, System::Object)
public:
    void* m_CachedPtr;
};

class WrapTestAsset : public Object
{
    PLIMO_CLASS(WrapTestAsset, Object)
};

// Named like an engine type but no wrapper class: passed over for the engine base type's class.
class WrapTestIgnored : public System::Object
{
    PLIMO_CLASS(WrapTestIgnored, System::Object)
};

class PlimoException : public System::Exception
{
    PLIMO_CLASS(PlimoException, System::Exception)
};

class StackTraceUtility : public System::Object
{
    PLIMO_CLASS(StackTraceUtility, System::Object)
public:
    // "<class>: <message>" and the runtime's trace of the exception.
    static void ExtractStringFromExceptionInternal(brenic::Ref<System::Object> exception,
                                                   brenic::Ref<System::String>& message,
                                                   brenic::Ref<System::String>& stackTrace);
    // "processed:" before a trace; nothing for none.
    static brenic::Ref<System::String> PostprocessStacktrace(brenic::Ref<System::String> trace, bool full);
    static void SetProjectFolder(brenic::Ref<System::String> folder);
    static brenic::Ref<System::String> ExtractStackTrace();
};
} // namespace PlimoEngineStandIn

namespace ScriptingTests
{
// What the last Mixed call received.
struct MixedCall
{
    bool flag;
    int32_t number;
    float fraction;
    std::string text;
};
MixedCall& LastMixedCall();

class CallTarget : public System::Object
{
    PLIMO_CLASS(CallTarget, System::Object)
public:
    void Mixed(bool flag, int32_t number, float fraction, brenic::Ref<System::String> text, int32_t& doubled);
    int32_t Combine(int32_t number, float fraction, brenic::Ref<System::Object> other);
    int32_t One(int32_t number) { return number + 1; }
    int32_t MoodValue(int32_t mood) { return mood * 10; }
    bool Yes() { return true; }
    int32_t FortyTwo() { return 42; }
    bool FailingBool();
    int32_t FailingInt();
    void Fail();
    // Reaches the engine, which raises two native frames down.
    void ThroughEngine();
};
} // namespace ScriptingTests

// Engine classes: a plain asset, one derived from it, one whose type name has only a non-wrapper
// class, and one whose managed side is a script instance.
class WrapTestAsset : public EditorExtension
{
    PLIMO_DECLARE_OBJECT_CLASS(WrapTestAsset, EditorExtension)
public:
    WrapTestAsset(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};

class WrapTestDerivedAsset : public WrapTestAsset
{
    PLIMO_DECLARE_OBJECT_CLASS(WrapTestDerivedAsset, WrapTestAsset)
public:
    WrapTestDerivedAsset(MemLabelIdentifier label, ObjectCreationMode mode) : WrapTestAsset(label, mode) {}
};

class WrapTestIgnored : public WrapTestAsset
{
    PLIMO_DECLARE_OBJECT_CLASS(WrapTestIgnored, WrapTestAsset)
public:
    WrapTestIgnored(MemLabelIdentifier label, ObjectCreationMode mode) : WrapTestAsset(label, mode) {}
};

class WrapTestScript : public EditorExtension
{
    PLIMO_DECLARE_OBJECT_CLASS(WrapTestScript, EditorExtension)
public:
    WrapTestScript(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    bool CreatesOwnManagedInstance() const override { return true; }
};

template <typename T>
T* NewTestObject()
{
    return static_cast<T*>(Object::CreateObjectOfType(T::GetClassTypeRecord(), 0, kMemBaseObject));
}
