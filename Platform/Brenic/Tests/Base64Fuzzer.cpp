#include "Platform/Brenic/ClassLibrary/Convert.h"
#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Testing/FuzzConsole.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Saved preference text reaches the Base64 decoder as it is: any text must decode or raise the format
// exception, never crash or raise anything else, and what decoded must encode to the canonical text and
// decode from it to the same bytes.

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SilenceConsoleForFuzzing();
    if (!brenic::Initialize())
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    brenic::Ref<System::String> text(brenic::NewString(reinterpret_cast<const char*>(data), size));
    brenic::Ref<brenic::Array<uint8_t>> bytes;
    try
    {
        bytes = System::Convert::FromBase64String(text);
    }
    catch (const brenic::ManagedException& raised)
    {
        if (raised.exception->GetClass() != brenic::ClassOf<System::FormatException>())
            __builtin_trap();
        return 0;
    }
    brenic::Ref<System::String> canonical = System::Convert::ToBase64String(bytes);
    if (canonical->GetLength() != (bytes->GetLength() + 2) / 3 * 4)
        __builtin_trap();
    brenic::Ref<brenic::Array<uint8_t>> again = System::Convert::FromBase64String(canonical);
    if (again->GetLength() != bytes->GetLength() ||
        std::memcmp(again->Data(), bytes->Data(), static_cast<size_t>(bytes->GetLength())) != 0)
        __builtin_trap();
    return 0;
}
