#pragma once

#include <cstdint>

// Stands in for the platform's user defaults that hold the player preferences: a file in the sandbox's
// Library/Preferences folder, replaced atomically on every sync. Integers, floats and strings keep
// their kinds. A file that does not read whole (damaged, unreadable, not a regular file) is never written
// over: it is kept beside the store as "<file>.damaged-1", the newest of up to three copies, and the store
// starts from its whole records. Main thread only.

namespace PlayerPrefs
{
enum ValueKind : char
{
    kNoValue = 0,
    kIntValue = 'i',
    kFloatValue = 'f',
    kStringValue = 's',
};

// The store's file; null while the sandbox has no Library folder (then the store lives in memory).
const char* GetStoreFilePath();

bool SetInt(const char* key, int32_t value);
bool SetFloat(const char* key, float value);
bool SetString(const char* key, const char* value);
// The stored value of that kind, else the default (also for an integer's text that is not a 32-bit
// number, which only a damaged file holds). A string result is the store's own, valid until the
// key changes.
int32_t GetInt(const char* key, int32_t defaultValue);
float GetFloat(const char* key, float defaultValue);
const char* GetString(const char* key, const char* defaultValue);
ValueKind GetKind(const char* key);
bool HasKey(const char* key);
void DeleteKey(const char* key);
void DeleteAll();
// Writes pending changes: a temporary file beside the store, then a rename over it and a sync of the
// folder, so a crash or power cut keeps either the old or the new file. False when the file could not
// be written (the old one stays).
bool Sync();

// Drops what is in memory, so the next access reads the file again (a restart of the store).
void ReloadForTests();
// Counts each sync of the store's folder into the counter (null stops counting).
void CountFolderSyncsForTests(int* counter);
// Called after the temporary file is complete and before the rename.
void SetBeforeRenameHookForTests(void (*hook)());
} // namespace PlayerPrefs
