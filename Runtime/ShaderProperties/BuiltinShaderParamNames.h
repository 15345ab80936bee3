#pragma once

#include <cstdint>

// The names shaders use for values the engine sets itself (matrices, lights, fog, time, probes,
// default textures), each turned into a small index into the device's built-in value block. Tables are
// built once and only read afterwards, so lookups need no lock.
enum
{
    kBuiltinPerDrawMatrixParamCount = 6,
    kBuiltinVectorParamCount = 114,
    kBuiltinMatrixParamCount = 19,
    kBuiltinTexParamCount = 23,
};

// Property ids of built-in names carry their table in the top two bits.
enum : uint32_t
{
    kBuiltinVectorTag = 0x40000000u,
    kBuiltinMatrixTag = 0x80000000u,
    kBuiltinTexTag = 0xC0000000u,
    kBuiltinTagMask = 0xC0000000u,
    kBuiltinIndexMask = 0x3FFFFFFFu,
};

// Builds the tables; a second call does nothing. The lookups build them on first use too.
void InitBuiltinShaderParamNames();
void CleanupBuiltinShaderParamNames();

// True, with the index, when the name (or one of its aliases or array names) is in the table; byte-exact
// and case-sensitive. outIndex may be null.
bool FindBuiltinPerDrawMatrixParam(const char* name, int* outIndex);
bool FindBuiltinVectorParam(const char* name, int* outIndex);
bool FindBuiltinMatrixParam(const char* name, int* outIndex);
bool FindBuiltinTexParam(const char* name, int* outIndex);

// Element count of the built-in starting at the index: more than 1 where an array name starts; 0 for an
// index outside the table.
int GetBuiltinVectorArraySize(int index);
int GetBuiltinMatrixArraySize(int index);

// The table's own name of an index (never an alias), "<noninit>" outside the table.
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTexParamName(int index);
