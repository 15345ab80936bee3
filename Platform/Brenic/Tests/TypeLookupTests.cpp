/*
 * Defines a small family of classes and two generics, describes them, and then looks them up
 * through System.Type. Overloads get different C++ names but share a described name, which leaves
 * the choice between them to the binder. Box has a shared body, so instances over further
 * reference classes can be made while the program runs; Plain has none and offers only its
 * compiled instances. Templates, Describe specialisations and definitions depend on one another,
 * so their order matters. The last test covers parsing of Guid text.
 */
#include "Platform/Brenic/ClassLibrary/Guid.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Metadata.h"
#include "Platform/Brenic/Tests/BrenicTestSupport.h"

#include <gtest/gtest.h>

#include <string>

// Types by name, method search by parameter types and generic instances made at run time over a
// shared body.

using brenic::ClassOf;
using brenic::Ref;
using brenic::TypeObjectOf;
using BrenicTesting::RaisedClass;
using BrenicTesting::Text;
using BrenicTesting::Utf8;

namespace LookupCases
{
class Animal : public System::Object
{
    PLIMO_CLASS(Animal, System::Object)
};
class Dog : public Animal
{
    PLIMO_CLASS(Dog, Animal)
public:
    // Nested, so its full name is written with a plus sign, as Dog+Tag.
    class Tag : public System::Object
    {
        PLIMO_CLASS(Tag, System::Object)
    };
};
class Cat : public Animal
{
    PLIMO_CLASS(Cat, Animal)
};

// Overloads the default binder chooses among.
class Feeder : public System::Object
{
    PLIMO_CLASS(Feeder, System::Object)
public:
    // The two methods described as Feed take an animal and a dog, so a cat fits one of them and a
    // dog fits both.
    void FeedAnimal(Ref<Animal>) {}
    void FeedDog(Ref<Dog>) {}
    void FeedObject(Ref<System::Object>) {}
    void FeedNumber(int32_t) {}
    static void FeedStatic(int32_t) {}
};

class Shelter : public System::Object
{
    PLIMO_CLASS(Shelter, System::Object)
public:
    void TakeAnimal(Ref<Animal>) {}
    void TakeObject(Ref<System::Object>) {}
    // The two Pair overloads mirror each other: each is the narrower one in a different parameter,
    // so neither wins for two dogs.
    void PairFirst(Ref<Animal>, Ref<System::Object>) {}
    void PairSecond(Ref<System::Object>, Ref<Animal>) {}
};

// Declared ahead because the Describe specialisation below calls it, while the definition itself
// can be written only after Box is complete.
brenic::ClassRecord* BoxDefinition();

// One body for every reference argument: its System.Object parameters stand for T.
template <typename T>
class Box : public System::Object
{
    PLIMO_CLASS(Box, System::Object)
public:
    static constexpr bool kPlimoGenericInstance = true;
    void CtorWith(Ref<T> value)
    {
        m_Value = value;
        // Asks the object's own class record rather than using T. For an instance made at run time
        // over Dog this body is the one compiled for System::Object, and T would give the wrong
        // class.
        m_Argument = GetClass()->genericArguments[0];
    }
    Ref<T> Get() { return m_Value; }

    Ref<T> m_Value;
    void* m_Argument;
};
// Each T gets its own record, but all carry the definition's name. The argument that tells them
// apart is added by SetGenericInstance in the description.
template <typename T>
brenic::ClassRecord Box<T>::s_PlimoClass = {"Box`1",
                                            "LookupCases",
                                            &kBrenicTestImage,
                                            &System::Object::s_PlimoClass,
                                            brenic::kTypeAttributePublic,
                                            brenic::kTypeGenericInst,
                                            brenic::kClassGenericInstance,
                                            static_cast<int32_t>(sizeof(Box<T>)),
                                            8,
                                            &brenic::ClassAccess::Construct<Box<T>>,
                                            &brenic::DescribeClass<Box<T>>};

// A generic without a shared body.
template <typename T>
class Plain : public System::Object
{
    PLIMO_CLASS(Plain, System::Object)
public:
    static constexpr bool kPlimoGenericInstance = true;
};
brenic::ClassRecord* PlainDefinition();
template <typename T>
brenic::ClassRecord Plain<T>::s_PlimoClass = {"Plain`1",
                                              "LookupCases",
                                              &kBrenicTestImage,
                                              &System::Object::s_PlimoClass,
                                              brenic::kTypeAttributePublic,
                                              brenic::kTypeGenericInst,
                                              brenic::kClassGenericInstance,
                                              static_cast<int32_t>(sizeof(Plain<T>)),
                                              8,
                                              &brenic::ClassAccess::Construct<Plain<T>>,
                                              &brenic::DescribeClass<Plain<T>>};
} // namespace LookupCases

// Covers each compiled Box<T>, tying it to the common definition with the class of T as its one
// argument. MakeGenericType can then find such an instance instead of making another.
template <typename T>
struct brenic::Describe<LookupCases::Box<T>>
{
    static void Run(Describer<LookupCases::Box<T>>& d)
    {
        d.SetGenericInstance(LookupCases::BoxDefinition(), {ClassOf<T>()});
        d.Field("m_Value", &LookupCases::Box<T>::m_Value);
        d.Field("m_Argument", &LookupCases::Box<T>::m_Argument);
        d.Method(".ctor", &LookupCases::Box<T>::CtorWith);
        d.Method("Get", &LookupCases::Box<T>::Get);
    }
};
template <typename T>
struct brenic::Describe<LookupCases::Plain<T>>
{
    static void Run(Describer<LookupCases::Plain<T>>& d)
    {
        d.SetGenericInstance(LookupCases::PlainDefinition(), {ClassOf<T>()});
    }
};

namespace LookupCases
{
namespace
{
// Naming Box<System::Object> supplies the body that run-time instances share. Plain's definition
// below names no body, which is why making a new instance of it raises NotSupportedException.
PLIMO_SHARED_GENERIC_DEFINITION(kBoxDefinition, kBrenicTestImage, "LookupCases", "Box`1", Box<System::Object>)
PLIMO_GENERIC_DEFINITION(kPlainDefinition, kBrenicTestImage, "LookupCases", "Plain`1")
} // namespace
// Gives the code above access to a definition that lies further down in an unnamed namespace.
brenic::ClassRecord* BoxDefinition()
{
    return &kBoxDefinition;
}
brenic::ClassRecord* PlainDefinition()
{
    return &kPlainDefinition;
}
} // namespace LookupCases

using namespace LookupCases;

PLIMO_DESCRIBE(Animal, kBrenicTestImage, "LookupCases", "Animal")
{
}
PLIMO_DESCRIBE(Dog, kBrenicTestImage, "LookupCases", "Dog")
{
}
PLIMO_DESCRIBE(Dog::Tag, kBrenicTestImage, "LookupCases", "Tag")
{
    // This link to Dog is what the Dog+Tag form of the name rests on; the description itself gives
    // just "Tag".
    d.SetDeclaringClass(ClassOf<Dog>());
}
PLIMO_DESCRIBE(Cat, kBrenicTestImage, "LookupCases", "Cat")
{
}
PLIMO_DESCRIBE(Feeder, kBrenicTestImage, "LookupCases", "Feeder")
{
    d.Method("Feed", &Feeder::FeedAnimal);
    d.Method("Feed", &Feeder::FeedDog);
    d.Method("FeedAny", &Feeder::FeedObject);
    // Private, so a search without the NonPublic flag passes it over and settles on the object
    // overload.
    d.Method("FeedAny", &Feeder::FeedNumber, brenic::kMethodPrivate);
    d.Method("FeedStatic", &Feeder::FeedStatic);
}
PLIMO_DESCRIBE(Shelter, kBrenicTestImage, "LookupCases", "Shelter")
{
    // The wider overload comes first, so a binder that took the first fitting method would give
    // the wrong answer in the Take check.
    d.Method("Take", &Shelter::TakeObject);
    d.Method("Take", &Shelter::TakeAnimal);
    d.Method("Pair", &Shelter::PairFirst);
    d.Method("Pair", &Shelter::PairSecond);
}

namespace
{
// Turns class records into the Type array that the lookups expect. An empty list gives an array of
// length zero, which means no parameters and differs from passing null.
Ref<brenic::Array<Ref<System::Type>>> Types(std::initializer_list<brenic::ClassRecord*> records)
{
    Ref<brenic::Array<Ref<System::Type>>> types =
        brenic::NewArrayOf<Ref<System::Type>>(static_cast<int32_t>(records.size()));
    int32_t i = 0;
    for (brenic::ClassRecord* record : records)
        types->Data()[i++] = TypeObjectOf(record);
    return types;
}

// Contains no static flag, which is why FeedStatic is not found with it.
constexpr int32_t kInstanceAny = System::Reflection::kBindingInstance | System::Reflection::kBindingPublic |
                                 System::Reflection::kBindingNonPublic;
} // namespace

TEST(BrenicTypeLookup, TypesByAssemblyQualifiedNameComeOnlyFromCompiledInImages)
{
    struct Case
    {
        const char* name;
        brenic::ClassRecord* expected;
    };
    // Blanks around either part are ignored, and so are the version, culture and key after the
    // assembly name. A wrong nested name fails as a whole instead of falling back to the outer
    // class, and a comma with nothing after it does not count as a missing assembly part.
    const Case cases[] = {
        {"LookupCases.Dog, BrenicTests", ClassOf<Dog>()},
        {"LookupCases.Dog, BrenicTests, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null",
         ClassOf<Dog>()},
        {" LookupCases.Dog ,  BrenicTests ", ClassOf<Dog>()},
        {"LookupCases.Dog+Tag, BrenicTests", ClassOf<Dog::Tag>()},
        {"System.String", ClassOf<System::String>()},
        {"System.String, mscorlib", ClassOf<System::String>()},
        // Without an assembly part only the class library is searched.
        {"LookupCases.Dog", nullptr},
        {"LookupCases.Dog, Missing", nullptr},
        {"LookupCases.Dog, ", nullptr},
        {"LookupCases.Wolf, BrenicTests", nullptr},
        {"LookupCases.Dog+Nose, BrenicTests", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        Ref<System::Type> found = System::Type::GetType(Text(c.name));
        // A failed lookup returns null rather than raising, so the record is read only when a type
        // was found.
        EXPECT_EQ(found ? found->GetRecord() : nullptr, c.expected) << c.name;
    }
    EXPECT_EQ(RaisedClass([] { System::Type::GetType(nullptr); }), ClassOf<System::ArgumentNullException>());

    // The qualified name reads back to the same class.
    Ref<System::String> qualified = TypeObjectOf<Dog::Tag>()->get_AssemblyQualifiedName();
    // The name carries the assembly but no version, and it is enough to find the nested class
    // again.
    EXPECT_EQ(Utf8(qualified), "LookupCases.Dog+Tag, BrenicTests");
    EXPECT_EQ(System::Type::GetType(qualified)->GetRecord(), ClassOf<Dog::Tag>());
    EXPECT_EQ(brenic::GetTypeOf(Ref<System::Object>(brenic::New<Cat>()))->GetRecord(), ClassOf<Cat>());
    EXPECT_EQ(RaisedClass([] { brenic::GetTypeOf(nullptr); }), ClassOf<System::NullReferenceException>());
}

TEST(BrenicTypeLookup, PrimitiveTypesAreTheBuiltInNumbersAndBooleans)
{
    for (brenic::ClassRecord* primitive :
         {ClassOf<bool>(), ClassOf<int32_t>(), ClassOf<float>(), ClassOf<double>(), ClassOf<uint8_t>(),
          ClassOf<int64_t>(), ClassOf<uint16_t>()})
        EXPECT_TRUE(TypeObjectOf(primitive)->get_IsPrimitive()) << primitive->name;
    // DateTime is the telling entry: a value type, but not a primitive one.
    for (brenic::ClassRecord* other :
         {ClassOf<System::String>(), ClassOf<System::Object>(), ClassOf<Dog>(), ClassOf<System::DateTime>()})
        EXPECT_FALSE(TypeObjectOf(other)->get_IsPrimitive()) << other->name;
}

TEST(BrenicTypeLookup, MethodsBindByParameterTypesExactlyFirstThenByAssignment)
{
    Ref<System::Type> feeder = TypeObjectOf<Feeder>();
    auto parameterOf = [&](const char* name, std::initializer_list<brenic::ClassRecord*> types) -> std::string
    {
        Ref<System::Reflection::MethodInfo> method =
            feeder->GetMethod(Text(name), kInstanceAny, nullptr, Types(types), nullptr);
        if (!method)
            return "<none>";
        const brenic::MethodRecord* record = method->GetRecord();
        return record->parameterCount == 1 ? record->parameterTypes[0]->klass->name : "<other>";
    };
    EXPECT_EQ(parameterOf("Feed", {ClassOf<Dog>()}), "Dog");
    EXPECT_EQ(parameterOf("Feed", {ClassOf<Animal>()}), "Animal");
    EXPECT_EQ(parameterOf("Feed", {ClassOf<Cat>()}), "Animal");
    EXPECT_EQ(parameterOf("Feed", {ClassOf<System::Object>()}), "<none>");
    EXPECT_EQ(parameterOf("Feed", {}), "<none>");
    // A wider parameter takes a float by assignment; a private overload is found with NonPublic.
    EXPECT_EQ(parameterOf("FeedAny", {ClassOf<float>()}), "Object");
    EXPECT_EQ(parameterOf("FeedAny", {ClassOf<int32_t>()}), "Int32");
    EXPECT_EQ(parameterOf("FeedStatic", {ClassOf<int32_t>()}), "<none>");
    // The same search as above without NonPublic: the exact Int32 overload is private and drops
    // out, leaving the one that takes an object.
    EXPECT_EQ(feeder
                  ->GetMethod(Text("FeedAny"),
                              System::Reflection::kBindingInstance | System::Reflection::kBindingPublic,
                              nullptr, Types({ClassOf<int32_t>()}), nullptr)
                  ->GetRecord()
                  ->parameterTypes[0]
                  ->klass,
              ClassOf<System::Object>());

    // Of the overloads taking the arguments by assignment the most specific wins; none is ambiguous.
    Ref<System::Type> shelter = TypeObjectOf<Shelter>();
    // A dog can be assigned to both parameters. Animal derives from Object and is therefore the
    // more specific choice.
    EXPECT_EQ(shelter->GetMethod(Text("Take"), kInstanceAny, nullptr, Types({ClassOf<Dog>()}), nullptr)
                  ->GetRecord()
                  ->parameterTypes[0]
                  ->klass,
              ClassOf<Animal>());
    // For two dogs PairFirst is better in the first parameter and PairSecond in the second, so
    // there is no single best method.
    EXPECT_EQ(RaisedClass(
                  [&]
                  {
                      shelter->GetMethod(Text("Pair"), kInstanceAny, nullptr,
                                         Types({ClassOf<Dog>(), ClassOf<Dog>()}), nullptr);
                  }),
              ClassOf<System::Reflection::AmbiguousMatchException>());
    EXPECT_EQ(RaisedClass([&] { feeder->GetMethod(Text("Feed"), kInstanceAny, nullptr, nullptr, nullptr); }),
              ClassOf<System::ArgumentNullException>());
}

TEST(BrenicTypeLookup, GenericInstancesOverReferenceClassesShareOneBody)
{
    Ref<System::Type> definition = TypeObjectOf(BoxDefinition());
    Ref<System::Type> dogBox = definition->MakeGenericType(Types({ClassOf<Dog>()}));
    brenic::ClassRecord* record = dogBox->GetRecord();
    EXPECT_EQ(record->genericDefinition, BoxDefinition());
    ASSERT_EQ(record->genericArgumentCount, 1);
    EXPECT_EQ(record->genericArguments[0], ClassOf<Dog>());
    // Sharing a body does not mean sharing a class: the Dog instance has its own record.
    EXPECT_NE(record, ClassOf<LookupCases::Box<System::Object>>());
    // Made once; a compiled instance is found as it is.
    EXPECT_EQ(definition->MakeGenericType(Types({ClassOf<Dog>()}))->GetRecord(), record);
    EXPECT_EQ(definition->MakeGenericType(Types({ClassOf<System::Object>()}))->GetRecord(),
              ClassOf<LookupCases::Box<System::Object>>());
    EXPECT_EQ(definition->MakeGenericType(Types({ClassOf<Cat>()}))->GetRecord()->genericArguments[0],
              ClassOf<Cat>());

    // The constructor takes exactly the argument class; the body sees its own instance.
    EXPECT_FALSE(dogBox->GetConstructor(Types({ClassOf<Cat>()})));
    // Even the wider Object is refused, although the shared body is compiled with that parameter.
    // The lookup sees the instance's own signature, where T is Dog.
    EXPECT_FALSE(dogBox->GetConstructor(Types({ClassOf<System::Object>()})));
    Ref<System::Reflection::ConstructorInfo> ctor = dogBox->GetConstructor(Types({ClassOf<Dog>()}));
    ASSERT_TRUE(ctor);
    Ref<Dog> dog = brenic::New<Dog>();
    Ref<brenic::Array<Ref<System::Object>>> arguments = brenic::NewArrayOf<Ref<System::Object>>(1);
    arguments->Data()[0] = dog;
    Ref<System::Object> made = ctor->Invoke(arguments);
    // Asserted before the cast below, which relies on the object really being the instance just
    // made.
    ASSERT_EQ(made->GetClass(), record);
    // The cast goes to Box<System::Object> because that is the C++ type whose body built the
    // object; Box<Dog> would be an unrelated C++ class.
    LookupCases::Box<System::Object>* box = static_cast<LookupCases::Box<System::Object>*>(made.Get());
    EXPECT_EQ(box->m_Value.GetObject(), dog.GetObject());
    // Dog rather than Object shows that the shared constructor read the argument from the object's
    // own class.
    EXPECT_EQ(box->m_Argument, ClassOf<Dog>());
    // The compiled Get returns an object reference, but the instance reports T replaced by its
    // argument.
    EXPECT_EQ(dogBox->GetMethod(Text("Get"), kInstanceAny, nullptr, Types({}), nullptr)
                  ->get_ReturnType()
                  ->GetRecord(),
              ClassOf<Dog>());
    // A cat does not pass for a dog.
    arguments->Data()[0] = brenic::New<Cat>();
    // Invoke checks the argument against Dog, not against the Object parameter of the shared body,
    // which would accept a cat.
    EXPECT_EQ(RaisedClass([&] { ctor->Invoke(arguments); }), ClassOf<System::ArgumentException>());

    // Value types and definitions without a shared body have no run-time instances.
    EXPECT_EQ(RaisedClass([&] { definition->MakeGenericType(Types({ClassOf<int32_t>()})); }),
              ClassOf<System::NotSupportedException>());
    EXPECT_EQ(RaisedClass([&] { TypeObjectOf(PlainDefinition())->MakeGenericType(Types({ClassOf<Dog>()})); }),
              ClassOf<System::NotSupportedException>());
    // A compiled instance is found once the program made it.
    brenic::ClassRecord* plainCat = ClassOf<Plain<Cat>>();
    // Relies on the ClassOf call just above, which brings the compiled instance into being. Plain
    // over Dog has no such instance and is refused.
    EXPECT_EQ(TypeObjectOf(PlainDefinition())->MakeGenericType(Types({ClassOf<Cat>()}))->GetRecord(),
              plainCat);
    // Dog is not a generic definition, so there is nothing to put the argument into; this raises a
    // different exception from an unsupported argument.
    EXPECT_EQ(RaisedClass([] { TypeObjectOf<Dog>()->MakeGenericType(Types({ClassOf<Dog>()})); }),
              ClassOf<System::InvalidOperationException>());
}

TEST(BrenicGuid, ParsesTheThirtyTwoDigitFormsAndRefusesOthers)
{
    const System::Guid reference = System::Guid::Parse(Text("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(Utf8(reference.ToString()), "0f8fad5b-d9cb-469f-a165-70867728950e");
    // Upper case, no hyphens, braces, parentheses and surrounding blanks all read as the same
    // value.
    for (const char* same :
         {"0F8FAD5B-D9CB-469F-A165-70867728950E", "0f8fad5bd9cb469fa16570867728950e",
          "{0f8fad5b-d9cb-469f-a165-70867728950e}", "(0f8fad5b-d9cb-469f-a165-70867728950e)",
          " 0f8fad5b-d9cb-469f-a165-70867728950e "})
        EXPECT_TRUE(System::Guid::Parse(Text(same)).Equals(reference)) << same;
    // Differs from the reference in the last digit alone, so Equals has to look at the final byte
    // too.
    EXPECT_FALSE(System::Guid::Parse(Text("0f8fad5b-d9cb-469f-a165-70867728950f")).Equals(reference));
    // In order: empty text, one digit short, a plus in place of a hyphen, a letter that is no hex
    // digit, a brace closed by a parenthesis, and 34 digits instead of 32.
    for (const char* bad : {"", "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5b-d9cb-469f-a165+70867728950e",
                            "zf8fad5b-d9cb-469f-a165-70867728950e", "{0f8fad5b-d9cb-469f-a165-70867728950e)",
                            "0f8fad5bd9cb469fa16570867728950e00"})
        EXPECT_EQ(RaisedClass([&] { System::Guid::Parse(Text(bad)); }), ClassOf<System::FormatException>())
            << bad;
    EXPECT_EQ(RaisedClass([] { System::Guid::Parse(nullptr); }), ClassOf<System::ArgumentNullException>());
}
