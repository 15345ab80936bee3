#pragma once

// Stands in for the system version query of iOS: the running kernel's release, as a version number.

// "%d.%d.%d" as major x 10000 + minor x 100 + patch; missing parts count 0, text that does not start
// with a number gives 0.
int ParseOSVersionNumber(const char* version);

// The system's version number; a value set here replaces it (0 restores the system's).
int GetOSVersionNumber();
void SetOSVersionNumber(int versionNumber);

// Numeric comparison of dotted versions ("10.0" is above "9.1"; missing parts count 0): negative, 0 or
// positive.
int CompareVersions(const char* a, const char* b);
