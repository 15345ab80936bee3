/*
 * Finds the functions a shader source declares by scanning its words, not by parsing it. The
 * constructor looks for a qualifier word, then reads ahead to the opening parenthesis and keeps
 * the last word before it as the function's name. newFunctionWithName later answers from that list
 * alone.
 */
#include "Platform/Metal/MetalLibrary.h"

#include <cctype>
#include <cstring>

namespace mtl
{
namespace
{
bool IsWordChar(char c)
{
    // The cast matters because isalnum is undefined for negative values, which bytes above 0x7F
    // have where char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The next word at or after at, skipping blanks; empty at the end.
std::string NextWord(const std::string& text, size_t& at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    const size_t start = at;
    while (at < text.size() && IsWordChar(text[at]))
        ++at;
    return text.substr(start, at - start);
}
} // namespace

Library::Library(const std::string& source)
{
    static const struct
    {
        const char* word;
        FunctionType type;
    } kQualifiers[] = {{"vertex", kFunctionTypeVertex},
                       {"fragment", kFunctionTypeFragment},
                       {"kernel", kFunctionTypeKernel}};
    size_t at = 0;
    while (at < source.size())
    {
        if (!IsWordChar(source[at]))
        {
            ++at;
            continue;
        }
        const bool wordStart = at == 0 || !IsWordChar(source[at - 1]);
        std::string word = NextWord(source, at);
        if (!wordStart)
            continue;
        for (const auto& qualifier : kQualifiers)
        {
            if (word != qualifier.word)
                continue;
            // The return type, possibly qualified ("metal::float4") or templated, then the name before '('.
            size_t scan = at;
            // For vertex metal::float4 main_vs( it holds metal, then float4, then main_vs when the
            // parenthesis stops the scan.
            std::string last;
            while (scan < source.size())
            {
                while (scan < source.size() && std::isspace(static_cast<unsigned char>(source[scan])))
                    ++scan;
                if (scan < source.size() && source[scan] == '(')
                    break;
                if (scan < source.size() && IsWordChar(source[scan]))
                    last = NextWord(source, scan);
                else if (scan < source.size() && (source[scan] == ';' || source[scan] == '{'))
                {
                    // A semicolon or brace before any parenthesis means the word did not introduce
                    // a function: in vertex.x; the x is dropped.
                    last.clear();
                    break;
                }
                else
                    ++scan;
            }
            if (!last.empty())
                m_Functions.emplace_back(last, qualifier.type);
        }
    }
}

Function* Library::newFunctionWithName(const String* name) const
{
    if (name == nullptr)
        return nullptr;
    // The first match wins when a name is declared twice, and each successful call makes a
    // separate object.
    for (const auto& function : m_Functions)
        if (function.first == name->text())
            return new Function(function.first, function.second);
    return nullptr;
}
} // namespace mtl
