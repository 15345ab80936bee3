#pragma once

#include "Platform/Brenic/ClassLibrary/Console.h"

// The console's writer once the class library is set up: every piece written goes to the engine's
// console print as it is, without an added line end.

namespace PlimoEngine
{
class PlimoLogWriter : public System::IO::TextWriter
{
    PLIMO_CLASS(PlimoLogWriter, System::IO::TextWriter)
public:
    // A new writer installed as the console's output.
    static void Init();
    void Write(char16_t value) override;
    void Write(brenic::Ref<System::String> value) override;
    static void WriteStringToPlimoLog(brenic::Ref<System::String> value);
};
} // namespace PlimoEngine
