#pragma once

#include <cstring>

// The private copy a shader registry (property names, tags, keywords) keeps of each name it registers:
// shader memory label, 16-byte aligned.
char* CopyRegistryName(const char* name);
void FreeRegistryName(const char* copy);

// Byte-wise (strcmp) order of registered names.
struct RegistryNameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
