/*
 * Implements string operations directly on UTF-16 units, comparing with memcmp and building
 * results with memcpy. Arguments go through Require and CheckRange before the units they govern
 * are read. Replace, Insert, Trim and Split are put together from Substring and Concat, while
 * Concat and Remove build new text through Join. Several methods return an argument itself when
 * nothing would change, so a caller must not take the result for a fresh string.
 */
#include "Platform/Brenic/ClassLibrary/StringMethods.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Runtime.h"
#include "Runtime/Core/Strings/UTF8.h"

#include <cstring>

namespace brenic
{
namespace
{
typedef Strings::S S;

// Callers dereference the value right after this, so they depend on RaiseNew not returning.
void Require(S value, const char* parameter)
{
    if (!value)
        RaiseNew(ClassOf<System::ArgumentNullException>(), parameter);
}

void CheckRange(bool inside, const char* parameter)
{
    if (!inside)
        RaiseNew(ClassOf<System::ArgumentOutOfRangeException>(), parameter);
}

bool UnitsEqual(const uint16_t* a, const uint16_t* b, int32_t count)
{
    // memcmp counts bytes, hence the scaling. A count of zero compares equal, which is why an
    // empty value is found at once by the searches.
    return std::memcmp(a, b, static_cast<size_t>(count) * sizeof(uint16_t)) == 0;
}

// The class library's white space: the Latin-1 spaces and the general punctuation spaces.
bool IsWhiteSpace(uint16_t c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0d) || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
           c == 0x3000;
}

// A new string of the two unit ranges one after the other.
S Join(const uint16_t* a, int32_t countA, const uint16_t* b, int32_t countB)
{
    System::String* text = AllocateString(countA + countB);
    // Concat passes a null pointer for a null operand, and memcpy must not be given one even for
    // zero bytes.
    if (countA > 0)
        std::memcpy(text->GetChars(), a, static_cast<size_t>(countA) * sizeof(uint16_t));
    if (countB > 0)
        std::memcpy(text->GetChars() + countA, b, static_cast<size_t>(countB) * sizeof(uint16_t));
    return S(text);
}
} // namespace

S Strings::FromUtf8(const char* text)
{
    return S(NewString(text));
}

core::string Strings::ToUtf8(S text)
{
    core::string out(kMemString);
    if (!text || text->GetLength() == 0)
        return out;
    // One unit needs at most three UTF-8 bytes; a surrogate pair needs four for its two units,
    // less than the six set aside. The second resize cuts the buffer to the bytes written.
    out.resize(static_cast<size_t>(text->GetLength()) * 3);
    size_t bytes = 0;
    UTF16ToUTF8(text->GetChars(), static_cast<size_t>(text->GetLength()), &out[0], &bytes);
    out.resize(bytes);
    return out;
}

S Strings::Empty()
{
    return S(NewStringUTF16(nullptr, 0));
}

bool Strings::Equals(S a, S b)
{
    if (a == b)
        return true;
    // Equal lengths are required before the compare, as UnitsEqual reads the same count from both
    // sides.
    if (!a || !b || a->GetLength() != b->GetLength())
        return false;
    return UnitsEqual(a->GetChars(), b->GetChars(), a->GetLength());
}

// Null counts as empty. An operand comes back as it is when the other adds nothing, and two nulls
// fall through to Join, which gives an empty string rather than null.
S Strings::Concat(S a, S b)
{
    const int32_t countA = a ? a->GetLength() : 0;
    const int32_t countB = b ? b->GetLength() : 0;
    if (countB == 0 && a)
        return a;
    if (countA == 0 && b)
        return b;
    return Join(a ? a->GetChars() : nullptr, countA, b ? b->GetChars() : nullptr, countB);
}

S Strings::Concat(S a, S b, S c)
{
    return Concat(Concat(a, b), c);
}

S Strings::Substring(S text, int32_t start, int32_t length)
{
    const int32_t total = text->GetLength();
    CheckRange(start >= 0 && start <= total, "startIndex");
    // Written as total - start because start + length could overflow; the check before it keeps
    // the difference from going negative.
    CheckRange(length >= 0 && length <= total - start, "length");
    if (start == 0 && length == total)
        return text;
    return S(NewStringUTF16(text->GetChars() + start, length));
}

int32_t Strings::IndexOf(S text, S value, int32_t start)
{
    Require(value, "value");
    const int32_t total = text->GetLength();
    CheckRange(start >= 0 && start <= total, "startIndex");
    const int32_t count = value->GetLength();
    // An empty value matches at start, even when start equals the length.
    for (int32_t i = start; i + count <= total; ++i)
        if (UnitsEqual(text->GetChars() + i, value->GetChars(), count))
            return i;
    return -1;
}

int32_t Strings::IndexOf(S text, char16_t value, int32_t start)
{
    const int32_t total = text->GetLength();
    CheckRange(start >= 0 && start <= total, "startIndex");
    for (int32_t i = start; i < total; ++i)
        if (text->GetChars()[i] == value)
            return i;
    return -1;
}

int32_t Strings::LastIndexOf(S text, S value)
{
    Require(value, "value");
    const int32_t count = value->GetLength();
    // Starts at the last place where the value still fits. A value longer than the text makes that
    // negative, so the loop does not run.
    for (int32_t i = text->GetLength() - count; i >= 0; --i)
        if (UnitsEqual(text->GetChars() + i, value->GetChars(), count))
            return i;
    return count == 0 ? text->GetLength() : -1;
}

bool Strings::StartsWith(S text, S value)
{
    Require(value, "value");
    return value->GetLength() <= text->GetLength() &&
           UnitsEqual(text->GetChars(), value->GetChars(), value->GetLength());
}

bool Strings::EndsWith(S text, S value)
{
    Require(value, "value");
    const int32_t offset = text->GetLength() - value->GetLength();
    return offset >= 0 && UnitsEqual(text->GetChars() + offset, value->GetChars(), value->GetLength());
}

S Strings::Replace(S text, S oldValue, S newValue)
{
    Require(oldValue, "oldValue");
    // An empty oldValue would match everywhere and from would never advance, so the loop below
    // could not end.
    if (oldValue->GetLength() == 0)
        RaiseNew(ClassOf<System::ArgumentException>(), "String cannot be of zero length.");
    int32_t found = IndexOf(text, oldValue);
    if (found < 0)
        return text;
    S result = Empty();
    int32_t from = 0;
    while (found >= 0)
    {
        // Each turn adds the text since the last match and then newValue, where null acts as empty
        // and so deletes the match. The search resumes behind the match, so inserted text is not
        // searched again: "aaa" with "aa" replaced by "b" gives "ba".
        result = Concat(result, Substring(text, from, found - from), newValue);
        from = found + oldValue->GetLength();
        found = IndexOf(text, oldValue, from);
    }
    return Concat(result, Substring(text, from));
}

S Strings::Remove(S text, int32_t start, int32_t count)
{
    // Subtracting count from the length avoids the overflow that start + count could have.
    CheckRange(start >= 0 && count >= 0 && start <= text->GetLength() - count, "count");
    return Join(text->GetChars(), start, text->GetChars() + start + count, text->GetLength() - start - count);
}

S Strings::Insert(S text, int32_t start, S value)
{
    Require(value, "value");
    CheckRange(start >= 0 && start <= text->GetLength(), "startIndex");
    return Concat(Substring(text, 0, start), value, Substring(text, start));
}

S Strings::Trim(S text)
{
    int32_t first = 0;
    int32_t end = text->GetLength();
    while (first < end && IsWhiteSpace(text->GetChars()[first]))
        ++first;
    // Stopping at first keeps text made only of white space from crossing over; it ends as an
    // empty range. For "  a " first is 2 and end is 3, which leaves one unit.
    while (end > first && IsWhiteSpace(text->GetChars()[end - 1]))
        --end;
    return Substring(text, first, end - first);
}

Ref<Array<S>> Strings::Split(S text, char16_t separator)
{
    // n separators make n + 1 parts, so counting them first gives the array its exact size.
    int32_t parts = 1;
    for (int32_t i = 0; i < text->GetLength(); ++i)
        parts += text->GetChars()[i] == separator ? 1 : 0;
    Ref<Array<S>> result = NewArrayOf<S>(parts);
    int32_t from = 0;
    int32_t part = 0;
    // The loop includes the length itself, so the end of the text closes the last part as a
    // separator would. "a,,b" gives "a", "" and "b", and an empty text gives one empty part.
    for (int32_t i = 0; i <= text->GetLength(); ++i)
        if (i == text->GetLength() || text->GetChars()[i] == separator)
        {
            result->Data()[part++] = Substring(text, from, i - from);
            from = i + 1;
        }
    return result;
}
} // namespace brenic
