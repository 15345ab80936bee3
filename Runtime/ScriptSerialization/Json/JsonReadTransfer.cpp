/*
 * Parses JSON text into a document and reads values out of it by member name. The parse leaves
 * m_Node at the root; EnterMember saves the enclosing node on a stack and moves to the member, a
 * ReadValue overload converts that node, and LeaveMember moves back. Each EnterMember or
 * EnterArrayMember needs its LeaveMember, found or not. The conversions here store a result for
 * whatever kind of value they meet, falling back to 0, false or an empty string, so only a member
 * that is not found keeps the target's value.
 */
#include "Runtime/ScriptSerialization/Json/JsonReadTransfer.h"

#include "Runtime/Core/Logging/LogMessage.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Transfer/TypeTree/TypeTreeReadTransfer.h"

#include <rapidjson/document.h>

#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
const size_t kReaderReservedDepth = 64;
// Deep nesting in text from outside must not reach the C++ stack: the iterative parser keeps its
// state on the heap. NaN, Inf and Infinity read back what the writer writes.
const unsigned kJsonParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag;

// Truncation toward zero into 32 unsigned bits, saturating; negative values and NaN give 0.
uint32_t DoubleToUInt32Saturated(double value)
{
    // Written as a negated comparison so that NaN, for which > is false, also lands here.
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967296.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}

// "SInt8", "SInt16", "int".
template <typename T>
T ReadSignedInteger(const JsonValue& node)
{
    // Numbers that are not an int take the path through an unsigned value: 2.9 gives 2 and -2.9
    // gives 0.
    if (node.IsInt())
        return static_cast<T>(node.GetInt());
    if (node.IsNumber())
        return static_cast<T>(DoubleToUInt32Saturated(node.GetDouble()));
    if (node.IsString())
        return static_cast<T>(StringToInt(node.GetString()));
    return 0;
}

// "UInt8", "UInt16", "unsigned int"; booleans only where the flags say the integer holds one.
template <typename T>
T ReadUnsignedInteger(const JsonValue& node, bool acceptsBoolean)
{
    // The cast keeps only the low bits that fit T, so 300 read as uint8_t gives 44. A negative
    // number fails IsUint and becomes 0 in the saturating step.
    if (node.IsUint())
        return static_cast<T>(node.GetUint());
    if (node.IsNumber())
        return static_cast<T>(DoubleToUInt32Saturated(node.GetDouble()));
    if (node.IsString())
        return static_cast<T>(StringToInt(node.GetString()));
    if (acceptsBoolean && node.IsBool())
        return node.GetBool() ? 1 : 0;
    return 0;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// 16 hexadecimal digits, two per byte of the value's memory image, first byte first; characters after
// them are ignored. A shorter string, another digit or another kind of value gives 0, and nothing past
// the string's end is read.
template <typename T>
T ReadHexInteger(const JsonValue& node)
{
    static_assert(sizeof(T) == 8);
    if (!node.IsString() || node.GetStringLength() < 16)
        return 0;
    const char* text = node.GetString();
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
    {
        const int high = HexDigitValue(text[2 * i]);
        const int low = HexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return 0;
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    T value;
    std::memcpy(&value, bytes, 8);
    return value;
}

// Fractional numbers into 64 bits: truncated toward zero and saturated at the type's range, NaN 0.
template <typename T>
T DoubleToInteger64Saturated(double value)
{
    // NaN fails both range checks below and would reach the cast, which is undefined for it.
    if (value != value)
        return 0;
    // 2^63 and 2^64, both exact as doubles.
    const double limit = std::is_signed_v<T> ? 9223372036854775808.0 : 18446744073709551616.0;
    // The bound itself is out of range, hence >=: the largest int64_t is 2^63 - 1, which a double
    // cannot hold.
    if (value >= limit)
        return std::numeric_limits<T>::max();
    if (value <= (std::is_signed_v<T> ? -limit : 0.0))
        return std::numeric_limits<T>::min();
    return static_cast<T>(value);
}

template <typename T>
T ReadInteger64(const JsonValue& node, uint32_t effectiveFlags)
{
    // The flag is tested before the kind of value, so a plain JSON number under it gives 0.
    if ((effectiveFlags & kMetaHexInteger) != 0)
        return ReadHexInteger<T>(node);
    // Whole numbers are taken as integers before GetDouble is tried, since a double holds every
    // integer only up to 2^53. For uint64_t, -1 wraps to 18446744073709551615 while -1.0 gives 0.
    if (node.IsInt64())
        return static_cast<T>(node.GetInt64());
    if (node.IsUint64())
        return static_cast<T>(node.GetUint64());
    if (node.IsNumber())
        return DoubleToInteger64Saturated<T>(node.GetDouble());
    if (node.IsString())
        return std::is_signed_v<T> ? static_cast<T>(StringToInt(node.GetString()))
                                   : static_cast<T>(StringToUInt64(node.GetString()));
    return 0;
}

double ReadFloatingPoint(const JsonValue& node)
{
    if (node.IsNumber())
        return node.GetDouble();
    // Text is read with single precision, as the engine's float parser does.
    if (node.IsString())
        return ParseFloatSimple(node.GetString());
    return 0.0;
}

const JsonValue* FindMemberNode(const JsonValue* node, const char* name)
{
    // FindMember may be called only on an object. If a name occurs twice, the first one is used.
    if (node == nullptr || !node->IsObject())
        return nullptr;
    const JsonValue::ConstMemberIterator member = node->FindMember(name);
    return member != node->MemberEnd() ? &member->value : nullptr;
}

void LogUnexpectedNodeType()
{
    LogReport(kLogModeError, 0, "Unexpected node type.");
}
} // namespace

JsonReadTransfer::JsonReadTransfer(const char* text, uint32_t options, MemLabelIdentifier arrayLabel)
    : TransferBase(options, arrayLabel), m_FlagStack(kMemTempAlloc)
{
    Parse(const_cast<char*>(text), false);
}

JsonReadTransfer::JsonReadTransfer(char* text, uint32_t options, MemLabelIdentifier arrayLabel,
                                   bool parseInPlace)
    : TransferBase(options, arrayLabel), m_FlagStack(kMemTempAlloc)
{
    Parse(text, parseInPlace);
}

JsonReadTransfer::~JsonReadTransfer()
{
    DestroyJsonDocumentStorage(m_Storage);
}

void JsonReadTransfer::Parse(char* text, bool inPlace)
{
    m_FlagStack.reserve(kReaderReservedDepth);
    // The root entry gives EffectiveFlags and GetVersion a top entry before a member is entered;
    // paired calls never pop it.
    m_FlagStack.push_back(MetaFlagEntry{-1, 0, true, nullptr, nullptr});
    m_Storage = CreateJsonDocumentStorage();
    JsonDocument& document = GetJsonDocument(*m_Storage);
    // A copying parse only reads the text.
    static char empty[1] = "";
    // A null text switches in-place parsing off, as that would write into the shared static
    // buffer.
    if (text == nullptr)
        text = empty, inPlace = false;
    if (inPlace)
        document.ParseInsitu<kJsonParseFlags>(text);
    else
        document.Parse<kJsonParseFlags>(text);
    m_ParseErrorCode = static_cast<int>(document.GetParseError());
    m_ParseErrorOffset = document.GetErrorOffset();
    m_Node = &document;
}

bool JsonReadTransfer::HasMember(const char* name) const
{
    return FindMemberNode(m_Node, name) != nullptr;
}

const JsonValue* JsonReadTransfer::LookupMember(const char* name) const
{
    // The present name wins over old ones, which are tried in the table's order with cursor
    // holding the place. At the root m_TypeName is null, so no old names are tried.
    if (const JsonValue* found = FindMemberNode(m_Node, name))
        return found;
    if (m_TypeName == nullptr)
        return nullptr;
    // Old names are registered by the type that holds the field.
    const FieldNameConversionTable& renames = GetGlobalFieldNameConversions();
    size_t cursor = 0;
    while (const char* oldName = renames.NextOldName(m_TypeName, name, &cursor))
        if (const JsonValue* found = FindMemberNode(m_Node, oldName))
            return found;
    return nullptr;
}

bool JsonReadTransfer::EnterMember(const char* name, uint32_t metaFlags, const char* typeName)
{
    m_MemberFound = false;
    // Flags add up from the enclosing members, and the node and type name are saved before they
    // change.
    MetaFlagEntry entry{-1, metaFlags | EffectiveFlags(), false, m_Node, m_TypeName};
    // Only the member's own flags count here, not the inherited ones.
    const bool skipped = (metaFlags & kMetaOptionalField) != 0 && (m_Flags & kLeaveOutOptionalFields) != 0;
    if (!skipped && m_Node != nullptr && m_Node->IsObject())
    {
        if (const JsonValue* member = LookupMember(name))
        {
            entry.found = true;
            m_Node = member;
            m_TypeName = typeName;
        }
    }
    m_FlagStack.push_back(entry);
    return entry.found;
}

void JsonReadTransfer::LeaveMember()
{
    const MetaFlagEntry& entry = m_FlagStack[m_FlagStack.size() - 1];
    // The entry's answer replaces what reads nested inside the member left in m_MemberFound. The
    // fields are copied out before pop_back ends the entry.
    m_MemberFound = entry.found;
    m_Node = entry.savedNode;
    m_TypeName = entry.savedTypeName;
    m_FlagStack.pop_back();
}

int JsonReadTransfer::GetVersion()
{
    MetaFlagEntry& entry = m_FlagStack[m_FlagStack.size() - 1];
    if (entry.version != -1)
        return entry.version;
    // The lookup uses m_Node, so the value's own object must be current at the first call; later
    // calls return the version kept on the entry.
    const JsonValue* version = FindMemberNode(m_Node, "serializedVersion");
    entry.version = version != nullptr ? ReadSignedInteger<int32_t>(*version) : 1;
    return entry.version;
}

bool JsonReadTransfer::EnterArrayMember(const char* name, uint32_t metaFlags, size_t* count)
{
    if (!EnterMember(name, metaFlags, "vector"))
        return false;
    if (m_Node->IsNull())
    {
        *count = 0;
        return true;
    }
    if (!m_Node->IsArray())
    {
        LogUnexpectedNodeType();
        return false;
    }
    *count = m_Node->Size();
    return true;
}

void JsonReadTransfer::SelectElement(const JsonValue* array, size_t index, const char* typeName)
{
    // No entry is pushed, so elements share the array member's flags and cached version. The index
    // must be below the array's size.
    m_Node = &(*array)[static_cast<rapidjson::SizeType>(index)];
    m_TypeName = typeName;
}

void JsonReadTransfer::ReadValue(bool& value)
{
    // A number other than 0 is true; a string is true only if it spells "true" in any letter case,
    // so "1" gives false.
    if (m_Node->IsNumber())
        value = m_Node->GetDouble() != 0.0;
    else if (m_Node->IsString())
        value = StrICmp(m_Node->GetString(), "true") == 0;
    else
        value = m_Node->IsTrue();
}

void JsonReadTransfer::ReadValue(uint8_t& value)
{
    value = ReadUnsignedInteger<uint8_t>(*m_Node, (EffectiveFlags() & kMetaShowAsCheckBox) != 0);
}

void JsonReadTransfer::ReadValue(int8_t& value)
{
    value = ReadSignedInteger<int8_t>(*m_Node);
}

void JsonReadTransfer::ReadValue(int16_t& value)
{
    value = ReadSignedInteger<int16_t>(*m_Node);
}

void JsonReadTransfer::ReadValue(uint16_t& value)
{
    value = ReadUnsignedInteger<uint16_t>(*m_Node, false);
}

void JsonReadTransfer::ReadValue(int32_t& value)
{
    value = ReadSignedInteger<int32_t>(*m_Node);
}

void JsonReadTransfer::ReadValue(uint32_t& value)
{
    value = ReadUnsignedInteger<uint32_t>(*m_Node, false);
}

void JsonReadTransfer::ReadValue(int64_t& value)
{
    value = ReadInteger64<int64_t>(*m_Node, EffectiveFlags());
}

void JsonReadTransfer::ReadValue(uint64_t& value)
{
    value = ReadInteger64<uint64_t>(*m_Node, EffectiveFlags());
}

void JsonReadTransfer::ReadValue(float& value)
{
    value = static_cast<float>(ReadFloatingPoint(*m_Node));
}

void JsonReadTransfer::ReadValue(double& value)
{
    value = ReadFloatingPoint(*m_Node);
}

void JsonReadTransfer::ReadValue(core::string& value)
{
    // Numbers are formatted into the target's own storage, keeping its memory label.
    const JsonValue& node = *m_Node;
    // The integer tests go from narrow to wide: 5 passes as an int, 3000000000 first as an
    // unsigned int. IsNumber holds for all of them, so it comes after, for doubles. Null, arrays
    // and objects give an empty string.
    if (node.IsString())
        value.assign(node.GetString());
    else if (node.IsInt())
        value.assign(IntToString(node.GetInt()).c_str());
    else if (node.IsUint())
        value.assign(UnsignedIntToString(node.GetUint()).c_str());
    else if (node.IsInt64())
        value.assign(Int64ToString(node.GetInt64()).c_str());
    else if (node.IsUint64())
        value.assign(UInt64ToString(node.GetUint64()).c_str());
    else if (node.IsNumber())
        value.assign(DoubleToString(node.GetDouble()).c_str());
    else if (node.IsBool())
        value.assign(node.GetBool() ? "true" : "false");
    else
        value.clear();
}
