#pragma once

#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include <cstdint>

// System.Text.RegularExpressions: ECMAScript patterns over std::regex, compiled once per Regex and kept
// in engine memory until its finaliser. Whatever std::regex throws stays inside: a pattern it rejects
// raises ArgumentException, and so does a match it gives up on.

namespace System::Text::RegularExpressions
{
enum RegexOptions : int32_t
{
    kRegexNone = 0,
    kRegexIgnoreCase = 0x1,
    kRegexMultiline = 0x2,
};

class Match : public Object
{
    PLIMO_CLASS(Match, Object)
public:
    bool get_Success() { return _success; }
    brenic::Ref<String> get_Value() { return _value; }
    int32_t get_Index() { return _index; }
    int32_t get_Length() { return _length; }

    brenic::Ref<String> _value;
    int32_t _index;
    int32_t _length;
    bool _success;
};

class Regex : public Object
{
    PLIMO_CLASS(Regex, Object)
public:
    void CtorPattern(brenic::Ref<String> pattern) { CtorOptions(pattern, kRegexNone); }
    void CtorOptions(brenic::Ref<String> pattern, int32_t options);
    static brenic::Ref<Regex> New(brenic::Ref<String> pattern, int32_t options = kRegexNone);
    void Finalize() override;

    bool IsMatch(brenic::Ref<String> input);
    // The first match (Success false when none); the class library's Match, named apart from its class here.
    brenic::Ref<RegularExpressions::Match> FirstMatch(brenic::Ref<String> input);
    // Every match replaced; "$0" and "$1".. in the replacement name the match and its groups.
    brenic::Ref<String> Replace(brenic::Ref<String> input, brenic::Ref<String> replacement);
    brenic::Ref<String> ToString() { return pattern; }

    brenic::Ref<String> pattern;
    int32_t roptions;
    void* m_Native; // the compiled pattern
};
} // namespace System::Text::RegularExpressions
