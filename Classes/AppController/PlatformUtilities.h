#pragma once

// Small platform services of the application layer. The bundle and sandbox paths and the backup mark
// are Platform/Sandbox's (GetBundlePath, GetDocumentsPath, GetLibraryPath, GetCachesPath,
// SetExcludedFromBackup).

// The 16 font families the system font lookup falls back to, then a null entry; the first four follow
// the system language (Korean and Chinese first for "ko" and "zh"). Made on the first call and kept.
const char* const* GetFallbackFontNames();
// The same list for a given language, into names (17 entries).
void BuildFallbackFontNames(const char* language, const char* (&names)[17]);

// Ends the process at once with a breakpoint trap: the native end of an unhandled managed exception.
[[noreturn]] void TriggerCrash();
