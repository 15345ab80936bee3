#pragma once

#include <cstdint>

// A shader property name turned into a 32-bit id once, so property sheets compare integers. Names the
// device sets itself get tagged ids that index its built-in tables (top bits 01 vectors, 10 matrices,
// 11 textures); every other name gets the next plain id. The same name always gives the same id for the
// life of the process; -1 is "not set".
struct FastPropertyName
{
    int32_t index = -1;

    // Registered names first, then the built-in tables (vectors, matrices, textures), else a new plain
    // id. "<noninit>" gives -1.
    void Init(const char* name);
    bool IsBuiltin() const { return index != -1 && (static_cast<uint32_t>(index) & 0xC0000000u) != 0; }

    static int32_t IDFromString(const char* name);
    // The name of an id: the primary name for a built-in, "<noninit>" for -1 or an id never handed out.
    static const char* GetName(int32_t index);
};
