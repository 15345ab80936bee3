#include "Platform/Brenic/ClassLibrary/Collections.h"
#include "Runtime/Mono/Scripting/ScriptingClass.h"
#include "Runtime/Mono/Scripting/ScriptingMethod.h"
#include "Runtime/Mono/Tests/ScriptingTestClasses.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace ScriptingTests;
using brenic::ClassOf;

namespace
{
ScriptingImagePtr TestImage()
{
    return ScriptingClassGetImage(ScriptingClassFromName(&kScriptingTestImage, "ScriptingTests", "Square"));
}

std::string TypeName(ScriptingTypePtr type)
{
    char* name = ScriptingTypeGetName(type);
    std::string copy = name;
    std::free(name);
    return copy;
}
} // namespace

TEST(ScriptingClasses, NamesImagesAndRelations)
{
    ScriptingClassPtr square = ScriptingClassFromName(TestImage(), "ScriptingTests", "Square");
    ASSERT_EQ(square, ClassOf<Square>());
    EXPECT_STREQ(ScriptingImageGetName(ScriptingGetCorlibImage()), "mscorlib.dll");
    EXPECT_STREQ(ScriptingClassGetImageName(square), "ScriptingTests.dll");

    const struct
    {
        const char* namespaze;
        const char* name;
        ScriptingImagePtr image;
        ScriptingClassPtr expected;
    } lookups[] = {
        {"ScriptingTests", "Shape", TestImage(), ClassOf<Shape>()},
        {"ScriptingTests", "shape", TestImage(), nullptr},
        {"Scripting", "Shape", TestImage(), nullptr},
        {"ScriptingTests", "Shape", ScriptingGetCorlibImage(), nullptr},
        {"System", "String", ScriptingGetCorlibImage(), ClassOf<System::String>()},
        {"System.Collections.Generic", "List`1", ScriptingGetCorlibImage(), &brenic::kListDefinition},
        {"", "Corner", TestImage(), nullptr}, // nested classes are resolved through their outer class
    };
    for (const auto& c : lookups)
        EXPECT_EQ(ScriptingClassFromName(c.image, c.namespaze, c.name), c.expected) << c.namespaze << "." << c.name;

    ScriptingClassPtr list = ClassOf<System::Collections::Generic::List<int32_t>>();
    const struct
    {
        ScriptingClassPtr klass;
        const char* name;
        const char* namespaze;
        ScriptingClassPtr parent;
        bool valueType, isEnum, abstract, interface, genericDefinition, genericInstance;
        int32_t arrayElementSize;
    } classes[] = {
        {square, "Square", "ScriptingTests", ClassOf<Shape>(), false, false, false, false, false, false, 8},
        {ClassOf<Shape>(), "Shape", "ScriptingTests", ClassOf<System::Object>(), false, false, true, false, false, false, 8},
        {ClassOf<Vector>(), "Vector", "ScriptingTests", ClassOf<System::ValueType>(), true, false, false, false, false, false, 8},
        {ClassOf<Mood>(), "Mood", "ScriptingTests", ClassOf<System::Enum>(), true, true, false, false, false, false, 2},
        {ClassOf<System::Collections::IEnumerator>(), "IEnumerator", "System.Collections", nullptr, false, false, true, true, false, false, 8},
        {ClassOf<System::Object>(), "Object", "System", nullptr, false, false, false, false, false, false, 8},
        {list, "List`1", "System.Collections.Generic", ClassOf<System::Object>(), false, false, false, false, false, true, 8},
        {&brenic::kListDefinition, "List`1", "System.Collections.Generic", ClassOf<System::Object>(), false, false, false, false, true, false, 8},
        {ClassOf<bool>(), "Boolean", "System", ClassOf<System::ValueType>(), true, false, false, false, false, false, 1},
        {ClassOf<char16_t>(), "Char", "System", ClassOf<System::ValueType>(), true, false, false, false, false, false, 2},
        {ClassOf<float>(), "Single", "System", ClassOf<System::ValueType>(), true, false, false, false, false, false, 4},
        {ClassOf<double>(), "Double", "System", ClassOf<System::ValueType>(), true, false, false, false, false, false, 8},
        {ClassOf<void>(), "Void", "System", ClassOf<System::ValueType>(), true, false, false, false, false, false, 0},
        {ClassOf<System::String>(), "String", "System", ClassOf<System::Object>(), false, false, false, false, false, false, 8},
    };
    for (const auto& c : classes)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(ScriptingClassGetName(c.klass), c.name);
        EXPECT_STREQ(ScriptingClassGetNamespace(c.klass), c.namespaze);
        EXPECT_EQ(ScriptingClassGetParent(c.klass), c.parent);
        EXPECT_EQ(ScriptingClassIsValueType(c.klass), c.valueType);
        EXPECT_EQ(ScriptingClassIsEnum(c.klass), c.isEnum);
        EXPECT_EQ(ScriptingClassIsAbstract(c.klass), c.abstract);
        EXPECT_EQ(ScriptingClassIsInterface(c.klass), c.interface);
        EXPECT_EQ(ScriptingClassIsGenericDefinition(c.klass), c.genericDefinition);
        EXPECT_EQ(ScriptingClassIsGenericInstance(c.klass), c.genericInstance);
        EXPECT_EQ(ScriptingClassGetArrayElementSize(c.klass), c.arrayElementSize);
    }

    EXPECT_EQ(ScriptingClassGetInstanceSize(square), static_cast<int32_t>(sizeof(Square)));
    EXPECT_EQ(ScriptingClassGetInstanceSize(ClassOf<Vector>()), 24);
    EXPECT_NE(ScriptingClassGetFlags(ClassOf<Shape>()) & brenic::kTypeAttributeAbstract, 0u);
    EXPECT_TRUE(ScriptingClassIsSubclassOf(ClassOf<System::Collections::ArrayList>(), ClassOf<System::Collections::IList>()));
    EXPECT_FALSE(ScriptingClassInheritsFrom(ClassOf<System::Collections::ArrayList>(), ClassOf<System::Collections::IList>()));
    EXPECT_TRUE(ScriptingClassInheritsFrom(square, square));
}

TEST(ScriptingClasses, MembersInDefinitionOrder)
{
    ScriptingClassPtr square = ClassOf<Square>();
    dynamic_array<ScriptingFieldPtr> fields(kMemTest);
    ScriptingClassGetFields(square, fields);
    std::vector<std::string> names;
    for (ScriptingFieldPtr field : fields)
        names.push_back(ScriptingFieldGetName(field));
    EXPECT_EQ(names, (std::vector<std::string>{"side", "mood", "twin", "path", "numbers"}));
    EXPECT_EQ(ScriptingClassGetField(square, "twin"), fields[2]);
    EXPECT_EQ(ScriptingClassGetField(square, "Twin"), nullptr);
    EXPECT_EQ(ScriptingClassGetField(square, "OnlyOnBase"), nullptr);
    EXPECT_EQ(ScriptingFieldGetParent(fields[0]), square);
    EXPECT_EQ(ScriptingFieldGetFlags(fields[0]), brenic::kFieldPublic);
    EXPECT_EQ(ScriptingFieldGetFlags(fields[2]), brenic::kFieldPrivate);
    EXPECT_EQ(ScriptingFieldGetOffset(ScriptingClassGetField(ClassOf<Vector>(), "y")), 20);

    dynamic_array<ScriptingMethodPtr> methods(kMemTest);
    ScriptingClassGetMethods(square, methods);
    names.clear();
    for (ScriptingMethodPtr method : methods)
    {
        names.push_back(ScriptingMethodGetName(method));
        EXPECT_EQ(method.flag, 0);
    }
    EXPECT_EQ(names, (std::vector<std::string>{".ctor", "Corners", "Pick", "Pick", "Pick", "Swap", "IsBig", "Scaled",
                                               "Diagonal", "Name", "MakeArray", "Nothing"}));

    dynamic_array<ScriptingClassPtr> nested(kMemTest);
    ScriptingClassGetNestedTypes(square, nested);
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0], ClassOf<Square::Corner>());
    EXPECT_EQ(ScriptingClassGetDeclaringClass(nested[0]), square);
    EXPECT_EQ(ScriptingClassGetDeclaringClass(square), nullptr);
}

TEST(ScriptingClasses, FindMethodWalksDefinitionOrderFiltersAndBases)
{
    ScriptingClassPtr square = ClassOf<Square>();
    dynamic_array<ScriptingMethodPtr> methods(kMemTest);
    ScriptingClassGetMethods(square, methods);
    ScriptingMethodPtr staticPick = methods[2], twoPick = methods[3], floatPick = methods[4];
    ScriptingMethodPtr basePick = ScriptingClassFindMethodFiltered(ClassOf<Shape>(), "Pick", 0, 8);
    ASSERT_TRUE(static_cast<bool>(basePick));

    const struct
    {
        const char* name;
        int count;
        int flags;
        ScriptingMethodPtr expected;
    } cases[] = {
        {"Pick", -1, 0, staticPick},
        {"Pick", 2, 0, twoPick},
        {"Pick", 1, 0, staticPick},
        {"Pick", 1, 1, floatPick},  // the static one is skipped, later ones still count
        {"Pick", -1, 2, staticPick},
        {"Pick", -1, 4, basePick},  // every Pick of Square takes parameters
        {"Pick", 0, 0, basePick},
        {"Pick", 0, 8, ScriptingMethodPtr()},
        {"OnlyOnBase", -1, 8, ScriptingMethodPtr()},
        {"OnlyOnBase", -1, 0, ScriptingClassFindMethodFiltered(ClassOf<Shape>(), "OnlyOnBase", 0, 8)},
        {"pick", -1, 0, ScriptingMethodPtr()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptingClassFindMethodFiltered(square, c.name, c.count, c.flags).method, c.expected.method)
            << c.name << " " << c.count << " " << c.flags;
    EXPECT_EQ(ScriptingClassFindMethod(square, "Pick", 2).method, twoPick.method);

    EXPECT_FALSE(ScriptingMethodIsInstance(staticPick));
    EXPECT_TRUE(ScriptingMethodIsInstance(twoPick));
    EXPECT_EQ(ScriptingMethodGetParamCount(twoPick), 2);
    EXPECT_EQ(ScriptingMethodGetDeclaringClass(basePick), ClassOf<Shape>());
    EXPECT_EQ(ScriptingClassFromType(ScriptingMethodGetParamType(floatPick, 0)), ClassOf<float>());
    EXPECT_EQ(ScriptingClassFromType(ScriptingMethodGetReturnType(twoPick)), ClassOf<int32_t>());
}

TEST(ScriptingClasses, TypeDescriptors)
{
    ScriptingClassPtr square = ClassOf<Square>();
    ScriptingClassPtr vectorArray = ScriptingClassGetArrayClass(ClassOf<Vector>(), 1);
    const struct
    {
        ScriptingTypePtr type;
        uint8_t kind;
        const char* name;
        ScriptingClassPtr klass;
        ScriptingClassPtr elementClass;
    } cases[] = {
        {ScriptingClassGetType(square), 18, "ScriptingTests.Square", square, square},
        {ScriptingClassGetType(ClassOf<Vector>()), 17, "ScriptingTests.Vector", ClassOf<Vector>(), ClassOf<Vector>()},
        {ScriptingClassGetType(ClassOf<int32_t>()), 8, "System.Int32", ClassOf<int32_t>(), ClassOf<int32_t>()},
        {ScriptingClassGetType(ClassOf<System::String>()), 14, "System.String", ClassOf<System::String>(), ClassOf<System::String>()},
        {ScriptingClassGetType(ClassOf<System::Object>()), 28, "System.Object", ClassOf<System::Object>(), ClassOf<System::Object>()},
        {ScriptingClassGetType(vectorArray), 29, "ScriptingTests.Vector[]", vectorArray, ClassOf<Vector>()},
        {ScriptingFieldGetType(ScriptingClassGetField(square, "numbers")), 21,
         "System.Collections.Generic.List`1<System.Int32>", ClassOf<System::Collections::Generic::List<int32_t>>(),
         ClassOf<System::Collections::Generic::List<int32_t>>()},
        {ScriptingClassGetType(ClassOf<Square::Corner>()), 18, "ScriptingTests.Square/Corner", ClassOf<Square::Corner>(),
         ClassOf<Square::Corner>()},
        {ScriptingMethodGetParamType(ScriptingClassFindMethod(square, "Swap", 2), 0), 8, "System.Int32&",
         ClassOf<int32_t>(), ClassOf<int32_t>()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScriptingTypeGetKind(c.type), c.kind);
        EXPECT_EQ(TypeName(c.type), c.name);
        EXPECT_EQ(ScriptingClassFromType(c.type), c.klass);
        EXPECT_EQ(ScriptingTypeGetElementClass(c.type), c.elementClass);
    }

    EXPECT_EQ(ScriptingClassGetElementSize(vectorArray), 8);
    EXPECT_EQ(ScriptingClassGetArrayClass(ClassOf<Vector>(), 1), vectorArray);
    EXPECT_EQ(ScriptingClassFromType(ScriptingClassGetElementType(vectorArray)), ClassOf<Vector>());
    EXPECT_EQ(ScriptingClassFromType(ScriptingClassGetElementType(ClassOf<Mood>())), ClassOf<int16_t>());
    EXPECT_EQ(ScriptingClassGetElementType(square), nullptr);
}

TEST(ScriptingClasses, AttributesAndReflectionTypeObjects)
{
    ScriptingClassPtr square = ClassOf<Square>();
    EXPECT_TRUE(ScriptingClassHasAttribute(square, ClassOf<MarkAttribute>())) << "a subclass counts";
    EXPECT_TRUE(ScriptingClassHasAttribute(square, ClassOf<SpecialMarkAttribute>()));
    EXPECT_FALSE(ScriptingClassHasAttribute(ClassOf<Shape>(), ClassOf<MarkAttribute>()));
    EXPECT_TRUE(ScriptingFieldHasAttribute(ScriptingClassGetField(square, "side"), ClassOf<MarkAttribute>()));
    EXPECT_FALSE(ScriptingFieldHasAttribute(ScriptingClassGetField(square, "mood"), ClassOf<MarkAttribute>()));
    EXPECT_FALSE(ScriptingFieldHasAttribute(ScriptingClassGetField(square, "side"), ClassOf<SpecialMarkAttribute>()));
    EXPECT_TRUE(ScriptingMethodHasAttribute(ScriptingClassFindMethod(square, "Pick", 2), ClassOf<MarkAttribute>()));
    EXPECT_FALSE(ScriptingMethodHasAttribute(ScriptingClassFindMethod(square, "Swap", 2), ClassOf<MarkAttribute>()));

    ScriptingObjectPtr type = ScriptingClassGetSystemTypeObject(square);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(ScriptingClassGetSystemTypeObject(square), type);
    EXPECT_EQ(ScriptingClassFromSystemTypeObject(type), square);
    EXPECT_EQ(ScriptingClassGetSystemTypeObject(nullptr), nullptr);
    EXPECT_EQ(ScriptingClassFromSystemTypeObject(nullptr), nullptr);
}

TEST(ScriptingClasses, TheClassLibraryHoldsEveryCommonClass)
{
    const struct
    {
        const char* namespaze;
        const char* name;
    } classes[] = {
        {"System", "Enum"}, {"System.Collections", "IEnumerator"}, {"System", "Object"}, {"System", "Type"},
        {"System", "ValueType"}, {"System", "Attribute"}, {"System.Runtime.CompilerServices", "FixedBufferAttribute"},
        {"System", "IntPtr"}, {"System", "UInt16"}, {"System", "UInt32"}, {"System", "UInt64"}, {"System", "Int16"},
        {"System", "Int32"}, {"System", "Int64"}, {"System", "Boolean"}, {"System", "MulticastDelegate"},
        {"System", "AttributeUsageAttribute"}, {"System.Collections", "Hashtable"}, {"System.Collections", "ArrayList"},
        {"System", "DateTime"}, {"System.Collections", "IDictionary"}, {"System.Collections", "IList"},
        {"System", "SByte"}, {"System", "Byte"}, {"System", "Char"}, {"System", "String"}, {"System", "Single"},
        {"System", "Double"}, {"System", "IDisposable"}, {"System", "NullReferenceException"},
        {"System", "ArgumentException"}, {"System", "ArgumentNullException"}, {"System", "InvalidOperationException"},
        {"System", "IndexOutOfRangeException"}, {"System", "InvalidCastException"}, {"System", "OverflowException"},
        {"System", "MissingMethodException"}, {"System.Collections.Generic", "List`1"},
        {"System.Collections.Generic", "Dictionary`2"},
    };
    for (const auto& c : classes)
        EXPECT_NE(ScriptingClassFromName(ScriptingGetCorlibImage(), c.namespaze, c.name), nullptr)
            << c.namespaze << "." << c.name;

    ScriptingClassPtr enumerator = ScriptingClassFromName(ScriptingGetCorlibImage(), "System.Collections", "IEnumerator");
    EXPECT_TRUE(static_cast<bool>(ScriptingClassFindMethod(enumerator, "MoveNext", -1)));
    EXPECT_TRUE(static_cast<bool>(ScriptingClassFindMethod(enumerator, "get_Current", -1)));
    EXPECT_TRUE(static_cast<bool>(
        ScriptingClassFindMethod(ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "IDisposable"), "Dispose", -1)));
    ScriptingClassPtr singleArray = ScriptingClassGetArrayClass(ClassOf<float>(), 1);
    EXPECT_EQ(ScriptingClassGetElementSize(singleArray), 4);
    EXPECT_EQ(TypeName(ScriptingClassGetType(singleArray)), "System.Single[]");
}
