#include "Platform/Brenic/ClassLibrary/Corlib.h"

#include "Platform/Brenic/Describe.h"

#include <ctime>

namespace brenic
{
const ImageRecord kCorlibImage = {"mscorlib.dll"};
}

using brenic::kCorlibImage;
using brenic::kFieldPublic;
using brenic::Ref;

// Primitive value types: records of their own, found through ClassOf<int32_t>() and the like.
#define PLIMO_PRIMITIVE(CppType, Name, Kind, Size)                                                         \
    namespace                                                                                              \
    {                                                                                                      \
    ::brenic::ClassRecord s_##Name##Class = {                                                              \
        #Name,                                                                                             \
        "System",                                                                                          \
        &kCorlibImage,                                                                                     \
        nullptr,                                                                                           \
        ::brenic::kTypeAttributePublic | ::brenic::kTypeAttributeSealed | ::brenic::kTypeAttributeSerializable, \
        ::brenic::Kind,                                                                                    \
        ::brenic::kClassValueType | ::brenic::kClassPointerFree,                                           \
        16 + (Size),                                                                                       \
        (Size) > 0 ? (Size) : 1,                                                                           \
        nullptr,                                                                                           \
        &::brenic::DescribeNothing};                                                                        \
    __attribute__((used, section("brenic_classes"))) ::brenic::ClassRecord* const s_##Name##Entry =       \
        &s_##Name##Class;                                                                                  \
    }                                                                                                      \
    ::brenic::ClassRecord* brenic::ClassTraits<CppType>::Get()                                             \
    {                                                                                                      \
        return &s_##Name##Class;                                                                           \
    }

PLIMO_PRIMITIVE(void, Void, kTypeVoid, 0)
PLIMO_PRIMITIVE(bool, Boolean, kTypeBoolean, 1)
PLIMO_PRIMITIVE(char16_t, Char, kTypeChar, 2)
PLIMO_PRIMITIVE(int8_t, SByte, kTypeI1, 1)
PLIMO_PRIMITIVE(uint8_t, Byte, kTypeU1, 1)
PLIMO_PRIMITIVE(int16_t, Int16, kTypeI2, 2)
PLIMO_PRIMITIVE(uint16_t, UInt16, kTypeU2, 2)
PLIMO_PRIMITIVE(int32_t, Int32, kTypeI4, 4)
PLIMO_PRIMITIVE(uint32_t, UInt32, kTypeU4, 4)
PLIMO_PRIMITIVE(int64_t, Int64, kTypeI8, 8)
PLIMO_PRIMITIVE(uint64_t, UInt64, kTypeU8, 8)
PLIMO_PRIMITIVE(float, Single, kTypeR4, 4)
PLIMO_PRIMITIVE(double, Double, kTypeR8, 8)
PLIMO_PRIMITIVE(void*, IntPtr, kTypeI, 8)
#undef PLIMO_PRIMITIVE

PLIMO_DESCRIBE(System::Object, kCorlibImage, "System", "Object") {}

PLIMO_DESCRIBE(System::String, kCorlibImage, "System", "String")
{
    d.Field("m_stringLength", &System::String::m_StringLength);
    d.Field("m_firstChar", &System::String::m_FirstChar);
}

PLIMO_DESCRIBE(System::Array, kCorlibImage, "System", "Array")
{
    d.Field("bounds", &System::Array::m_Bounds);
    d.Field("max_length", &System::Array::m_MaxLength);
}

PLIMO_DESCRIBE(System::ValueType, kCorlibImage, "System", "ValueType") {}
PLIMO_DESCRIBE(System::Enum, kCorlibImage, "System", "Enum") {}
PLIMO_DESCRIBE(System::Type, kCorlibImage, "System", "Type")
{
    d.Field("_hostKeptVersion", &System::Type::m_HostKeptVersion);
    d.Field("_hostKept", &System::Type::m_HostKept);
}

PLIMO_DESCRIBE(System::RuntimeType, kCorlibImage, "System", "RuntimeType")
{
    d.Field("_impl", reinterpret_cast<void* System::RuntimeType::*>(&System::RuntimeType::m_Impl));
}

PLIMO_DESCRIBE(System::Attribute, kCorlibImage, "System", "Attribute") {}

PLIMO_DESCRIBE(System::AttributeUsageAttribute, kCorlibImage, "System", "AttributeUsageAttribute")
{
    d.Field("m_attributeTarget", &System::AttributeUsageAttribute::m_attributeTarget);
    d.Field("m_allowMultiple", &System::AttributeUsageAttribute::m_allowMultiple);
    d.Field("m_inherited", &System::AttributeUsageAttribute::m_inherited);
}

PLIMO_DESCRIBE(System::Delegate, kCorlibImage, "System", "Delegate")
{
    d.Field("m_target", &System::Delegate::m_target);
    d.Field("method_ptr", &System::Delegate::method_ptr);
}

PLIMO_DESCRIBE(System::MulticastDelegate, kCorlibImage, "System", "MulticastDelegate")
{
    d.Field("delegates", &System::MulticastDelegate::delegates);
}

namespace
{
const int64_t kTicksPerSecond = 10000000;
// 1970-01-01 in ticks.
const int64_t kUnixEpochTicks = 621355968000000000;

// Days from 0001-01-01 to the date (Gregorian, months 1 to 12).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = year / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Days since 0000-03-01, moved to 0001-01-01.
    return era * 146097 + dayOfEra - 306;
}

// The local zone's offset from universal time at the moment, in seconds.
int64_t LocalOffsetSeconds(time_t moment)
{
    struct tm local;
    if (localtime_r(&moment, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}

int64_t FloorDivide(int64_t value, int64_t divisor)
{
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}
} // namespace

System::DateTime System::DateTime::FromDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                            int32_t second, Kind kind)
{
    const int64_t seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return FromTicks(seconds * kTicksPerSecond, kind);
}

System::DateTime System::DateTime::get_Now()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t utcTicks = kUnixEpochTicks + int64_t(now.tv_sec) * kTicksPerSecond + now.tv_nsec / 100;
    return FromTicks(utcTicks + LocalOffsetSeconds(now.tv_sec) * kTicksPerSecond, kLocal);
}

System::DateTime System::DateTime::ToUniversalTime() const
{
    if (get_Kind() == kUtc)
        return *this;
    // The offset in force at the local time taken as if it were universal is close enough to find the
    // moment; the offset at that moment is then the one applied.
    const int64_t ticks = get_Ticks();
    const time_t guess = time_t(FloorDivide(ticks - kUnixEpochTicks, kTicksPerSecond));
    const int64_t first = LocalOffsetSeconds(guess);
    const int64_t offset = LocalOffsetSeconds(time_t(guess - first));
    return FromTicks(ticks - offset * kTicksPerSecond, kUtc);
}

PLIMO_DESCRIBE_VALUE_TYPE(System::DateTime, kCorlibImage, "System", "DateTime")
{
    d.Field("_dateData", &System::DateTime::_dateData);
    d.Method("get_Ticks", &System::DateTime::get_Ticks);
    d.Method("get_Now", &System::DateTime::get_Now);
    d.Method("ToUniversalTime", &System::DateTime::ToUniversalTime);
}

PLIMO_DESCRIBE_INTERFACE(System::IDisposable, kCorlibImage, "System", "IDisposable")
{
    d.Method("Dispose", &System::IDisposable::Dispose);
}

PLIMO_DESCRIBE(System::Runtime::CompilerServices::FixedBufferAttribute, kCorlibImage,
               "System.Runtime.CompilerServices", "FixedBufferAttribute")
{
    d.Field("elementType", &System::Runtime::CompilerServices::FixedBufferAttribute::elementType);
    d.Field("length", &System::Runtime::CompilerServices::FixedBufferAttribute::length);
}

PLIMO_DESCRIBE_INTERFACE(System::Collections::IEnumerator, kCorlibImage, "System.Collections", "IEnumerator")
{
    d.Method("MoveNext", &System::Collections::IEnumerator::MoveNext);
    d.Method("get_Current", &System::Collections::IEnumerator::get_Current);
    d.Method("Reset", &System::Collections::IEnumerator::Reset);
}

PLIMO_DESCRIBE_INTERFACE(System::Collections::IList, kCorlibImage, "System.Collections", "IList")
{
    d.Method("get_Count", &System::Collections::IList::get_Count);
}

PLIMO_DESCRIBE_INTERFACE(System::Collections::IDictionary, kCorlibImage, "System.Collections", "IDictionary")
{
    d.Method("get_Count", &System::Collections::IDictionary::get_Count);
}

