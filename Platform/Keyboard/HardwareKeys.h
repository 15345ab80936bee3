#pragma once

// Stands in for the hardware keyboard's key events: presses and releases by the input manager's key
// names, handed to whoever takes them (the input manager, through the player's start-up).
typedef void (*HardwareKeyHandler)(const char* keyName, bool pressed);

// Null drops the keys.
void SetHardwareKeyHandler(HardwareKeyHandler handler);
HardwareKeyHandler GetHardwareKeyHandler();
void ReportHardwareKey(const char* keyName, bool pressed);
