#pragma once

#include "Runtime/Core/Memory/MemoryLabels.h"

#include <cstdint>

// UTF-16 text for GUI and text drawing: converted from UTF-8 into an owned buffer, or borrowed from a
// managed string's characters (not owned, never freed here).
class UTF16String
{
public:
    UTF16String() : text(nullptr), length(0), owned(false), label(kMemUTF16String) {}
    UTF16String(const char* utf8, MemLabelIdentifier label);
    UTF16String(const UTF16String& other, MemLabelIdentifier label);
    ~UTF16String();

    UTF16String(const UTF16String&) = delete;
    UTF16String& operator=(const UTF16String&) = delete;

    // Points at characters owned elsewhere (a managed string); null or length 0 gives empty text.
    void AssignManaged(const uint16_t* characters, int32_t characterCount);

    uint16_t* text;
    int32_t length;
    bool owned;
    MemLabelIdentifier label;

private:
    void FreeOwned();
};
