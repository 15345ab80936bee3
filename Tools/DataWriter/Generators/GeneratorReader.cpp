/*
 * Turns the members of one JSON object into checked values and remembers which keys were asked
 * for, so that Finish can reject the rest. A failed check writes one message into the caller's
 * error string and returns false, which lets callers chain reads with || and stop at the first
 * failure. Valid comes before the reads and Finish after the last one. A nested object gets a
 * reader of its own, built with Path(key) and the same error string.
 */
#include "Tools/DataWriter/Generators/GeneratorReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
std::string FormatNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}
} // namespace

// The object and the error string are held by reference and must outlive the reader; the path is
// its own.
GeneratorReader::GeneratorReader(const rapidjson::Value& object, std::string path, std::string& error)
    : m_Object(object), m_Path(std::move(path)), m_Error(error)
{
}

bool GeneratorReader::Valid()
{
    if (m_Object.IsObject())
        return true;
    m_Error = "\"" + m_Path + "\" must be an object";
    return false;
}

// Asking does not mark the key as read: one that is only tested here still fails Finish.
bool GeneratorReader::Has(const char* key) const
{
    return m_Object.IsObject() && m_Object.HasMember(key);
}

const rapidjson::Value* GeneratorReader::Member(const char* key)
{
    if (!Has(key))
        return nullptr;
    // The key is noted before its type is checked. Reading a key twice adds it twice, which does
    // no harm as Finish only searches the list.
    m_Read.emplace_back(key);
    return &m_Object[key];
}

// With the path "outline" the key "width" becomes "outline.width"; with an empty path the key
// stands alone.
std::string GeneratorReader::Path(const char* key) const
{
    return m_Path.empty() ? std::string(key) : m_Path + "." + key;
}

// Replaces any earlier message. The constant false lets a caller report and leave in one return
// statement.
bool GeneratorReader::Fail(const char* key, const std::string& message)
{
    m_Error = "\"" + Path(key) + "\" " + message;
    return false;
}

bool GeneratorReader::FailHere(const std::string& message)
{
    m_Error = "\"" + m_Path + "\" " + message;
    return false;
}

bool GeneratorReader::Number(const char* key, double fallback, double minimum, double maximum, double& out)
{
    const rapidjson::Value* value = Member(key);
    if (value == nullptr)
    {
        // The fallback is not checked against the range, here or in the other readers, so it may
        // lie outside it or depend on other values.
        out = fallback;
        return true;
    }
    if (!value->IsNumber())
        return Fail(key, "must be a number");
    out = value->GetDouble();
    // Written as a negated "inside" test so that NaN, which fails both comparisons, is rejected
    // too. The refused value is already in out, so callers use out only after true.
    if (!(out >= minimum && out <= maximum))
        return Fail(key, "must be from " + FormatNumber(minimum) + " to " + FormatNumber(maximum) + " (it is " +
                             FormatNumber(out) + ")");
    return true;
}

bool GeneratorReader::NumberAbove(const char* key, double fallback, double above, double maximum, double& out)
{
    const rapidjson::Value* value = Member(key);
    if (value == nullptr)
    {
        out = fallback;
        return true;
    }
    if (!value->IsNumber())
        return Fail(key, "must be a number");
    out = value->GetDouble();
    // The lower bound itself is refused: with above 0, a size of 0 fails while 0.01 passes.
    if (!(out > above && out <= maximum))
        return Fail(key, "must be above " + FormatNumber(above) + " and at most " + FormatNumber(maximum) +
                             " (it is " + FormatNumber(out) + ")");
    return true;
}

bool GeneratorReader::Integer(const char* key, int64_t fallback, int64_t minimum, int64_t maximum, int64_t& out)
{
    const rapidjson::Value* value = Member(key);
    if (value == nullptr)
    {
        out = fallback;
        return true;
    }
    // RapidJSON stores 4.0 as a double, so it is refused here although its value is whole, as are
    // numbers beyond 64 signed bits.
    if (!value->IsInt64())
        return Fail(key, "must be a whole number");
    out = value->GetInt64();
    if (out < minimum || out > maximum)
        return Fail(key, "must be from " + std::to_string(minimum) + " to " + std::to_string(maximum) + " (it is " +
                             std::to_string(out) + ")");
    return true;
}

bool GeneratorReader::Bool(const char* key, bool fallback, bool& out)
{
    const rapidjson::Value* value = Member(key);
    if (value == nullptr)
    {
        out = fallback;
        return true;
    }
    if (!value->IsBool())
        return Fail(key, "must be true or false");
    out = value->GetBool();
    return true;
}

bool GeneratorReader::String(const char* key, const char* fallback, std::string& out)
{
    const rapidjson::Value* value = Member(key);
    if (value == nullptr)
    {
        out = fallback;
        return true;
    }
    if (!value->IsString())
        return Fail(key, "must be text");
    // The length is passed along, so a null character inside the text does not cut it short.
    out.assign(value->GetString(), value->GetStringLength());
    return true;
}

bool GeneratorReader::Choice(const char* key, const char* const* choices, int fallback, int& out)
{
    const rapidjson::Value* value = Member(key);
    if (value == nullptr)
    {
        out = fallback;
        return true;
    }
    // The list for the message grows as the choices are compared, so it is complete exactly when
    // none matched. A value that is not text matches nothing and gets the same message.
    std::string listed;
    for (int i = 0; choices[i] != nullptr; ++i)
    {
        if (value->IsString() && std::strcmp(value->GetString(), choices[i]) == 0)
        {
            out = i;
            return true;
        }
        listed += std::string(i == 0 ? "" : ", ") + "\"" + choices[i] + "\"";
    }
    return Fail(key, "must be one of " + listed);
}

bool GeneratorReader::Numbers(const char* key, int count, const double* fallback, double minimum, double maximum,
                              double* out)
{
    const rapidjson::Value* value = Member(key);
    if (value == nullptr)
    {
        // The fallback must hold count numbers; unlike the other readers' it is an array and
        // cannot be null here.
        std::copy(fallback, fallback + count, out);
        return true;
    }
    if (!value->IsArray() || value->Size() != rapidjson::SizeType(count))
        return Fail(key, "must be a list of " + std::to_string(count) + " numbers");
    for (int i = 0; i < count; ++i)
    {
        const rapidjson::Value& item = (*value)[rapidjson::SizeType(i)];
        if (!item.IsNumber())
            return Fail(key, "must be a list of " + std::to_string(count) + " numbers");
        // Items are stored as they are checked, so a failure leaves the earlier ones in out.
        out[i] = item.GetDouble();
        if (!(out[i] >= minimum && out[i] <= maximum))
            return Fail(key, "holds " + FormatNumber(out[i]) + ", outside " + FormatNumber(minimum) + " to " +
                                 FormatNumber(maximum));
    }
    return true;
}

bool ParseGeneratorColour(const rapidjson::Value& value, uint8_t out[4])
{
    // Alpha is set first so that the three-part forms come out opaque: "ff8000" gives 255, 128, 0,
    // 255.
    out[3] = 255;
    if (value.IsArray() && (value.Size() == 3 || value.Size() == 4))
    {
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i)
        {
            // IsUint already turns away negative and fractional numbers, which leaves only the
            // upper bound to test.
            if (!value[i].IsUint() || value[i].GetUint() > 255)
                return false;
            out[i] = uint8_t(value[i].GetUint());
        }
        return true;
    }
    if (value.IsString() && (value.GetStringLength() == 6 || value.GetStringLength() == 8))
    {
        const char* text = value.GetString();
        for (rapidjson::SizeType i = 0; i < value.GetStringLength() / 2; ++i)
        {
            // Each pair is copied out with a terminator, as strtoul would otherwise run on into
            // the next component's digits.
            const char pair[3] = {text[i * 2], text[i * 2 + 1], 0};
            char* end = nullptr;
            const unsigned long byte = std::strtoul(pair, &end, 16);
            if (end != pair + 2)
                return false;
            out[i] = uint8_t(byte);
        }
        return true;
    }
    return false;
}

bool GeneratorReader::Colour(const char* key, const uint8_t* fallback, uint8_t out[4])
{
    const rapidjson::Value* value = Member(key);
    if (value == nullptr)
    {
        // The fallback always supplies four bytes, alpha included.
        std::copy(fallback, fallback + 4, out);
        return true;
    }
    if (!ParseGeneratorColour(*value, out))
        return Fail(key, "must be a colour: [r, g, b(, a)] from 0 to 255, or \"rrggbb(aa)\"");
    return true;
}

bool GeneratorReader::List(const char* key, const rapidjson::Value*& out, bool required)
{
    out = Member(key);
    // An absent optional list succeeds with out null, so callers that pass required as false must
    // test the pointer before looping.
    if (out == nullptr)
        return required ? Fail(key, "is required") : true;
    if (!out->IsArray())
        return Fail(key, "must be a list");
    return true;
}

// Checks this object's own keys only: a nested object counts as read once Member has returned it,
// and needs its own reader's Finish. GetObject requires an object, hence Valid first. Only the
// first unknown key is reported.
bool GeneratorReader::Finish()
{
    for (const auto& member : m_Object.GetObject())
    {
        const std::string name(member.name.GetString(), member.name.GetStringLength());
        if (std::find(m_Read.begin(), m_Read.end(), name) == m_Read.end())
        {
            m_Error = "\"" + Path(name.c_str()) + "\" is not a key this generator knows";
            return false;
        }
    }
    return true;
}

uint64_t HashGeneratorSeed(uint64_t seed, uint64_t salt)
{
    // SplitMix64: well spread from small seeds, and only integer arithmetic.
    uint64_t z = seed * 0x9E3779B97F4A7C15ull + salt + 0x632BE59BD9B4E019ull;
    // Each shift-and-xor and each multiplication by an odd number can be undone modulo 2^64, so
    // for one salt different seeds never give the same result. Unsigned overflow simply wraps,
    // which this relies on.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
