/*
 * Converts UTF-8 lines to engine strings for the debug log, and formats floats in a stack buffer
 * returned as a string copy.
 */
#include "Game/Tests/Scripts/ScriptLog.h"

#include "Managed/PlimoEngine/Core/Debug.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Numbers.h"

void LogLine(const std::string& line)
{
    PlimoEngine::Debug::Log(brenic::Ref<System::Object>(brenic::Strings::FromUtf8(line.c_str())));
}

std::string FloatText(float value)
{
    char text[32];
    brenic::FormatSingle(value, text, sizeof text);
    return text;
}
