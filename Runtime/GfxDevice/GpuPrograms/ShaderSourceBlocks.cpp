#include "Runtime/GfxDevice/GpuPrograms/ShaderSourceBlocks.h"

#include <cstring>

namespace
{
const char kTerminator[] = "#endif";
const size_t kTerminatorLength = sizeof(kTerminator) - 1;
// The terminator and the line break after it leave the remainder together.
const size_t kTerminatorSkip = kTerminatorLength + 1;

bool IsBlankOrControl(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// Position of the "#endif" closing a block whose body starts at from, or npos when it is never closed.
size_t FindMatchingTerminator(const core::string& source, size_t from)
{
    int depth = 1;
    for (;;)
    {
        const size_t terminator = source.find(kTerminator, from);
        if (terminator == core::string::npos)
            return core::string::npos;
        const size_t nested = source.find("#if", from);
        if (nested != core::string::npos && nested < terminator)
        {
            ++depth;
            from = nested + 3;
            continue;
        }
        if (--depth == 0)
            return terminator;
        from = terminator + kTerminatorLength;
    }
}
} // namespace

core::string ExtractIfdefBlocks(const core::string& name, const core::string& source, core::string* remainder)
{
    core::string needle("#ifdef ", kMemTempAlloc);
    needle.append(name);
    core::string result;
    if (remainder != nullptr)
        remainder->clear();

    size_t searchFrom = 0;
    size_t keptFrom = 0;
    bool foundBlock = false;
    for (;;)
    {
        const size_t start = source.find(needle, searchFrom);
        if (start == core::string::npos)
            break;
        const size_t bodyStart = start + needle.size();
        // "#ifdef VERTEXLIT" is not a block for VERTEX.
        if (bodyStart >= source.size() || !IsBlankOrControl(source[bodyStart]))
        {
            searchFrom = bodyStart;
            continue;
        }
        const size_t terminator = FindMatchingTerminator(source, bodyStart);
        if (terminator == core::string::npos)
            break;
        result.append(source.data() + bodyStart, terminator - bodyStart);
        if (remainder != nullptr)
            remainder->append(source.data() + keptFrom, start - keptFrom);
        // A terminator at the very end of the text has no character after it to drop.
        keptFrom = terminator + kTerminatorSkip;
        if (keptFrom > source.size())
            keptFrom = source.size();
        searchFrom = keptFrom;
        foundBlock = true;
    }

    if (remainder != nullptr)
    {
        if (!foundBlock)
            remainder->assign(source);
        else if (keptFrom < source.size())
            remainder->append(source.data() + keptFrom, source.size() - keptFrom);
    }
    return result;
}

bool IsArrayUniformName(const char* name, int length, int arraySize, bool* outEndsWithIndex)
{
    const bool endsWithIndex = length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    if (outEndsWithIndex != nullptr)
        *outEndsWithIndex = endsWithIndex;
    return endsWithIndex || arraySize > 1;
}
