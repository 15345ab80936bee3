#pragma once

#include <cstdint>

// Stands in for the iOS application sandbox: the bundle folder given to the player, and the writable
// Library, Documents and Caches folders kept under a per-user data folder.

// The bundle folder (the one holding "Data"). The player sets it at start; until then it is the folder
// of the running program. Null only when neither is known.
const char* GetBundlePath();
void SetBundlePath(const char* path);

// The per-user sandbox folders: <root>/Documents, <root>/Library and <root>/Library/Caches, where the root
// is $XDG_DATA_HOME/plimo3d (else $HOME/.local/share/plimo3d) unless an override is set. Computed once and
// kept; null when no root can be found, which is looked up again on the next call. The folders are not created here.
const char* GetDocumentsPath();
const char* GetLibraryPath();
const char* GetCachesPath();

// Replaces the per-user data root (tests point it at a temporary folder); null goes back to the
// environment. Forgets the folders computed so far.
void SetSandboxDataRootOverride(const char* root);

// Marks or unmarks a path as excluded from device backups through the user extended attribute that
// carries "com.apple.MobileBackup". True when the system call succeeded.
bool SetExcludedFromBackup(const char* path, bool exclude);
// True when the path carries the backup-exclusion mark.
bool IsExcludedFromBackup(const char* path);

// Attribute bits 0x1 and 0x8 select the backup exclusion; other bits carry nothing.
bool SetFileAttributes(const char* path, uint32_t mask, uint32_t value);
