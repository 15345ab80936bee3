#pragma once

// Stands in for the system version query of iOS: the device's system version ("10.3" unless set), the
// one answer that the platform layer's device, its flags and the engine's version checks all read.

// "%d.%d.%d" as major x 10000 + minor x 100 + patch; missing parts count 0, text that does not start
// with a number gives 0.
int ParseOSVersionNumber(const char* version);

// The device's system version text. Null brings back "10.3"; the text is copied (at most 31
// characters).
const char* GetOSSystemVersion();
void SetOSSystemVersion(const char* version);

// The device's system version as a number (10.3 gives 100300).
int GetOSVersionNumber();

// Numeric comparison of dotted versions ("10.0" is above "9.1"; missing parts count 0): negative, 0 or
// positive.
int CompareVersions(const char* a, const char* b);
