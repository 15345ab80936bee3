/*
 * Runs regular expressions for the class library on top of std::wregex. Constructing a Regex
 * compiles the pattern once into a node of a mutex-guarded list, and m_Native points to that node
 * until Finalize unlinks and frees it. Each search or replacement widens its strings to one
 * wchar_t per UTF-16 code unit, runs the std algorithm on the compiled pattern and narrows what it
 * returns. A std::regex_error from compiling or matching is turned into an ArgumentException.
 */
#include "Platform/Brenic/ClassLibrary/Regex.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <regex>
#include <string>

using brenic::ClassOf;
using brenic::Ref;
using namespace System::Text::RegularExpressions;

namespace
{
// Compiled patterns sit in a list reachable from here until their Regex is finalised, so that leak
// checkers, which do not scan the collected heap, see them owned.
struct CompiledPattern
{
    CompiledPattern* previous;
    CompiledPattern* next;
    std::wregex regex;
};

// Guards s_Patterns and the previous and next links of every node in the list.
Mutex s_PatternsMutex;
CompiledPattern* s_Patterns = nullptr;

// Links the new node at the head, so its previous stays null; Release relies on that to recognise
// the head. Allocation comes before the lock, which covers only the relinking.
CompiledPattern* Keep(std::wregex&& regex)
{
    CompiledPattern* pattern = PLIMO_NEW(CompiledPattern, kMemMono){nullptr, nullptr, std::move(regex)};
    Mutex::AutoLock lock(s_PatternsMutex);
    pattern->next = s_Patterns;
    if (s_Patterns != nullptr)
        s_Patterns->previous = pattern;
    s_Patterns = pattern;
    return pattern;
}

// The node must be in the list. It is unlinked under the lock, then destroyed after the inner
// scope has released it.
void Release(CompiledPattern* pattern)
{
    {
        Mutex::AutoLock lock(s_PatternsMutex);
        if (pattern->previous != nullptr)
            pattern->previous->next = pattern->next;
        else
            s_Patterns = pattern->next;
        if (pattern->next != nullptr)
            pattern->next->previous = pattern->previous;
    }
    PLIMO_DELETE(pattern, kMemMono);
}

// One wide character per UTF-16 code unit, so match positions are code-unit indices.
std::wstring Widen(Ref<System::String> text)
{
    if (!text)
        brenic::RaiseNew(ClassOf<System::ArgumentNullException>(), "input");
    std::wstring wide(static_cast<size_t>(text->GetLength()), L'\0');
    for (int32_t i = 0; i < text->GetLength(); ++i)
        wide[static_cast<size_t>(i)] = static_cast<wchar_t>(text->GetChars()[i]);
    return wide;
}

// The cast keeps the low 16 bits, which loses nothing for text that came through Widen.
Ref<System::String> Narrow(const std::wstring& wide)
{
    System::String* text = brenic::AllocateString(static_cast<int32_t>(wide.size()));
    for (size_t i = 0; i < wide.size(); ++i)
        text->GetChars()[i] = static_cast<uint16_t>(wide[i]);
    return Ref<System::String>(text);
}

[[noreturn]] void RaiseRegexError(const std::regex_error& error)
{
    char message[512];
    std::snprintf(message, sizeof message, "Regular expression failed: %s", error.what());
    brenic::RaiseNew(ClassOf<System::ArgumentException>(), message);
}

// The reference points into the list node, so it is valid only until Finalize releases that node.
const std::wregex& NativeOf(Regex* regex)
{
    if (regex->m_Native == nullptr)
        brenic::RaiseNew(ClassOf<System::InvalidOperationException>(),
                         "The regular expression was not compiled.");
    return static_cast<const CompiledPattern*>(regex->m_Native)->regex;
}
} // namespace

void Regex::CtorOptions(Ref<String> pattern_, int32_t options)
{
    // Checked here because Widen would name a null argument "input". Unknown option bits are also
    // refused before any field is set.
    if (!pattern_)
        brenic::RaiseNew(ClassOf<ArgumentNullException>(), "pattern");
    if (options & ~(kRegexIgnoreCase | kRegexMultiline))
        brenic::RaiseNew(ClassOf<ArgumentOutOfRangeException>(), "options");
    pattern = pattern_;
    roptions = options;
    std::regex_constants::syntax_option_type flags = std::regex_constants::ECMAScript;
    if (options & kRegexIgnoreCase)
        flags |= std::regex_constants::icase;
    if (options & kRegexMultiline)
        flags |= std::regex_constants::multiline;
    const std::wstring source = Widen(pattern_);
    std::wregex compiled;
    try
    {
        compiled.assign(source, flags);
    }
    catch (const std::regex_error& error)
    {
        RaiseRegexError(error);
    }
    // Set only after compilation succeeds, so a rejected pattern leaves no node in the list.
    m_Native = Keep(std::move(compiled));
}

Ref<Regex> Regex::New(Ref<String> pattern, int32_t options)
{
    Ref<Regex> regex = Ref<Regex>::FromObject(brenic::NewObject(ClassOf<Regex>()));
    regex->CtorOptions(pattern, options);
    return regex;
}

// Clearing m_Native makes a second call do nothing and a later match raise
// InvalidOperationException.
void Regex::Finalize()
{
    CompiledPattern* native = static_cast<CompiledPattern*>(m_Native);
    m_Native = nullptr;
    if (native != nullptr)
        Release(native);
}

// True when the pattern matches anywhere in the input; it need not cover the whole of it.
bool Regex::IsMatch(Ref<String> input)
{
    const std::wstring text = Widen(input);
    bool found = false;
    try
    {
        found = std::regex_search(text, NativeOf(this));
    }
    catch (const std::regex_error& error)
    {
        RaiseRegexError(error);
    }
    return found;
}

Ref<Match> Regex::FirstMatch(Ref<String> input)
{
    const std::wstring text = Widen(input);
    // Holds iterators into text, so text must outlive it; the value is copied out below.
    std::wsmatch found;
    bool success = false;
    try
    {
        success = std::regex_search(text, found, NativeOf(this));
    }
    catch (const std::regex_error& error)
    {
        RaiseRegexError(error);
    }
    Ref<RegularExpressions::Match> match = brenic::New<RegularExpressions::Match>();
    // Pattern "b+" on "abbc" gives index 1, length 2 and value "bb". A failed search gives 0, 0
    // and an empty string, as an empty match at the start would, so only _success tells them
    // apart.
    match->_success = success;
    match->_index = success ? static_cast<int32_t>(found.position(0)) : 0;
    match->_length = success ? static_cast<int32_t>(found.length(0)) : 0;
    match->_value = success ? Narrow(found.str(0)) : Narrow(std::wstring());
    return match;
}

// Replaces every match, not just the first. The replacement uses ECMAScript format rules: "(a)(b)"
// with "$2$1" turns "abab" into "baba", and "$$" stands for a literal dollar sign.
Ref<System::String> Regex::Replace(Ref<String> input, Ref<String> replacement)
{
    const std::wstring text = Widen(input);
    if (!replacement)
        brenic::RaiseNew(ClassOf<ArgumentNullException>(), "replacement");
    const std::wstring format = Widen(replacement);
    std::wstring result;
    try
    {
        result = std::regex_replace(text, NativeOf(this), format);
    }
    catch (const std::regex_error& error)
    {
        RaiseRegexError(error);
    }
    return Narrow(result);
}

PLIMO_DESCRIBE(Match, brenic::kCorlibImage, "System.Text.RegularExpressions", "Match")
{
    d.Field("_value", &Match::_value);
    d.Field("_index", &Match::_index);
    d.Field("_length", &Match::_length);
    d.Field("_success", &Match::_success);
    d.Method("get_Success", &Match::get_Success);
    d.Method("get_Value", &Match::get_Value);
    d.Method("get_Index", &Match::get_Index);
    d.Method("get_Length", &Match::get_Length);
}

// Both constructors share the name ".ctor" and differ in their parameters. FirstMatch is
// registered as "Match", so a lookup by its C++ name does not find it.
PLIMO_DESCRIBE(Regex, brenic::kCorlibImage, "System.Text.RegularExpressions", "Regex")
{
    d.Field("pattern", &Regex::pattern);
    d.Field("roptions", &Regex::roptions);
    d.Field("m_Native", &Regex::m_Native);
    d.Method(".ctor", &Regex::CtorPattern);
    d.Method(".ctor", &Regex::CtorOptions);
    d.Method("IsMatch", &Regex::IsMatch);
    d.Method("Match", &Regex::FirstMatch);
    d.Method("Replace", &Regex::Replace);
    d.Method("ToString", &Regex::ToString);
}
