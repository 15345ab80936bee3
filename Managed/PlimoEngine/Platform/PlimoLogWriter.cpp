/*
 * Sends console text to the engine's log: Init installs the writer, and both Write forms end in
 * WriteStringToPlimoLog, which makes the engine call.
 */
#include "Managed/PlimoEngine/Platform/PlimoLogWriter.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/InternalCalls.h"
#include "Platform/Brenic/Runtime.h"

using brenic::Ref;
using PlimoEngine::PlimoLogWriter;

void PlimoLogWriter::Init()
{
    System::Console::SetOut(brenic::New<PlimoLogWriter>());
}

void PlimoLogWriter::Write(char16_t value)
{
    // One UTF-16 unit becomes a string of length 1. A character beyond U+FFFF written unit by unit
    // therefore arrives as two strings, each holding half of a surrogate pair.
    const uint16_t unit = value;
    WriteStringToPlimoLog(Ref<System::String>(brenic::NewStringUTF16(&unit, 1)));
}

void PlimoLogWriter::Write(Ref<System::String> value)
{
    WriteStringToPlimoLog(value);
}

void PlimoLogWriter::WriteStringToPlimoLog(Ref<System::String> value)
{
    PLIMO_ICALL("PlimoEngine.PlimoLogWriter::WriteStringToPlimoLog(System.String)", void (*)(System::String*))
    (value.Get());
}

PLIMO_DESCRIBE(PlimoLogWriter, kPlimoEngineImage, "PlimoEngine", "PlimoLogWriter")
{
    d.Method("Init", &PlimoLogWriter::Init);
    // The casts choose between the two overloads, which share one managed name.
    d.Method("Write", static_cast<void (PlimoLogWriter::*)(char16_t)>(&PlimoLogWriter::Write),
             brenic::kMethodPublic | brenic::kMethodVirtual);
    d.Method("Write", static_cast<void (PlimoLogWriter::*)(Ref<System::String>)>(&PlimoLogWriter::Write),
             brenic::kMethodPublic | brenic::kMethodVirtual);
}
