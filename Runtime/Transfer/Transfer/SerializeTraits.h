#pragma once

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/Transfer/Transfer/TransferFlags.h"

#include <cstdint>
#include <type_traits>
#include <utility>

// How a C++ type is passed through the transfer visitors. A class states its type name with a static
// GetTypeString() and its fields in a member template Transfer(TransferFunction&), and may state the
// least bytes one value takes in a stream (a static kMinStreamedSize) so that stored counts of large
// records are bounded by what the stream holds; the traits below cover the primitives, strings, arrays
// and pairs.
template <typename T>
constexpr uint64_t DeclaredMinStreamedSize()
{
    if constexpr (requires { T::kMinStreamedSize; })
        return T::kMinStreamedSize;
    else
        return 1;
}

template <typename T, typename Enable = void>
struct SerializeTraits
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    static constexpr bool kIsBasicType = false;
    // A container: transferred as an "Array" node of elements.
    static constexpr bool kIsContainer = false;
    // Streamed bytes at least taken by one value; bounds element counts read from files.
    static constexpr uint64_t kMinStreamedSize = DeclaredMinStreamedSize<T>();

    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// Plain numbers move as their bytes; the names are the common-table type names.
#define PLIMO_BASIC_SERIALIZE_TRAITS(CppType, Name)                                                          \
    template <>                                                                                              \
    struct SerializeTraits<CppType>                                                                          \
    {                                                                                                        \
        static const char* GetTypeString() { return Name; }                                                  \
        static constexpr bool kIsBasicType = true;                                                           \
        static constexpr bool kIsContainer = false;                                                          \
        static constexpr uint64_t kMinStreamedSize = sizeof(CppType);                                        \
        template <class TransferFunction>                                                                    \
        static void Transfer(CppType& data, TransferFunction& transfer)                                      \
        {                                                                                                    \
            transfer.TransferBasicData(data);                                                                \
        }                                                                                                    \
    };

PLIMO_BASIC_SERIALIZE_TRAITS(bool, "bool")
PLIMO_BASIC_SERIALIZE_TRAITS(char, "char")
PLIMO_BASIC_SERIALIZE_TRAITS(int8_t, "SInt8")
PLIMO_BASIC_SERIALIZE_TRAITS(uint8_t, "UInt8")
PLIMO_BASIC_SERIALIZE_TRAITS(int16_t, "SInt16")
PLIMO_BASIC_SERIALIZE_TRAITS(uint16_t, "UInt16")
PLIMO_BASIC_SERIALIZE_TRAITS(int32_t, "int")
PLIMO_BASIC_SERIALIZE_TRAITS(uint32_t, "unsigned int")
PLIMO_BASIC_SERIALIZE_TRAITS(int64_t, "SInt64")
PLIMO_BASIC_SERIALIZE_TRAITS(uint64_t, "UInt64")
PLIMO_BASIC_SERIALIZE_TRAITS(float, "float")
PLIMO_BASIC_SERIALIZE_TRAITS(double, "double")

#undef PLIMO_BASIC_SERIALIZE_TRAITS

// A reference to an engine object (PPtr): the type provides GetTypeString() ("PPtr<Mesh>"),
// GetInstanceID() and SetInstanceID(int), and marks itself with kIsObjectReference. The remap back end
// stores remapped IDs through AssignRemappedInstanceID(int) when the type has one (the class check),
// else through SetInstanceID.
template <typename T>
concept ObjectReference = requires(T& ref, const T& constRef)
{
    requires T::kIsObjectReference;
    {
        constRef.GetInstanceID()
        } -> std::convertible_to<int>;
    ref.SetInstanceID(0);
};

template <ObjectReference T>
struct SerializeTraits<T>
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static constexpr uint64_t kMinStreamedSize = 12;
    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferObjectReference(data);
    }
};

// Whether values of the type can hold object references; the remap back end skips the rest.
template <typename T>
struct MightContainObjectReference
{
    static constexpr bool value = !SerializeTraits<T>::kIsBasicType;
};

// Strings: an "Array" of "char" followed by padding to 4.
template <>
struct SerializeTraits<core::string>
{
    typedef char value_type;
    static const char* GetTypeString() { return "string"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = true;
    static constexpr uint64_t kMinStreamedSize = 4;
    template <class TransferFunction>
    static void Transfer(core::string& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kMetaHideInEditor);
        transfer.Align();
    }
};

template <>
struct MightContainObjectReference<core::string>
{
    static constexpr bool value = false;
};

// Arrays of any element; the caller may name the container type, "vector" by default.
template <typename T, size_t Align>
struct SerializeTraits<dynamic_array<T, Align>>
{
    typedef T value_type;
    static const char* GetTypeString() { return "vector"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = true;
    static constexpr uint64_t kMinStreamedSize = 4;
    template <class TransferFunction>
    static void Transfer(dynamic_array<T, Align>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kNoTransferFlags);
    }
};

template <typename T, size_t Align>
struct MightContainObjectReference<dynamic_array<T, Align>>
{
    static constexpr bool value = MightContainObjectReference<T>::value;
};

template <typename First, typename Second>
struct SerializeTraits<std::pair<First, Second>>
{
    static const char* GetTypeString() { return "pair"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsContainer = false;
    static constexpr uint64_t kMinStreamedSize =
        SerializeTraits<First>::kMinStreamedSize + SerializeTraits<Second>::kMinStreamedSize;
    template <class TransferFunction>
    static void Transfer(std::pair<First, Second>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

// Helpers for containers in the visitors.
namespace serialize_detail
{
// Resizes a container to a count read from a file: exact capacity, new elements default values
// under the transfer's label when the container holds no buffer yet.
template <typename T, size_t Align>
bool ResizeForRead(dynamic_array<T, Align>& data, size_t count, MemLabelIdentifier label)
{
    if (data.capacity() == 0)
        data.set_memory_label(label);
    if constexpr (std::is_trivially_copyable_v<T>)
        return data.resize_initialized(count, T(), true);
    else
    {
        // New records are built in place: copying a default one costs as much again.
        if (count <= data.size())
            return data.resize_initialized(count, T(), true);
        if (!data.reserve(count))
            return false;
        while (data.size() < count)
            data.emplace_back();
        return true;
    }
}

inline bool ResizeForRead(core::string& data, size_t count, MemLabelIdentifier)
{
    data.resize(count);
    return data.size() == count;
}
} // namespace serialize_detail
