#include "Runtime/Core/Utilities/StringUtilities.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const size_t kFormatBufferSize = 10240;
const int kMaxFormatArguments = 10;

char FoldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

struct FormatArgument
{
    const char* text;
    size_t length;
};

// One pass of the placeholder rules; counts when out is null.
size_t ExpandPlaceholders(const char* text, const FormatArgument* arguments, int count, char* out)
{
    size_t length = 0;
    auto put = [&](const char* p, size_t n)
    {
        if (out != nullptr)
            std::memcpy(out + length, p, n);
        length += n;
    };
    const char* p = text;
    while (*p != '\0')
    {
        if (p[0] == '{' && p[1] == '{')
        {
            put("{", 1);
            p += 2;
        }
        else if (p[0] == '}' && p[1] == '}')
        {
            put("}", 1);
            p += 2;
        }
        else if (p[0] == '{')
        {
            const char* close = std::strchr(p, '}');
            const char* after = close != nullptr ? close + 1 : p + std::strlen(p);
            if (p[1] >= '0' && p[1] <= '9')
            {
                const int index = p[1] - '0';
                if (index < count)
                    put(arguments[index].text, arguments[index].length);
                else
                    put(p, static_cast<size_t>(after - p));
            }
            p = after;
        }
        else
        {
            put(p, 1);
            ++p;
        }
    }
    return length;
}
} // namespace

core::string VFormat(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    return core::string(buffer);
}

core::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    core::string result = VFormat(format, args);
    va_end(args);
    return result;
}

int VFormatBuffer(char* buffer, size_t size, const char* format, va_list args)
{
    return std::vsnprintf(buffer, size, format, args);
}

int FormatBuffer(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return result;
}

core::string FormatString(const char* text, ...)
{
    FormatArgument arguments[kMaxFormatArguments];
    int count = 0;
    va_list args;
    va_start(args, text);
    for (; count < kMaxFormatArguments; ++count)
    {
        const char* argument = va_arg(args, const char*);
        if (argument == nullptr)
            break;
        arguments[count] = {argument, std::strlen(argument)};
    }
    va_end(args);
    if (count == 0)
        return core::string(text);

    // Measured first, then written straight into the result.
    const size_t length = ExpandPlaceholders(text, arguments, count, nullptr);
    core::string result;
    result.resize(length);
    ExpandPlaceholders(text, arguments, count, result.data());
    return result;
}

core::string FormatBytes(int64_t bytes)
{
    if (bytes < 0)
        return core::string("Unknown");
    if (bytes <= 511)
        return Format("%lld B", static_cast<long long>(bytes));
    if (bytes < 512 * 1024)
        return Format("%01.1f KB", static_cast<double>(bytes) / 1024.0);
    if (bytes <= 512LL * 1024 * 1024 - 1)
        return Format("%01.1f MB", static_cast<double>(bytes / 1024) / 1024.0);
    return Format("%01.2f GB", static_cast<double>(bytes / (1024 * 1024)) / 1024.0);
}

core::string IntToString(int32_t value)
{
    char buffer[255];
    std::snprintf(buffer, sizeof(buffer), "%i", value);
    return core::string(buffer);
}

core::string UnsignedIntToString(uint32_t value)
{
    char buffer[255];
    std::snprintf(buffer, sizeof(buffer), "%u", value);
    return core::string(buffer);
}

core::string Int64ToString(int64_t value)
{
    char buffer[255];
    std::snprintf(buffer, sizeof(buffer), "%lli", static_cast<long long>(value));
    return core::string(buffer);
}

core::string UInt64ToString(uint64_t value)
{
    char buffer[255];
    std::snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(value));
    return core::string(buffer);
}

core::string DoubleToString(double value)
{
    // %f of a large double needs over 300 characters: the buffer holds what fits.
    char buffer[255];
    std::snprintf(buffer, sizeof(buffer), "%f", value);
    return core::string(buffer);
}

int64_t StringToInt(const char* text)
{
    return std::atol(text);
}

uint64_t StringToUInt64(const char* text)
{
    return std::strtoull(text, nullptr, 10);
}

float ParseFloatSimple(const char* text, size_t* used)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    const char* numberStart = p;
    double value = 0.0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10.0 + (*p - '0');
    if (*p == '.')
    {
        ++p;
        double scale = 0.1;
        for (; *p >= '0' && *p <= '9'; ++p, scale *= 0.1)
            value += (*p - '0') * scale;
    }
    if (p == numberStart)
        p = text; // no number at all
    if (used != nullptr)
        *used = static_cast<size_t>(p - text);
    return static_cast<float>(negative ? -value : value);
}

int StrCmp(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (; *x != 0 && *x == *y; ++x, ++y)
    {
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

int StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const unsigned char x = static_cast<unsigned char>(FoldCase(*a));
        const unsigned char y = static_cast<unsigned char>(FoldCase(*b));
        if (x != y || x == 0)
            return static_cast<int>(x) - static_cast<int>(y);
    }
}

int StrNICmp(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const unsigned char x = static_cast<unsigned char>(FoldCase(a[i]));
        const unsigned char y = static_cast<unsigned char>(FoldCase(b[i]));
        if (x != y || x == 0)
            return static_cast<int>(x) - static_cast<int>(y);
    }
    return 0;
}

bool BeginsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool BeginsWithCaseInsensitive(const char* text, const char* prefix)
{
    return StrNICmp(text, prefix, std::strlen(prefix)) == 0;
}

bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    if (suffixLength > textLength)
        return false;
    return std::memcmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    if (suffixLength > textLength)
        return false;
    const char* tail = text + textLength - suffixLength;
    for (size_t i = 0; i < suffixLength; ++i)
        if (FoldCase(tail[i]) != FoldCase(suffix[i]))
            return false;
    return true;
}

core::string ConcatCStrings(const char* a, const char* b)
{
    const size_t lengthA = std::strlen(a);
    const size_t lengthB = std::strlen(b);
    core::string result;
    result.reserve(lengthA + lengthB);
    result.assign(a, lengthA);
    result.append(b, lengthB);
    return result;
}

core::string ConcatStringAndCString(const core::string& a, const char* b)
{
    return a + b;
}

core::string JoinWithSeparator(const core::string& a, const char* separator, const core::string& b)
{
    core::string result(a.data(), a.size(), a.get_memory_label());
    if (!a.empty() && !b.empty())
        result.append(separator);
    result.append(b);
    return result;
}

core::string Trim(const core::string& text, const char* characters)
{
    const size_t first = text.find_first_not_of(characters);
    if (first == core::string::npos)
        return core::string(text.get_memory_label());
    const size_t last = text.find_last_not_of(characters);
    return text.substr(first, last - first + 1);
}

void Split(const core::string& text, char separator, StringArray& out, int maximumParts)
{
    if (maximumParts == 1)
    {
        if (!text.empty())
            out.push_back(text);
        return;
    }
    const char* characters = text.data();
    const size_t size = text.size();
    size_t start = 0;
    int pieces = 0;
    for (size_t i = 0; i < size; ++i)
    {
        if (characters[i] != separator)
            continue;
        if (i > start)
        {
            out.emplace_back(characters + start, i - start, text.get_memory_label());
            ++pieces;
        }
        start = i + 1;
        if (maximumParts > 1 && pieces == maximumParts - 1)
            break;
    }
    if (start < size)
        out.emplace_back(characters + start, size - start, text.get_memory_label());
}

StringArray SplitByCharacter(const char* text, size_t length, char separator)
{
    StringArray pieces;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i < length && text[i] != separator)
            continue;
        if (i > start)
            pieces.emplace_back(text + start, i - start, kMemString);
        start = i + 1;
    }
    return pieces;
}

void BytesToHexString(const void* bytes, size_t count, char* out)
{
    static const char kDigits[] = "0123456789abcdef";
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        out[2 * i] = kDigits[p[i] >> 4];
        out[2 * i + 1] = kDigits[p[i] & 0xF];
    }
}

namespace
{
unsigned char HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned char>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned char>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned char>(c - 'A' + 10);
    return 0;
}
} // namespace

void HexStringToBytes(const char* characters, size_t count, void* out)
{
    unsigned char* p = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < count; ++i)
        p[i] = static_cast<unsigned char>((HexDigitValue(characters[2 * i]) << 4) |
                                          HexDigitValue(characters[2 * i + 1]));
}
