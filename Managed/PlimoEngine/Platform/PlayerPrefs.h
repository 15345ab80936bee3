#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"

#include <cstdint>

// Persistent preferences: integers, floats and strings under string keys, kept by the engine's
// preference store; a value read as another kind gives the default. Quality levels are chosen here too.

namespace PlimoEngine
{
class PlayerPrefsException : public System::Exception
{
    PLIMO_CLASS(PlayerPrefsException, System::Exception)
public:
    void CtorMessage(brenic::Ref<System::String> error);
};

class PlayerPrefs : public System::Object
{
    PLIMO_CLASS(PlayerPrefs, System::Object)
public:
    static bool TrySetInt(brenic::Ref<System::String> key, int32_t value);
    static bool TrySetFloat(brenic::Ref<System::String> key, float value);
    static bool TrySetSetString(brenic::Ref<System::String> key, brenic::Ref<System::String> value);
    // Raise PlayerPrefsException when the store refuses the value.
    static void SetInt(brenic::Ref<System::String> key, int32_t value);
    static void SetFloat(brenic::Ref<System::String> key, float value);
    static void SetString(brenic::Ref<System::String> key, brenic::Ref<System::String> value);
    static int32_t GetInt(brenic::Ref<System::String> key, int32_t defaultValue);
    static int32_t GetInt(brenic::Ref<System::String> key) { return GetInt(key, 0); }
    static float GetFloat(brenic::Ref<System::String> key, float defaultValue);
    static float GetFloat(brenic::Ref<System::String> key) { return GetFloat(key, 0.0f); }
    static brenic::Ref<System::String> GetString(brenic::Ref<System::String> key,
                                                 brenic::Ref<System::String> defaultValue);
    static brenic::Ref<System::String> GetString(brenic::Ref<System::String> key);
    static bool HasKey(brenic::Ref<System::String> key);
    static void DeleteKey(brenic::Ref<System::String> key);
    static void DeleteAll();
    static void Save();
};

class QualitySettings : public System::Object
{
    PLIMO_CLASS(QualitySettings, System::Object)
public:
    static void SetQualityLevel(int32_t index, bool applyExpensiveChanges);
};
} // namespace PlimoEngine
