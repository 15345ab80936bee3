#include "Platform/Brenic/ClassLibrary/Console.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Runtime.h"

#include <cstdio>

using brenic::ClassOf;
using brenic::Ref;
using System::Console;
using System::IO::StandardOutputWriter;
using System::IO::TextWriter;

Ref<TextWriter> Console::s_Out;

void TextWriter::Write(Ref<String> value)
{
    if (!value)
        return;
    for (int32_t i = 0; i < value->GetLength(); ++i)
        Write(static_cast<char16_t>(value->GetChars()[i]));
}

void TextWriter::WriteLine(Ref<String> value)
{
    Write(value);
    Write(u'\n');
}

void StandardOutputWriter::Write(char16_t value)
{
    const uint16_t unit = value;
    Write(Ref<String>(brenic::NewStringUTF16(&unit, 1)));
}

void StandardOutputWriter::Write(Ref<String> value)
{
    const core::string text = brenic::Strings::ToUtf8(value);
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void StandardOutputWriter::Flush()
{
    std::fflush(stdout);
}

void Console::Cctor()
{
    s_Out = brenic::New<StandardOutputWriter>();
}

Ref<TextWriter> Console::get_Out()
{
    brenic::EnsureClassInitialized(ClassOf<Console>());
    return s_Out;
}

void Console::SetOut(Ref<TextWriter> newOut)
{
    if (!newOut)
        brenic::RaiseNew(ClassOf<ArgumentNullException>(), "newOut");
    brenic::EnsureClassInitialized(ClassOf<Console>());
    s_Out = newOut;
}

void Console::Write(Ref<String> value)
{
    get_Out()->Write(value);
}

void Console::WriteLine(Ref<String> value)
{
    get_Out()->WriteLine(value);
}

PLIMO_DESCRIBE(TextWriter, brenic::kCorlibImage, "System.IO", "TextWriter")
{
    d.Method("Write", static_cast<void (TextWriter::*)(char16_t)>(&TextWriter::Write),
             brenic::kMethodPublic | brenic::kMethodVirtual);
    d.Method("Write", static_cast<void (TextWriter::*)(Ref<System::String>)>(&TextWriter::Write),
             brenic::kMethodPublic | brenic::kMethodVirtual);
    d.Method("WriteLine", &TextWriter::WriteLine, brenic::kMethodPublic | brenic::kMethodVirtual);
    d.Method("Flush", &TextWriter::Flush, brenic::kMethodPublic | brenic::kMethodVirtual);
}

PLIMO_DESCRIBE(StandardOutputWriter, brenic::kCorlibImage, "System.IO", "StandardOutputWriter")
{
}

PLIMO_DESCRIBE(Console, brenic::kCorlibImage, "System", "Console")
{
    d.StaticField("s_Out", &Console::s_Out);
    d.Method("get_Out", &Console::get_Out);
    d.Method("SetOut", &Console::SetOut);
    d.Method("Write", &Console::Write);
    d.Method("WriteLine", &Console::WriteLine);
}
