/*
 * Gives scripts typed reads and writes of stored preferences, plus key tests, deletion and saving.
 * Each keyed call converts the managed key to UTF-8 and hands it to the store, whose result goes
 * back unchanged except for strings, which are built anew as managed strings.
 */
#include "Platform/UserDefaults/PreferenceStore.h"
#include "Runtime/Mono/Bindings/BindingSupport.h"

#include <cstring>

// PlimoEngine.PlayerPrefs: the platform's preference store; a null key acts as the empty key.

namespace
{
// The store applies the key rules, as it does for every other caller.
core::string PrefKey(ScriptingStringPtr key)
{
    return ToUTF8(key);
}
} // namespace

namespace PlimoBindings
{
bool PlayerPrefs_TrySetInt(ScriptingStringPtr key, int32_t value)
{
    // The temporary key string lives until the call returns, so the store may use the pointer only
    // during the call unless it copies the text.
    return PlayerPrefs::SetInt(PrefKey(key).c_str(), value);
}
PLIMO_REGISTER_BINDING(PlayerPrefs, TrySetInt, PlayerPrefs_TrySetInt)

bool PlayerPrefs_TrySetFloat(ScriptingStringPtr key, float value)
{
    return PlayerPrefs::SetFloat(PrefKey(key).c_str(), value);
}
PLIMO_REGISTER_BINDING(PlayerPrefs, TrySetFloat, PlayerPrefs_TrySetFloat)

bool PlayerPrefs_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    // Key and value are both temporaries of this one statement.
    return PlayerPrefs::SetString(PrefKey(key).c_str(), ToUTF8(value).c_str());
}
PLIMO_REGISTER_BINDING(PlayerPrefs, TrySetSetString, PlayerPrefs_TrySetSetString)

int32_t PlayerPrefs_GetInt(ScriptingStringPtr key, int32_t defaultValue)
{
    return PlayerPrefs::GetInt(PrefKey(key).c_str(), defaultValue);
}
PLIMO_REGISTER_BINDING(PlayerPrefs, GetInt, PlayerPrefs_GetInt)

float PlayerPrefs_GetFloat(ScriptingStringPtr key, float defaultValue)
{
    return PlayerPrefs::GetFloat(PrefKey(key).c_str(), defaultValue);
}
PLIMO_REGISTER_BINDING(PlayerPrefs, GetFloat, PlayerPrefs_GetFloat)

ScriptingStringPtr PlayerPrefs_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    // Null is passed as the default so that a missing entry can be told from a stored empty
    // string, which comes back as a non-null pointer of length 0.
    const char* stored = PlayerPrefs::GetString(PrefKey(key).c_str(), nullptr);
    if (stored != nullptr)
        return ScriptingStringNewWithLength(stored, std::strlen(stored));
    // The script gets a new string with the default's text, not the object it passed in.
    const core::string fallback = ToUTF8(defaultValue);
    return ScriptingStringNewWithLength(fallback.c_str(), fallback.size());
}
PLIMO_REGISTER_BINDING(PlayerPrefs, GetString, PlayerPrefs_GetString)

bool PlayerPrefs_HasKey(ScriptingStringPtr key)
{
    return PlayerPrefs::HasKey(PrefKey(key).c_str());
}
PLIMO_REGISTER_BINDING(PlayerPrefs, HasKey, PlayerPrefs_HasKey)

void PlayerPrefs_DeleteKey(ScriptingStringPtr key)
{
    PlayerPrefs::DeleteKey(PrefKey(key).c_str());
}
PLIMO_REGISTER_BINDING(PlayerPrefs, DeleteKey, PlayerPrefs_DeleteKey)

void PlayerPrefs_DeleteAll()
{
    PlayerPrefs::DeleteAll();
}
PLIMO_REGISTER_BINDING(PlayerPrefs, DeleteAll, PlayerPrefs_DeleteAll)

void PlayerPrefs_Save()
{
    // The setters and deletions here do not call Sync themselves; a script asks for it through
    // this call.
    PlayerPrefs::Sync();
}
PLIMO_REGISTER_BINDING(PlayerPrefs, Save, PlayerPrefs_Save)
} // namespace PlimoBindings
