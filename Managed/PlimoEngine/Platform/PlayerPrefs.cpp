/*
 * Reads and writes preferences through the engine's internal calls, and passes on the choice of
 * quality level. Writing has two layers: the TrySet methods return the engine's bool, and the Set
 * methods turn a false into a PlayerPrefsException. Reading hands the caller's default to the
 * engine, which picks the result, so a missing value raises nothing here.
 */
#include "Managed/PlimoEngine/Platform/PlayerPrefs.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Ref;
using PlimoEngine::PlayerPrefs;
using PlimoEngine::PlayerPrefsException;
using PlimoEngine::QualitySettings;
using System::String;

namespace
{
// Shared by the three Set methods. It is marked noreturn because Raise leaves by the exception, so
// a setter never continues after a refused value.
[[noreturn]] void RaiseCouldNotStore()
{
    // Allocation and construction are separate steps: the managed constructor is called by hand
    // below, so the message is in place before the exception is raised.
    Ref<PlayerPrefsException> exception =
        Ref<PlayerPrefsException>::FromObject(brenic::NewObject(brenic::ClassOf<PlayerPrefsException>()));
    exception->CtorMessage(brenic::Strings::FromUtf8("Could not store preference value"));
    brenic::Raise(exception.Get());
}
} // namespace

void PlayerPrefsException::CtorMessage(Ref<String> error)
{
    System::Exception::CtorMessage(error);
}

// False means the value was not stored. This form leaves the decision to the caller, whereas
// SetInt raises on it.
bool PlayerPrefs::TrySetInt(Ref<String> key, int32_t value)
{
    return PLIMO_ICALL("PlimoEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)",
                       bool (*)(String*, int32_t))(key.Get(), value);
}

bool PlayerPrefs::TrySetFloat(Ref<String> key, float value)
{
    return PLIMO_ICALL("PlimoEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)",
                       bool (*)(String*, float))(key.Get(), value);
}

// The doubled Set is part of the name in the call text and in the description below, so renaming
// the method means keeping all of them in step.
bool PlayerPrefs::TrySetSetString(Ref<String> key, Ref<String> value)
{
    return PLIMO_ICALL("PlimoEngine.PlayerPrefs::TrySetSetString(System.String,System.String)",
                       bool (*)(String*, String*))(key.Get(), value.Get());
}

void PlayerPrefs::SetInt(Ref<String> key, int32_t value)
{
    if (!TrySetInt(key, value))
        RaiseCouldNotStore();
}

void PlayerPrefs::SetFloat(Ref<String> key, float value)
{
    if (!TrySetFloat(key, value))
        RaiseCouldNotStore();
}

void PlayerPrefs::SetString(Ref<String> key, Ref<String> value)
{
    if (!TrySetSetString(key, value))
        RaiseCouldNotStore();
}

int32_t PlayerPrefs::GetInt(Ref<String> key, int32_t defaultValue)
{
    return PLIMO_ICALL("PlimoEngine.PlayerPrefs::GetInt(System.String,System.Int32)",
                       int32_t(*)(String*, int32_t))(key.Get(), defaultValue);
}

float PlayerPrefs::GetFloat(Ref<String> key, float defaultValue)
{
    return PLIMO_ICALL("PlimoEngine.PlayerPrefs::GetFloat(System.String,System.Single)",
                       float (*)(String*, float))(key.Get(), defaultValue);
}

Ref<String> PlayerPrefs::GetString(Ref<String> key, Ref<String> defaultValue)
{
    // The engine returns a bare String pointer, which is wrapped in a Ref before it goes to the
    // caller.
    return Ref<String>(PLIMO_ICALL("PlimoEngine.PlayerPrefs::GetString(System.String,System.String)",
                                   String * (*)(String*, String*))(key.Get(), defaultValue.Get()));
}

Ref<String> PlayerPrefs::GetString(Ref<String> key)
{
    // The default passed on is the empty string object, not null.
    return GetString(key, brenic::Strings::Empty());
}

// Tells a missing key from a stored value that equals the default: GetInt(key, 0) gives 0 both
// when 0 was stored and when the key does not exist.
bool PlayerPrefs::HasKey(Ref<String> key)
{
    return PLIMO_ICALL("PlimoEngine.PlayerPrefs::HasKey(System.String)", bool (*)(String*))(key.Get());
}

void PlayerPrefs::DeleteKey(Ref<String> key)
{
    PLIMO_ICALL("PlimoEngine.PlayerPrefs::DeleteKey(System.String)", void (*)(String*))(key.Get());
}

void PlayerPrefs::DeleteAll()
{
    PLIMO_ICALL("PlimoEngine.PlayerPrefs::DeleteAll()", void (*)())();
}

void PlayerPrefs::Save()
{
    PLIMO_ICALL("PlimoEngine.PlayerPrefs::Save()", void (*)())();
}

void QualitySettings::SetQualityLevel(int32_t index, bool applyExpensiveChanges)
{
    // The call returns nothing, so the caller gets no word here on whether the index was accepted.
    PLIMO_ICALL("PlimoEngine.QualitySettings::SetQualityLevel(System.Int32,System.Boolean)",
                void (*)(int32_t, bool))
    (index, applyExpensiveChanges);
}

PLIMO_DESCRIBE(PlayerPrefsException, kPlimoEngineImage, "PlimoEngine", "PlayerPrefsException")
{
    d.Method(".ctor", &PlayerPrefsException::CtorMessage);
}

PLIMO_DESCRIBE(PlayerPrefs, kPlimoEngineImage, "PlimoEngine", "PlayerPrefs")
{
    d.Method("TrySetInt", &PlayerPrefs::TrySetInt);
    d.Method("TrySetFloat", &PlayerPrefs::TrySetFloat);
    d.Method("TrySetSetString", &PlayerPrefs::TrySetSetString);
    d.Method("SetInt", &PlayerPrefs::SetInt);
    d.Method("SetFloat", &PlayerPrefs::SetFloat);
    d.Method("SetString", &PlayerPrefs::SetString);
    // The getters are overloaded, so a bare address would be ambiguous; the cast picks the form
    // with a default. The one-argument forms are not listed, and they only forward to these.
    d.Method("GetInt", static_cast<int32_t (*)(Ref<String>, int32_t)>(&PlayerPrefs::GetInt));
    d.Method("GetFloat", static_cast<float (*)(Ref<String>, float)>(&PlayerPrefs::GetFloat));
    d.Method("GetString", static_cast<Ref<String> (*)(Ref<String>, Ref<String>)>(&PlayerPrefs::GetString));
    d.Method("HasKey", &PlayerPrefs::HasKey);
    d.Method("DeleteKey", &PlayerPrefs::DeleteKey);
    d.Method("DeleteAll", &PlayerPrefs::DeleteAll);
    d.Method("Save", &PlayerPrefs::Save);
}

PLIMO_DESCRIBE(QualitySettings, kPlimoEngineImage, "PlimoEngine", "QualitySettings")
{
    d.Method("SetQualityLevel", &QualitySettings::SetQualityLevel);
}
