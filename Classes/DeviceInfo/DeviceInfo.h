#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// Who and what the device is, for the engine and its analytics client: names, identifiers, hardware,
// system, memory and language. Each answer is computed once and kept for the process (main thread).

// A random identifier made on first use and kept in the sandbox's Library folder, so that it is the
// same in every run of the application; without a Library folder it lasts for the process only.
const char* GetVendorIdentifier();
// The host's name, the kernel's name and the UIKit device's system version; null when not known.
const char* GetDeviceName();
const char* GetSystemName();
const char* GetSystemVersion();
// The model setting of the platform device ("iPhone" unless set).
const char* GetDeviceModel();
// The processor count is GetProcessorCount of the engine core.
// The first entry of LANGUAGE, LC_ALL, LC_MESSAGES or LANG, in the form "en-US"; null when none of
// them names a language ("C" and "POSIX" do not).
const char* GetPreferredLanguage();
// The language number of a preferred language ("zh-HK" 41, "pt-BR" 28); 42 for none or an unknown one.
int32_t SystemLanguageFromPreferredLanguage(const char* language);
int32_t GetSystemLanguage();
bool IsStylusCapable();
float GetDeviceDPI();
bool IsIPhone();
// "<system name> <system version>".
core::string GetOperatingSystemString();
// major x 10000 + minor x 100 + patch of the system version.
int32_t GetOperatingSystemVersion();
// The running machine's architecture, "UNKNOWN" when the kernel does not say.
core::string GetProcessorType();
int32_t GetProcessorFrequency();
int32_t GetSystemMemoryMB();
// System memory rounded up to a power of two, a quarter of it.
int32_t GraphicsMemoryMBFromSystemMemory(int32_t systemMemoryMB);
int32_t GetGraphicsMemoryMB();

// Forgets every cached answer (tests change the settings behind them).
void ResetDeviceInfoForTests();
