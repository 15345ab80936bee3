/*
 * Writes managed objects as text, with .NET style number formats and composite strings such as
 * "{0,8:F2}". FormatComposite splits the composite string and passes each argument to
 * FormatObject, which answers null, strings, bools and chars itself, sends numbers to FormatNumber
 * and asks the object's ToString for the rest. FormatNumber turns the value into Digits, and the
 * append helpers round and lay out those decimal digits. An empty format, NaN and infinity go to
 * AppendShortest instead. Malformed formats raise FormatException.
 */
#include "Platform/Brenic/ClassLibrary/Formatting.h"

#include "Platform/Brenic/ClassLibrary/Exceptions.h"
#include "Platform/Brenic/ClassLibrary/StringBuilder.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Numbers.h"
#include "Platform/Brenic/Runtime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace brenic
{
namespace
{
typedef Ref<System::String> S;

// Does not return, so callers need no fallback after it. The default text serves malformed
// composite strings; number formats pass their own.
[[noreturn]] void RaiseFormat(const char* message = "Input string was not in a correct format.")
{
    RaiseNew(ClassOf<System::FormatException>(), message);
}

// A number as decimal digits: value = 0.d1d2d3... x 10^exponent.
struct Digits
{
    // Plain characters without a terminator, so count is the only length. 1234.5 is "12345" with
    // exponent 4, and 0.05 is "5" with exponent -1. Zero has a count of 0.
    char digits[48];
    int count;
    int exponent;
    bool negative;
};

// Goes through printed text, so the lowest int64_t needs no negation that would overflow. Trailing
// zeros stay: 1200 becomes "1200" with exponent 4.
void FromInteger(int64_t value, bool isUnsigned, Digits& out)
{
    char text[32];
    if (isUnsigned)
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    else
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    const char* p = text;
    out.negative = *p == '-';
    if (out.negative)
        ++p;
    out.count = static_cast<int>(std::strlen(p));
    std::memcpy(out.digits, p, static_cast<size_t>(out.count));
    out.exponent = out.count;
    // Zero keeps exponent 1, and the D format relies on that to print its single digit.
    if (out.count == 1 && out.digits[0] == '0')
        out.count = 0;
}

// Floats keep 7 significant digits and doubles 15 before a format rounds them further.
void FromFloating(double value, int precision, Digits& out)
{
    char text[64];
    // The e form prints one digit before the point, hence precision - 1 decimals, and the stored
    // exponent is one above the printed one. The value must be finite, as the loop below runs
    // until it meets an 'e' that "inf" and "nan" lack.
    std::snprintf(text, sizeof text, "%.*e", precision - 1, value);
    const char* p = text;
    out.negative = *p == '-';
    if (out.negative)
        ++p;
    out.count = 0;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            out.digits[out.count++] = *p;
    out.exponent = std::atoi(p + 1) + 1;
    while (out.count > 0 && out.digits[out.count - 1] == '0')
        --out.count;
    if (out.count == 0)
        out.exponent = 0;
}

// Rounds half away from zero to keep `keep` digits (may carry into a new leading digit).
void RoundTo(Digits& d, int keep)
{
    // The first digit lies more than one place below the last kept one, so the value rounds to
    // zero.
    if (keep < 0)
    {
        d.count = 0;
        return;
    }
    if (keep >= d.count)
        return;
    const bool up = d.digits[keep] >= '5';
    d.count = keep;
    if (up)
    {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9')
            --i;
        // All kept digits were nines, or none were kept. 9.96 cut to two digits is "996" with
        // exponent 1 and becomes "1" with exponent 2, which is 10.
        if (i < 0)
        {
            d.digits[0] = '1';
            d.count = 1;
            ++d.exponent;
            return;
        }
        // The nines behind this digit turned into zeros, so they are dropped and not stored:
        // "1299" cut to three digits becomes "13".
        ++d.digits[i];
        d.count = i + 1;
    }
    while (d.count > 0 && d.digits[d.count - 1] == '0')
        --d.count;
}

// Positions outside the stored digits read as zero. This supplies both the zeros after the point
// in 0.05 and the padding behind the last digit.
char DigitAt(const Digits& d, int index)
{
    return index >= 0 && index < d.count ? d.digits[index] : '0';
}

// Fixed notation: at least minIntegers integer digits, exactly decimals decimals (up to maxDecimals
// when they are not zero), groups of three when grouping.
void AppendFixed(core::string& out, Digits d, int minIntegers, int decimals, int maxDecimals, bool grouping)
{
    // Rounding comes first because a carry can move the exponent, which the integer count below
    // depends on: 9.996 with two decimals has to print as 10.00.
    RoundTo(d, d.exponent + maxDecimals);
    int shownDecimals = decimals;
    // Finds the last optional decimal that is not zero; the ones behind it are left out, the
    // required ones stay.
    for (int i = maxDecimals; i > decimals; --i)
        if (DigitAt(d, d.exponent + i - 1) != '0')
        {
            shownDecimals = i;
            break;
        }
    // Checked after rounding, so -0.001 with two decimals prints as 0.00 without a sign.
    if (d.negative && d.count > 0)
        out += '-';
    int integers = d.exponent > 0 ? d.exponent : 0;
    if (integers < minIntegers)
        integers = minIntegers;
    // i counts the integer digits still to write, this one included, so a comma follows when a
    // multiple of three remains. For 1234 that is after the first digit, giving 1,234.
    for (int i = integers; i > 0; --i)
    {
        out += DigitAt(d, d.exponent - i);
        if (grouping && i > 1 && (i - 1) % 3 == 0)
            out += ',';
    }
    if (shownDecimals > 0)
    {
        out += '.';
        for (int i = 0; i < shownDecimals; ++i)
            out += DigitAt(d, d.exponent + i);
    }
}

void AppendExponent(core::string& out, Digits d, int decimals, char letter, int minExponentDigits, bool trim)
{
    RoundTo(d, decimals + 1);
    if (d.negative && d.count > 0)
        out += '-';
    out += DigitAt(d, 0);
    int shown = decimals;
    if (trim)
        while (shown > 0 && DigitAt(d, shown) == '0')
            --shown;
    if (shown > 0)
    {
        out += '.';
        for (int i = 1; i <= shown; ++i)
            out += DigitAt(d, i);
    }
    // The stored exponent puts the point before the first digit and the printed form after it,
    // hence one less. Zero prints exponent 0 whatever its stored one is.
    const int exponent = d.count == 0 ? 0 : d.exponent - 1;
    char text[16];
    std::snprintf(text, sizeof text, "%c%c%0*d", letter, exponent < 0 ? '-' : '+', minExponentDigits,
                  exponent < 0 ? -exponent : exponent);
    out += text;
}

// General format with a precision: fixed when the exponent fits, otherwise exponent form.
void AppendGeneral(core::string& out, Digits d, int precision, char letter)
{
    RoundTo(d, precision);
    const int exponent = d.exponent - 1;
    // The exponent is read after rounding. With precision 3, 1234.5 has exponent 3, which does not
    // fit, and gives 1.23E+03, while 0.00012 has exponent -4 and stays fixed.
    if (d.count == 0 || (exponent > -5 && exponent < precision))
    {
        // As many decimals as there are digits behind the point, so no zeros are padded on: "12"
        // with exponent -3 needs five, for 0.00012.
        const int decimals = d.count > d.exponent ? d.count - d.exponent : 0;
        AppendFixed(out, d, 1, decimals, decimals, false);
    }
    else
        AppendExponent(out, d, precision - 1, letter == 'g' ? 'e' : 'E', 2, true);
}

// A boxed number after unboxing. Only one of integer and floating is meaningful, as isInteger
// tells; an unsigned 64-bit value is kept as its bits in integer, and isUnsigned says how to read
// them.
struct NumberValue
{
    bool isInteger;
    bool isUnsigned;
    bool isSingle;
    int64_t integer;
    double floating;
    int width; // bytes, for hexadecimal
};

// Matches the exact class of the box and copies the payload out. Returns false for other classes,
// bool and char among them, and n is then not to be used.
bool ReadNumber(System::Object* value, NumberValue& n)
{
    ClassRecord* klass = value->GetClass();
    // An enum is read through its element class, so it formats as a number.
    if (klass->traits & kClassEnum)
        klass = klass->elementClass;
    const void* payload = reinterpret_cast<const unsigned char*>(value) + kBoxPayloadOffset;
    n = NumberValue{true, false, false, 0, 0, 4};
#define PLIMO_READ_INTEGER(Type, Unsigned)                                                                   \
    if (klass == ClassOf<Type>())                                                                            \
    {                                                                                                        \
        Type v;                                                                                              \
        std::memcpy(&v, payload, sizeof v);                                                                  \
        n.integer = static_cast<int64_t>(v);                                                                 \
        n.isUnsigned = Unsigned;                                                                             \
        n.width = sizeof(Type);                                                                              \
        return true;                                                                                         \
    }
    PLIMO_READ_INTEGER(int8_t, false)
    PLIMO_READ_INTEGER(uint8_t, true)
    PLIMO_READ_INTEGER(int16_t, false)
    PLIMO_READ_INTEGER(uint16_t, true)
    PLIMO_READ_INTEGER(int32_t, false)
    PLIMO_READ_INTEGER(uint32_t, true)
    PLIMO_READ_INTEGER(int64_t, false)
    PLIMO_READ_INTEGER(uint64_t, true)
#undef PLIMO_READ_INTEGER
    if (klass == ClassOf<void*>())
    {
        // A pointer counts as a signed number of eight bytes.
        void* v;
        std::memcpy(&v, payload, sizeof v);
        n.integer = static_cast<int64_t>(reinterpret_cast<intptr_t>(v));
        n.width = 8;
        return true;
    }
    n.isInteger = false;
    if (klass == ClassOf<float>())
    {
        float v;
        std::memcpy(&v, payload, sizeof v);
        n.floating = v;
        n.isSingle = true;
        return true;
    }
    if (klass == ClassOf<double>())
    {
        std::memcpy(&n.floating, payload, sizeof n.floating);
        return true;
    }
    return false;
}

// Prints from the value itself and not from Digits, so the 7 and 15 digit limits do not apply.
// Floats have their own routine, as the double one would see the widened value.
void AppendShortest(core::string& out, const NumberValue& n)
{
    char text[48];
    if (n.isInteger)
        std::snprintf(text, sizeof text, n.isUnsigned ? "%llu" : "%lld", static_cast<long long>(n.integer));
    else if (n.isSingle)
        FormatSingle(static_cast<float>(n.floating), text, sizeof text);
    else
        FormatDouble(n.floating, text, sizeof text);
    out += text;
}

// The simple custom formats: '0' and '#' digits, one '.', ',' for grouping.
bool AppendCustom(core::string& out, const Digits& d, const core::string& format)
{
    // "#,##0.00" ends with one required integer digit, grouping on and two required decimals, so
    // 1234.5 gives 1,234.50. "0.0##" requires one decimal and allows three.
    int minIntegers = 0;
    int decimals = 0;
    int maxDecimals = 0;
    bool grouping = false;
    bool afterPoint = false;
    for (char c : format)
    {
        if (c == '.')
        {
            if (afterPoint)
                return false;
            afterPoint = true;
        }
        else if (c == ',')
            grouping = !afterPoint;
        else if (c == '0' || c == '#')
        {
            if (afterPoint)
            {
                ++maxDecimals;
                // A '0' also makes the '#' places before it required: "0.#0" always shows two
                // decimals.
                if (c == '0')
                    decimals = maxDecimals;
            }
            else if (c == '0' || minIntegers > 0)
                minIntegers += c == '0' ? 1 : 0;
        }
        else
            return false;
    }
    // Reached only when the whole format was understood, so a false return has written nothing to
    // out.
    AppendFixed(out, d, minIntegers, decimals, maxDecimals, grouping);
    return true;
}

void FormatNumber(core::string& out, const NumberValue& n, const core::string& format)
{
    // Must come before the conversion to Digits, which needs a finite value. The format is not
    // even checked for these values.
    if (!n.isInteger && (std::isnan(n.floating) || std::isinf(n.floating)))
    {
        AppendShortest(out, n);
        return;
    }
    if (format.empty())
    {
        AppendShortest(out, n);
        return;
    }
    Digits d;
    if (n.isInteger)
        FromInteger(n.integer, n.isUnsigned, d);
    else
        FromFloating(n.floating, n.isSingle ? 7 : 15, d);

    const char letter = format[0];
    // -1 means that no precision was given, so each format can choose its own default.
    int precision = -1;
    bool standard = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    if (standard && format.size() > 1)
    {
        // A standard format is a letter and at most two digits. Longer ones such as "D100" are
        // tried as custom formats, where the letter is refused.
        if (format.size() > 3)
            standard = false;
        for (size_t i = 1; i < format.size() && standard; ++i)
            standard = format[i] >= '0' && format[i] <= '9';
        if (standard)
            precision = std::atoi(format.c_str() + 1);
    }
    if (!standard)
    {
        if (!AppendCustom(out, d, format))
            RaiseFormat("Format specifier was invalid.");
        return;
    }
    switch (letter)
    {
    case 'D':
    case 'd':
    {
        if (!n.isInteger)
            RaiseFormat("Format specifier was invalid.");
        if (d.negative)
            out += '-';
        // Zeros go between the sign and the digits until precision digits are reached: -5 with D3
        // gives -005.
        for (int i = d.exponent; i < precision; ++i)
            out += '0';
        for (int i = 0; i < d.exponent; ++i)
            out += DigitAt(d, i);
        if (d.exponent == 0 && precision <= 0)
            out += '0';
        return;
    }
    case 'X':
    case 'x':
    {
        if (!n.isInteger)
            RaiseFormat("Format specifier was invalid.");
        uint64_t bits = static_cast<uint64_t>(n.integer);
        // Negative values were sign-extended to 64 bits, so the mask cuts them back to their own
        // width: -1 gives FF as a signed byte and FFFFFFFF as an int32_t. Eight-byte values are
        // excluded because a shift by 64 is undefined.
        if (n.width < 8)
            bits &= (uint64_t(1) << (n.width * 8)) - 1;
        char text[32];
        std::snprintf(text, sizeof text, letter == 'X' ? "%0*llX" : "%0*llx", precision < 0 ? 1 : precision,
                      static_cast<unsigned long long>(bits));
        out += text;
        return;
    }
    case 'F':
    case 'f':
        // Passing the same number as required and as maximum fixes the count of decimals, two by
        // default.
        AppendFixed(out, d, 1, precision < 0 ? 2 : precision, precision < 0 ? 2 : precision, false);
        return;
    case 'N':
    case 'n':
        AppendFixed(out, d, 1, precision < 0 ? 2 : precision, precision < 0 ? 2 : precision, true);
        return;
    case 'P':
    case 'p':
        // Moving the exponent by two multiplies by 100 without arithmetic on the value: 0.256
        // gives 25.60 %. Zero is left alone, as a larger exponent would only add zeros before the
        // point.
        d.exponent += d.count > 0 ? 2 : 0;
        AppendFixed(out, d, 1, precision < 0 ? 2 : precision, precision < 0 ? 2 : precision, false);
        out += " %";
        return;
    case 'E':
    case 'e':
        AppendExponent(out, d, precision < 0 ? 6 : precision, letter, 3, false);
        return;
    case 'G':
    case 'g':
    case 'R':
    case 'r':
        // R ignores its precision, and G with none or zero means the shortest text as well.
        if (precision <= 0 || letter == 'R' || letter == 'r')
            AppendShortest(out, n);
        else
            AppendGeneral(out, d, precision, letter);
        return;
    default:
        RaiseFormat("Format specifier was invalid.");
    }
}

S FullNameOf(ClassRecord* klass)
{
    char* name = GetTypeName(&klass->ownType);
    // GetTypeName parts nested classes with '/', while the name returned here uses '+'. The buffer
    // is owned here, so it is edited in place.
    for (char* c = name; *c != '\0'; ++c)
        if (*c == '/')
            *c = '+';
    S text(NewString(name));
    std::free(name);
    return text;
}

// Works for both forms of ToString: the argument slot is filled in either case, with null for the
// form without parameters.
S CallToString(System::Object* value, const MethodRecord* method, S format)
{
    method = FindOverride(value->GetClass(), method);
    // Decided by the class that declares the method found, after the override lookup. A value
    // type's method expects the address of the payload inside the box, others the object itself.
    void* self = (method->declaringClass->traits & kClassValueType)
                     ? static_cast<void*>(reinterpret_cast<unsigned char*>(value) + kBoxPayloadOffset)
                     : value;
    void* arguments[1] = {format.GetObject()};
    return S::FromObject(brenic::RunInvoker(method, self, arguments));
}
} // namespace

S FormatObject(Ref<System::Object> value, S format)
{
    // Null gives empty text, so a null argument in a composite string leaves only its padding.
    if (!value)
        return Strings::Empty();
    System::Object* object = value.GetObject();
    ClassRecord* klass = object->GetClass();
    if (klass == ClassOf<System::String>())
        return S::FromObject(object);
    const bool hasFormat = format && format->GetLength() > 0;
    // Bool and char are answered before the numbers, as ReadNumber does not know them; a format
    // given for them has no effect.
    if (klass == ClassOf<bool>())
        return Strings::FromUtf8(
            *(reinterpret_cast<const unsigned char*>(object) + kBoxPayloadOffset) ? "True" : "False");
    if (klass == ClassOf<char16_t>())
        return S(NewStringUTF16(reinterpret_cast<const uint16_t*>(
                                    reinterpret_cast<const unsigned char*>(object) + kBoxPayloadOffset),
                                1));
    NumberValue number;
    if (ReadNumber(object, number))
    {
        core::string text(kMemString);
        FormatNumber(text, number, hasFormat ? Strings::ToUtf8(format) : core::string(kMemString));
        return Strings::FromUtf8(text.c_str());
    }
    // A ToString taking one string gets the format. If there is none, the format is dropped and
    // the parameterless ToString below is used.
    if (hasFormat)
        if (const MethodRecord* method = FindMethod(klass, "ToString", 1, kSearchInstanceOnly))
            if (method->parameterTypes[0]->klass == ClassOf<System::String>())
                return CallToString(object, method, format);
    if (const MethodRecord* method = FindMethod(klass, "ToString", 0, kSearchInstanceOnly))
        return CallToString(object, method, nullptr);
    return FullNameOf(klass);
}

S ObjectToString(Ref<System::Object> value)
{
    return FormatObject(value, nullptr);
}

// Copies literal text and replaces each "{index,width:format}" item; width and format are
// optional. "{0,-8:F2}" writes argument 0 with two decimals, padded on the right to eight
// characters.
S FormatComposite(S format, Ref<Array<Ref<System::Object>>> args)
{
    if (!format)
        RaiseNew(ClassOf<System::ArgumentNullException>(), "format");
    if (!args)
        RaiseNew(ClassOf<System::ArgumentNullException>(), "args");
    Ref<System::Text::StringBuilder> out =
        System::Text::StringBuilder::New(format->GetLength() + 8 * args->GetLength());
    const int32_t length = format->GetLength();
    int32_t i = 0;
    // Reads past the end give 0, which matches none of the characters tested below, so lookahead
    // needs no bounds checks and a cut-off item fails at the next test.
    auto at = [&](int32_t index) -> uint16_t { return index < length ? format->GetChars()[index] : 0; };
    while (i < length)
    {
        const uint16_t c = at(i);
        if (c == '}')
        {
            // A closing brace outside an item is valid only when doubled.
            if (at(i + 1) != '}')
                RaiseFormat();
            out->Append(u'}');
            i += 2;
            continue;
        }
        if (c != '{')
        {
            out->Append(static_cast<char16_t>(c));
            ++i;
            continue;
        }
        if (at(i + 1) == '{')
        {
            out->Append(u'{');
            i += 2;
            continue;
        }
        ++i;
        if (at(i) < '0' || at(i) > '9')
            RaiseFormat();
        int32_t index = 0;
        // The limit stops the number before it can overflow, at 9999999 at most. Digits left over
        // then fail the test for the closing brace.
        while (at(i) >= '0' && at(i) <= '9' && index < 1000000)
            index = index * 10 + (at(i++) - '0');
        while (at(i) == ' ')
            ++i;
        int32_t width = 0;
        bool leftAlign = false;
        if (at(i) == ',')
        {
            ++i;
            while (at(i) == ' ')
                ++i;
            if (at(i) == '-')
            {
                leftAlign = true;
                ++i;
            }
            if (at(i) < '0' || at(i) > '9')
                RaiseFormat();
            while (at(i) >= '0' && at(i) <= '9' && width < 1000000)
                width = width * 10 + (at(i++) - '0');
            while (at(i) == ' ')
                ++i;
        }
        S itemFormat = nullptr;
        if (at(i) == ':')
        {
            const int32_t start = ++i;
            // The item format runs to the first closing brace and may not contain an opening one.
            // "{0:}" gives an empty format, which FormatObject treats as none.
            while (i < length && at(i) != '}')
            {
                if (at(i) == '{')
                    RaiseFormat();
                ++i;
            }
            itemFormat = Strings::Substring(format, start, i - start);
        }
        if (at(i) != '}')
            RaiseFormat();
        ++i;
        // Only the upper bound needs a test, as an index built from digits is not negative.
        if (index >= args->GetLength())
            RaiseFormat(
                "Index (zero based) must be greater than or equal to zero and less than the size of the "
                "argument list.");
        S text = FormatObject(args->Data()[index], itemFormat);
        // Negative when the text is wider than the field; the loops then do nothing and the text
        // is not cut. A width of 6 and "1.50" give two spaces.
        const int32_t padding = width - text->GetLength();
        if (!leftAlign)
            for (int32_t p = 0; p < padding; ++p)
                out->Append(u' ');
        out->Append(text);
        if (leftAlign)
            for (int32_t p = 0; p < padding; ++p)
                out->Append(u' ');
    }
    return out->ToString();
}
} // namespace brenic
