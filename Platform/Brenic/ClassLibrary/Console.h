#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

// System.IO.TextWriter and System.Console: the console's output goes to one replaceable writer.

namespace System::IO
{
class TextWriter : public Object
{
    PLIMO_CLASS(TextWriter, Object)
public:
    // The base writes nothing; a writer overrides at least this.
    virtual void Write(char16_t value) { (void)value; }
    // One character at a time, unless overridden; null writes nothing.
    virtual void Write(brenic::Ref<String> value);
    virtual void WriteLine(brenic::Ref<String> value);
    virtual void Flush() {}
};

// The process's standard output, as UTF-8.
class StandardOutputWriter : public TextWriter
{
    PLIMO_CLASS(StandardOutputWriter, TextWriter)
public:
    void Write(char16_t value) override;
    void Write(brenic::Ref<String> value) override;
    void Flush() override;
};
} // namespace System::IO

namespace System
{
class Console : public Object
{
    PLIMO_CLASS(Console, Object)
public:
    static void Cctor();
    static brenic::Ref<IO::TextWriter> get_Out();
    // Raises ArgumentNullException for null.
    static void SetOut(brenic::Ref<IO::TextWriter> newOut);
    static void Write(brenic::Ref<String> value);
    static void WriteLine(brenic::Ref<String> value);

    static brenic::Ref<IO::TextWriter> s_Out;
};
} // namespace System
