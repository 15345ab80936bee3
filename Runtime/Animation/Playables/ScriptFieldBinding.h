#pragma once

#include <cstdint>

// A float curve driving a field of a script object: the field named by a path of field names joined
// by full stops, resolved to its element type and its byte offset in the object (header included).
struct ScriptFieldBinding
{
    // The runtime's element-type code of the field: 2 boolean, 12 float, 13 double.
    int32_t typeKind = 0;
    int32_t offset = 0;

    void Copy(const ScriptFieldBinding& other) { *this = other; }
    void Clear() { *this = ScriptFieldBinding(); }
};

enum : int32_t
{
    kScriptFieldBoolean = 0x02,
    kScriptFieldFloat = 0x0c,
    kScriptFieldDouble = 0x0d,
};

// False, with the binding untouched, when a segment names no field of the class it is looked for in
// (fields of the core PlayableBehaviour and ScriptableObject classes and their bases never count) or
// the last field is not a boolean, float or double. Empty segments are skipped.
bool BindScriptFieldPath(const char* path, void* scriptObject, ScriptFieldBinding& binding);
// Writes the value at the object's address: floats as they are, doubles widened, booleans as 1 when the
// value lies outside [-0.001, 0.001], else 0. Other kinds are not written.
void WriteScriptFieldValue(const ScriptFieldBinding& binding, void* objectAddress, float value);
