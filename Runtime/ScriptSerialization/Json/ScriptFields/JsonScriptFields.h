#pragma once

#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Mono/Scripting/ScriptingTypes.h"

#include <cstdint>

struct TransferCommandTable;
class MonoScriptCache;

// Script fields in JSON: the module that adds the JSON write and read command tables as scripting comes
// up, and gives every script class its JSON lists.

// The module's start and stop (its slot in the engine's module list).
void InitializeJsonSerializationModule();
void CleanupJsonSerializationModule();
// Makes the tables of indices 9 and 8; run by the scripting-ready list.
void BuildJsonCommandTables();

void FillJsonReadCommandTable(TransferCommandTable& table);
void FillJsonWriteCommandTable(TransferCommandTable& table);

// The serialized fields of a script instance as a JSON document (bit 0 of textOptions: indented).
void WriteScriptObjectToJson(ScriptingObjectPtr instance, ScriptingClassPtr klass, MonoScriptCache* cache,
                             core::string& text, uint32_t options = 0, int textOptions = 0);
// Fills the serialized fields of a script instance from a JSON document; a field changes only when its
// member is present. False when the text did not parse (it then reads as an empty document).
bool ReadScriptObjectFromJson(const char* text, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                              MonoScriptCache* cache, uint32_t options = 0);
