#include "Platform/Brenic/Testing/ClassLayoutCheck.h"

#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/ObjectModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
std::vector<brenic::ClassRecord*> AllClasses()
{
    std::vector<brenic::ClassRecord*> classes;
    brenic::ForEachClass([](brenic::ClassRecord* klass, void* user)
                         { static_cast<std::vector<brenic::ClassRecord*>*>(user)->push_back(klass); },
                         &classes);
    return classes;
}

bool IsLaidOutClass(const brenic::ClassRecord* klass)
{
    // Primitives are their value, with no field of their own.
    const bool primitive =
        (klass->kind >= brenic::kTypeVoid && klass->kind <= brenic::kTypeR8) || klass->kind == brenic::kTypeI;
    return !primitive && !(klass->traits & (brenic::kClassArray | brenic::kClassGenericDefinition)) &&
           !(klass->typeFlags & brenic::kTypeAttributeInterface);
}

int32_t AlignmentOf(const brenic::ClassRecord* type)
{
    return (type->traits & brenic::kClassValueType) ? type->alignment : 8;
}

// Where the bytes a class adds begin: after its ancestors' last field, at least after the header.
int32_t AddedBytesStart(const brenic::ClassRecord* klass)
{
    int32_t start = brenic::kObjectHeaderSize;
    for (const brenic::ClassRecord* c = klass->parent; c != nullptr; c = c->parent)
    {
        for (int32_t i = 0; i < c->fieldCount; ++i)
            if (!(c->fields[i].flags & brenic::kFieldStatic))
                start = std::max(start, c->fields[i].offset + brenic::GetValueSize(c->fields[i].type->klass));
        for (int32_t i = 0; i < c->interfaceCount; ++i)
            start = std::max(start, c->interfaces[i].offset + 8);
    }
    return start;
}
} // namespace

int BrenicTesting::ExpectClassLayoutsDescribed(const brenic::ImageRecord* onlyImage)
{
    int checked = 0;
    for (brenic::ClassRecord* klass : AllClasses())
    {
        if (!IsLaidOutClass(klass) || (onlyImage != nullptr && klass->image != onlyImage))
            continue;
        SCOPED_TRACE(std::string(klass->namespaze) + "." + klass->name);
        ++checked;

        // An enumeration's payload is its underlying value, which the record names instead of a field.
        if (klass->traits & brenic::kClassEnum)
        {
            EXPECT_TRUE(klass->elementClass != nullptr &&
                        klass->instanceSize ==
                            brenic::kObjectHeaderSize + brenic::GetValueSize(klass->elementClass));
            continue;
        }

        // Described fields, and interface dispatch pointers, cover the bytes the class adds, up to
        // the alignment padding before each field and at the end.
        struct Span
        {
            int32_t offset;
            int32_t size;
            int32_t alignment;
        };
        std::vector<Span> spans;
        for (int32_t i = 0; i < klass->fieldCount; ++i)
        {
            const brenic::FieldRecord& field = klass->fields[i];
            if (field.flags & brenic::kFieldStatic)
                continue;
            spans.push_back(
                {field.offset, brenic::GetValueSize(field.type->klass), AlignmentOf(field.type->klass)});
        }
        for (int32_t i = 0; i < klass->interfaceCount; ++i)
            spans.push_back({klass->interfaces[i].offset, 8, 8});
        std::sort(spans.begin(), spans.end(),
                  [](const Span& a, const Span& b) { return a.offset < b.offset; });

        int32_t cursor = AddedBytesStart(klass);
        for (const Span& span : spans)
        {
            const int32_t aligned = (cursor + span.alignment - 1) / span.alignment * span.alignment;
            EXPECT_EQ(span.offset, aligned) << "bytes from " << cursor << " are not described";
            cursor = span.offset + span.size;
        }
        const bool valueType = (klass->traits & brenic::kClassValueType) != 0;
        const int32_t classAlignment = valueType ? std::max(klass->alignment, 1) : 8;
        // A value type without fields still takes one byte, as a C++ empty struct does.
        const bool emptyValue = valueType && spans.empty() && klass->instanceSize == cursor + 1;
        EXPECT_TRUE(emptyValue || klass->instanceSize - cursor < classAlignment)
            << "bytes from " << cursor << " are not described";
        EXPECT_GE(klass->instanceSize, cursor);

        // Raw construction into zeroed memory sets the dispatch pointers and leaves every field zero.
        if (klass->construct == nullptr)
            continue;
        std::vector<uint64_t> storage(static_cast<size_t>(klass->instanceSize + 7) / 8, 0);
        unsigned char* bytes = reinterpret_cast<unsigned char*>(storage.data());
        klass->construct(bytes);
        EXPECT_NE(*reinterpret_cast<void**>(bytes), nullptr);
        std::vector<bool> dispatch(static_cast<size_t>(klass->instanceSize), false);
        for (const brenic::ClassRecord* c = klass; c != nullptr; c = c->parent)
            for (int32_t i = 0; i < c->interfaceCount; ++i)
                for (int32_t b = 0; b < 8; ++b)
                    dispatch[static_cast<size_t>(c->interfaces[i].offset + b)] = true;
        for (int32_t b = 8; b < klass->instanceSize; ++b)
            EXPECT_TRUE(dispatch[static_cast<size_t>(b)] || bytes[b] == 0)
                << "byte " << b << " was written by construction";
    }
    return checked;
}
