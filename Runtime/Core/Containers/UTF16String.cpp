/*
 * Holds text that is either owned, after a UTF-8 conversion or a copy, or borrowed from a caller.
 * The owned flag alone records which, and both the destructor and AssignManaged go through
 * FreeOwned, which releases only an owned block and resets the fields to empty text.
 */
#include "Runtime/Core/Containers/UTF16String.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/UTF8.h"

#include <cstring>

UTF16String::UTF16String(const char* utf8, MemLabelIdentifier memoryLabel)
    : text(nullptr), length(0), owned(false), label(memoryLabel)
{
    const size_t bytes = utf8 != nullptr ? strlen(utf8) : 0;
    if (bytes == 0)
        return;
    // One unit per input byte is always enough.
    text = static_cast<uint16_t*>(AllocateWithLabel(bytes * 2, 16, label, kAllocateOptionsNone));
    owned = true;
    size_t units = 0;
    UTF8ToUTF16(utf8, bytes, text, &units);
    // Counts UTF-16 units, not bytes: a three-byte UTF-8 character in the basic plane gives 1 unit
    // in a 6-byte block.
    length = static_cast<int32_t>(units);
}

UTF16String::UTF16String(const UTF16String& other, MemLabelIdentifier memoryLabel)
    : text(nullptr), length(0), owned(false), label(memoryLabel)
{
    if (other.length <= 0 || other.text == nullptr)
        return;
    text = static_cast<uint16_t*>(
        AllocateWithLabel(static_cast<size_t>(other.length) * 2, 16, label, kAllocateOptionsNone));
    memcpy(text, other.text, static_cast<size_t>(other.length) * 2);
    length = other.length;
    owned = true;
}

UTF16String::~UTF16String()
{
    FreeOwned();
}

void UTF16String::FreeOwned()
{
    if (owned && text != nullptr)
        FreeWithLabel(text, label);
    text = nullptr;
    length = 0;
    owned = false;
}

void UTF16String::AssignManaged(const uint16_t* characters, int32_t characterCount)
{
    // Must come before text is overwritten, or an owned block would lose its only pointer and
    // leak.
    FreeOwned();
    if (characters == nullptr || characterCount <= 0)
        return;
    // FreeOwned has left owned false; the caller must keep the characters alive while this text is
    // in use.
    text = const_cast<uint16_t*>(characters);
    length = characterCount;
}
