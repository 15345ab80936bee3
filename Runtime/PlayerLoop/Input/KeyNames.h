#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

// Every key, mouse button and joystick button is a code in 0..569; 0 is no key.
enum : int32_t
{
    kKeyCodeCount = 570,
    kFirstMouseButtonCode = 323,
    kMouseButtonCount = 7,
    kFirstAnyJoystickButtonCode = 330,
    kFirstJoystickButtonCode = 350,
    kJoystickButtonCount = 20,
};

// Entry of the fixed name table: possibly empty for a code in range, empty outside it.
const char* GetKeyName(int32_t code);
core::string KeyCodeToName(int32_t code);
// 0 for the empty name, for names not in the map and while the map does not exist.
int32_t KeyNameToCode(const core::string& name);
int32_t KeyNameToCode(const char* name);

// The process-wide name-to-code map, owned by the input manager's class hooks.
void InitializeInputManagerClass();
void CleanupInputManagerClass();
// Fills the map from the table; refused once it has been filled (until the class is cleaned up).
void BuildKeyNameMap();
bool IsKeyNameMapBuilt();
