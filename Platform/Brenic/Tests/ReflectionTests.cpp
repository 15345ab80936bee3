/*
 * Exercises reflection over described classes: custom attributes, lookup and invocation by name,
 * delegates and stack traces. Type objects lead to MethodInfo objects, which are invoked directly
 * or bound into delegates; arguments and results travel as boxed objects in arrays. The tests
 * separate failures by stage: a lookup that matches nothing, a target or argument that does not
 * fit, and an exception raised inside the invoked method. The last test depends on method records
 * to turn the running call stack into named frames.
 */
#include "Platform/Brenic/ClassLibrary/Diagnostics.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Invoke.h"
#include "Platform/Brenic/Tests/BrenicTestSupport.h"
#include "Platform/Brenic/Tests/ClassLibraryTestClasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace BrenicTests;
using brenic::ClassOf;
using brenic::Ref;
using BrenicTesting::Args;
using BrenicTesting::Box;
using BrenicTesting::MessageOf;
using BrenicTesting::RaisedClass;
using BrenicTesting::RaisedException;
using BrenicTesting::Text;
using BrenicTesting::Unbox;
using BrenicTesting::Utf8;
namespace Reflection = System::Reflection;

namespace
{
// Reduces the attributes of a type to their levels, keeping the order in which they were returned.
std::vector<int32_t> TagLevels(Ref<System::Type> type, bool inherit)
{
    Ref<System::Array> tags = type->GetCustomAttributes(brenic::TypeObjectOf<TagAttribute>(), inherit);
    // The array is typed by the requested attribute class, which is what makes the static_cast
    // below hold.
    EXPECT_EQ(tags->GetClass()->elementClass, ClassOf<TagAttribute>());
    std::vector<int32_t> levels;
    for (int32_t i = 0; i < tags->GetLength(); ++i)
        levels.push_back(static_cast<TagAttribute*>(brenic::ItemsOf(tags.GetObject())[i].GetObject())->level);
    return levels;
}

// Has no static bit, so static methods stay out of reach, while the non-public bit lets private
// messages such as Update be invoked.
constexpr int32_t kInvokeInstance = Reflection::kBindingInvokeMethod | Reflection::kBindingInstance |
                                    Reflection::kBindingPublic | Reflection::kBindingNonPublic;
} // namespace

TEST(BrenicReflection, CustomAttributesAreMadeWithTheirArgumentsOwnOrInherited)
{
    EXPECT_EQ(TagLevels(brenic::TypeObjectOf<Tagged>(), false), std::vector<int32_t>{1});
    EXPECT_EQ(TagLevels(brenic::TypeObjectOf<TaggedChild>(), false), std::vector<int32_t>{2});
    // A type's own attribute comes before the inherited one, and both are kept although they are
    // of the same class.
    EXPECT_EQ(TagLevels(brenic::TypeObjectOf<TaggedChild>(), true), (std::vector<int32_t>{2, 1}));
    // A class without matching attributes gives an empty array, not null; TagLevels uses the
    // result without a null test.
    EXPECT_TRUE(TagLevels(brenic::TypeObjectOf<Greeter>(), true).empty());

    // Each query makes new instances; the base class of attributes matches them all.
    Ref<System::Type> tagged = brenic::TypeObjectOf<Tagged>();
    Ref<System::Array> first = tagged->GetCustomAttributes(brenic::TypeObjectOf<System::Attribute>(), false);
    Ref<System::Array> second = tagged->GetCustomAttributes(brenic::TypeObjectOf<System::Attribute>(), false);
    // The count is asserted first because the next line reads element 0 of both arrays.
    ASSERT_EQ(first->GetLength(), 2);
    EXPECT_NE(brenic::ItemsOf(first.GetObject())[0], brenic::ItemsOf(second.GetObject())[0]);
    // The attribute is found with inheritance and not without it, so it comes from a base and not
    // from TaggedChild itself.
    EXPECT_TRUE(brenic::TypeObjectOf<TaggedChild>()->IsDefined(brenic::TypeObjectOf<OtherAttribute>(), true));
    EXPECT_FALSE(
        brenic::TypeObjectOf<TaggedChild>()->IsDefined(brenic::TypeObjectOf<OtherAttribute>(), false));
    EXPECT_EQ(RaisedClass([&] { tagged->GetCustomAttributes(nullptr, true); }),
              ClassOf<System::ArgumentNullException>());
}

// A method's attributes in order, with their set-ups; inherited ones are those of the same-named method
// of the bases, after the method's own.
TEST(BrenicReflection, MethodAttributesOwnOrInherited)
{
    // Flattens a method's attributes into one string, so that order, number and levels are
    // compared at once. Each entry ends in a space, which is why the expected texts do too.
    auto describe = [](Ref<System::Type> type, const char* name, bool inherit)
    {
        Ref<Reflection::MethodInfo> method = type->GetMethod(
            Text(name), Reflection::kBindingInstance | Reflection::kBindingPublic | Reflection::kBindingNonPublic);
        std::string text;
        Ref<brenic::Array<Ref<System::Object>>> attributes = method->GetCustomAttributes(inherit);
        for (int32_t i = 0; i < attributes->GetLength(); ++i)
        {
            System::Object* attribute = attributes->Data()[i].GetObject();
            text += attribute->GetClass() == ClassOf<TagAttribute>()
                        ? "tag" + std::to_string(static_cast<TagAttribute*>(attribute)->level) + " "
                        : std::string(attribute->GetClass()->name) + " ";
        }
        return text;
    };
    EXPECT_EQ(describe(brenic::TypeObjectOf<Tagged>(), "Mark", false), "tag3 OtherAttribute ");
    EXPECT_EQ(describe(brenic::TypeObjectOf<TaggedChild>(), "Mark", false), "tag4 ");
    // The overriding method's tag4 does not replace the base's tag3: both appear, the method's own
    // first.
    EXPECT_EQ(describe(brenic::TypeObjectOf<TaggedChild>(), "Mark", true), "tag4 tag3 OtherAttribute ");
    // Found on the base through the derived class.
    EXPECT_EQ(describe(brenic::TypeObjectOf<TaggedChild>(), "Plain", true), "");
}

TEST(BrenicReflection, TypeNamesAndBases)
{
    Ref<System::Type> type = brenic::TypeObjectOf<LoudGreeter>();
    EXPECT_EQ(Utf8(type->get_Name()), "LoudGreeter");
    EXPECT_EQ(Utf8(type->get_Namespace()), "BrenicTests");
    EXPECT_EQ(Utf8(type->get_FullName()), "BrenicTests.LoudGreeter");
    EXPECT_EQ(type->get_BaseType(), brenic::TypeObjectOf<Greeter>());
    EXPECT_TRUE(type->IsSubclassOf(brenic::TypeObjectOf<Greeter>()));
    // This relation is strict, unlike brenic::IsSubclassOf, which accepts a class as its own
    // subclass.
    EXPECT_FALSE(type->IsSubclassOf(type));
    // The receiver is the type being assigned to: a Greeter variable can hold a LoudGreeter.
    EXPECT_TRUE(brenic::TypeObjectOf<Greeter>()->IsAssignableFrom(type));
    // The root class has no base, which shows up as a null reference and not as an exception.
    EXPECT_FALSE(brenic::TypeObjectOf<System::Object>()->get_BaseType());
}

TEST(BrenicReflection, InvokeMemberReachesInstanceMethodsOfTheClassChainByName)
{
    Ref<LoudGreeter> greeter = brenic::New<LoudGreeter>();
    Ref<System::Type> type = brenic::TypeObjectOf<LoudGreeter>();
    // The result comes back as a plain object reference, so it is converted to a string reference
    // before its text is read.
    EXPECT_EQ(Utf8(Ref<System::String>::FromObject(
                  type->InvokeMember(Text("Greet"), kInvokeInstance, nullptr, greeter, Args({Text("you")}))
                      .GetObject())),
              "hello you");
    // Both integers are boxed for the call and the sum is unboxed from the result: 2 + 5 = 7.
    EXPECT_EQ(Unbox<int32_t>(type->InvokeMember(Text("Add"), kInvokeInstance, nullptr, greeter,
                                                Args({Box<int32_t>(2), Box<int32_t>(5)}))),
              7);
    // A private message method of the class, and a virtual one through its override.
    type->InvokeMember(Text("Update"), kInvokeInstance, nullptr, greeter, nullptr);
    // The counter shows that the private method really ran; the null argument array was accepted
    // as no arguments.
    EXPECT_EQ(greeter->calls, 1);
    EXPECT_EQ(Unbox<int32_t>(type->InvokeMember(Text("Kind"), kInvokeInstance, nullptr, greeter, nullptr)),
              2);

    // Arguments take part in finding the method here, so a wrong count or type is reported as a
    // missing method, just like an unknown name.
    const struct
    {
        const char* name;
        // The lists' backing arrays live as long as this table because they are initialised in
        // place. Filling a list by later assignment would leave it pointing at a dead temporary.
        std::initializer_list<Ref<System::Object>> arguments;
    } missing[] = {
        {"Nothing", {}},
        {"Twice", {Box<int32_t>(1)}}, // static: not an instance method
        {"Greet", {Box<int32_t>(1)}}, // no such signature
        {"Add", {Box<int32_t>(1)}},   // parameter count
        {".ctor", {}},                // constructors are no members to invoke
    };
    for (const auto& c : missing)
    {
        SCOPED_TRACE(c.name);
        System::Object* raised = RaisedException(
            [&] { type->InvokeMember(Text(c.name), kInvokeInstance, nullptr, greeter, Args(c.arguments)); });
        ASSERT_NE(raised, nullptr);
        EXPECT_EQ(raised->GetClass(), ClassOf<System::MissingMethodException>());
        // The message names the type that was searched, LoudGreeter, even for methods that can
        // also be found on Greeter.
        EXPECT_EQ(MessageOf(raised),
                  std::string("Method 'BrenicTests.LoudGreeter.") + c.name + "' not found.");
    }
}

TEST(BrenicReflection, InvocationWrapsWhatTheMethodRaisesUnlessAskedNotTo)
{
    Ref<Greeter> greeter = brenic::New<Greeter>();
    Ref<System::Type> type = brenic::TypeObjectOf<Greeter>();
    // The caller sees a TargetInvocationException, and what the method raised has to be read from
    // its inner exception.
    System::Object* wrapped = RaisedException(
        [&] { type->InvokeMember(Text("Fail"), kInvokeInstance, nullptr, greeter, nullptr); });
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->GetClass(), ClassOf<Reflection::TargetInvocationException>());
    Ref<System::Exception> inner = static_cast<System::Exception*>(wrapped)->_innerException;
    // Checked first because the message is read from this object next.
    ASSERT_TRUE(inner);
    EXPECT_EQ(MessageOf(inner.GetObject()), "greeter failed");

    // Flags of 0 do not mean that nothing matches: the method is still found, as it is for Add,
    // Greet and Count further down.
    Ref<Reflection::MethodInfo> fail = type->GetMethod(Text("Fail"), 0);
    // With this flag the original exception class arrives directly, with no wrapper around it.
    EXPECT_EQ(
        RaisedClass(
            [&]
            { fail->Invoke(greeter, Reflection::kBindingDoNotWrapExceptions, nullptr, nullptr, nullptr); }),
        ClassOf<System::InvalidOperationException>());
}

TEST(BrenicReflection, MethodInfoInvokeChecksTargetsAndArguments)
{
    Ref<Greeter> greeter = brenic::New<Greeter>();
    Ref<System::Type> type = brenic::TypeObjectOf<Greeter>();
    Ref<Reflection::MethodInfo> twice =
        type->GetMethod(Text("Twice"), Reflection::kBindingStatic | Reflection::kBindingPublic);
    ASSERT_TRUE(twice);
    EXPECT_TRUE(twice->get_IsStatic());
    // A static method takes a null target; 21 doubled gives 42.
    EXPECT_EQ(Unbox<int32_t>(twice->Invoke(nullptr, Args({Box<int32_t>(21)}))), 42);
    // An instance-only lookup does not see the static method; a private one needs NonPublic.
    EXPECT_FALSE(type->GetMethod(Text("Twice"), Reflection::kBindingInstance | Reflection::kBindingPublic));
    EXPECT_FALSE(type->GetMethod(Text("Update"), Reflection::kBindingInstance | Reflection::kBindingPublic));
    // The lower-case name matches because of the ignore-case bit, and the private method because
    // of the non-public one.
    EXPECT_TRUE(type->GetMethod(Text("update"), Reflection::kBindingInstance | Reflection::kBindingNonPublic |
                                                    Reflection::kBindingIgnoreCase));

    Ref<Reflection::MethodInfo> add = type->GetMethod(Text("Add"), 0);
    Ref<brenic::Array<Ref<Reflection::ParameterInfo>>> parameters = add->GetParameters();
    // Asserted before the second parameter is read by index.
    ASSERT_EQ(parameters->GetLength(), 2);
    EXPECT_EQ(parameters->Data()[1]->get_ParameterType(), brenic::TypeObjectOf<int32_t>());
    EXPECT_EQ(add->get_ReturnType(), brenic::TypeObjectOf<int32_t>());
    EXPECT_EQ(add->get_DeclaringType(), type);

    // Once a MethodInfo is in hand the lookup is over, so each mismatch has its own exception:
    // wrong count, wrong argument type, or unusable target. Through InvokeMember the first two
    // would be a missing method.
    EXPECT_EQ(RaisedClass([&] { add->Invoke(greeter, Args({Box<int32_t>(1)})); }),
              ClassOf<Reflection::TargetParameterCountException>());
    EXPECT_EQ(RaisedClass(
                  [&] {
                      add->Invoke(greeter, Args({Box<int32_t>(1), Text("two")}));
                  }),
              ClassOf<System::ArgumentException>());
    EXPECT_EQ(RaisedClass(
                  [&] {
                      add->Invoke(nullptr, Args({Box<int32_t>(1), Box<int32_t>(2)}));
                  }),
              ClassOf<Reflection::TargetException>());
    // The target is a live object, but not a Greeter; it is refused with the same class as a null
    // target.
    EXPECT_EQ(RaisedClass(
                  [&] {
                      add->Invoke(brenic::New<Tagged>(), Args({Box<int32_t>(1), Box<int32_t>(2)}));
                  }),
              ClassOf<Reflection::TargetException>());
    // A missing value argument is the type's zero.
    EXPECT_EQ(Unbox<int32_t>(add->Invoke(greeter, Args({Box<int32_t>(4), nullptr}))), 4);
}

TEST(BrenicReflection, DelegatesBindInvokeCombineAndRemove)
{
    Ref<Greeter> greeter = brenic::New<Greeter>();
    Ref<System::Type> type = brenic::TypeObjectOf<Greeter>();
    Ref<System::Type> textCallback = brenic::TypeObjectOf<TextCallback>();
    // Binds the target into the delegate, so the later Invoke passes just the text.
    Ref<System::Delegate> greet =
        System::Delegate::CreateDelegate(textCallback, greeter, type->GetMethod(Text("Greet"), 0));
    EXPECT_EQ(Utf8(static_cast<TextCallback*>(greet.Get())->Invoke(Text("there"))), "hello there");
    EXPECT_EQ(greet->get_Target(), greeter);
    EXPECT_EQ(Utf8(greet->get_Method()->get_Name()), "Greet");

    // Each row breaks one condition of binding, and the method is looked up on Greeter in all of
    // them. The first passes Greeter itself where a delegate class is needed; in the signature
    // row, Count does not fit a text callback.
    const struct
    {
        const char* what;
        Ref<System::Type> delegateType;
        Ref<System::Object> target;
        const char* method;
        brenic::ClassRecord* raised;
    } failures[] = {
        {"no delegate class", type, greeter, "Greet", ClassOf<System::ArgumentException>()},
        {"instance method without target", textCallback, nullptr, "Greet",
         ClassOf<System::ArgumentException>()},
        {"target of another class", textCallback, brenic::New<Tagged>(), "Greet",
         ClassOf<System::ArgumentException>()},
        {"signature", textCallback, greeter, "Count", ClassOf<System::ArgumentException>()},
        {"static method with a target", brenic::TypeObjectOf<CountCallback>(), greeter, "Twice",
         ClassOf<System::ArgumentException>()},
    };
    for (const auto& c : failures)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RaisedClass(
                      [&] {
                          System::Delegate::CreateDelegate(c.delegateType, c.target,
                                                           type->GetMethod(Text(c.method), 0));
                      }),
                  c.raised);
    }

    Ref<System::Type> countCallback = brenic::TypeObjectOf<CountCallback>();
    Ref<System::Delegate> count =
        System::Delegate::CreateDelegate(countCallback, greeter, type->GetMethod(Text("Count"), 0));
    // The same delegate is added three times and each copy is kept, so one Invoke calls Count
    // three times.
    Ref<System::Delegate> three = System::Delegate::Combine(System::Delegate::Combine(count, count), count);
    EXPECT_EQ(static_cast<CountCallback*>(three.Get())->Invoke(), 3); // the last call's result
    EXPECT_EQ(greeter->calls, 3);
    // Remove takes out one copy, not all equal ones. The two left raise the counter from 3 to 4
    // and 5, and the last result, 5, is returned.
    Ref<System::Delegate> two = System::Delegate::Remove(three, count);
    EXPECT_EQ(static_cast<CountCallback*>(two.Get())->Invoke(), 5);
    Ref<System::Delegate> one = System::Delegate::Remove(two, count);
    // With a single entry left, the result equals the original delegate.
    EXPECT_EQ(one, count);
    // Taking out the last entry gives null, so code that removes handlers must test the result
    // before invoking it.
    EXPECT_FALSE(System::Delegate::Remove(one, count));
    // The two delegates are of different delegate classes, and those cannot share one call list.
    EXPECT_EQ(RaisedClass([&] { System::Delegate::Combine(count, greet); }),
              ClassOf<System::ArgumentException>());
}

TEST(BrenicReflection, StackTracesListTheDescribedMethodsOnTheStack)
{
    Ref<LoudGreeter> greeter = brenic::New<LoudGreeter>();
    // The call goes through a method record so that the invoker is on the stack as well, which
    // shows that it adds no frame.
    const brenic::MethodRecord* method = brenic::FindMethod(ClassOf<LoudGreeter>(), "TraceFromChild", 0);
    System::Object* exception = nullptr;
    Ref<System::Diagnostics::StackTrace> trace = Ref<System::Diagnostics::StackTrace>::FromObject(
        brenic::InvokeMethod(method, greeter.GetObject(), nullptr, &exception));
    ASSERT_EQ(exception, nullptr);
    ASSERT_TRUE(trace);
    // Innermost first; this test function and the invoker are no described methods.
    ASSERT_EQ(trace->get_FrameCount(), 2);
    // The frame shows the declaring class: Trace is reported under Greeter although the object is
    // a LoudGreeter.
    EXPECT_EQ(Utf8(trace->GetFrame(0)->GetMethod()->get_Name()), "Trace");
    EXPECT_EQ(trace->GetFrame(0)->GetMethod()->get_DeclaringType(), brenic::TypeObjectOf<Greeter>());
    EXPECT_EQ(Utf8(trace->GetFrame(1)->GetMethod()->get_Name()), "TraceFromChild");
    EXPECT_FALSE(trace->GetFrame(0)->GetFileName());
    EXPECT_EQ(trace->GetFrame(0)->GetFileLineNumber(), 0);
    // An index equal to the frame count gives null and does not raise.
    EXPECT_FALSE(trace->GetFrame(2));

    // A raise keeps its frames: the exception's own trace names the method that raised.
    const brenic::MethodRecord* fail = brenic::FindMethod(ClassOf<Greeter>(), "Fail", 0);
    // Reuses the exception variable, which was null up to here, so a non-null value must come from
    // this call. InvokeMethod hands over the original exception, without the wrapper that
    // InvokeMember adds.
    brenic::InvokeMethod(fail, greeter.GetObject(), nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    Ref<System::Exception> raised = Ref<System::Exception>::FromObject(exception);
    EXPECT_EQ(Utf8(raised->get_StackTrace()), "  at BrenicTests.Greeter.Fail ()");
    // The text is the full class name, the message, and then the same trace on a new line.
    EXPECT_EQ(Utf8(raised->ToString()),
              "System.InvalidOperationException: greeter failed\n  at BrenicTests.Greeter.Fail ()");
    Ref<System::Diagnostics::StackTrace> fromException = brenic::New<System::Diagnostics::StackTrace>();
    // Fills the trace from the frames stored in the exception instead of the current stack, so
    // Fail is listed although it has already been left.
    fromException->CtorException(raised, true);
    ASSERT_EQ(fromException->get_FrameCount(), 1);
    EXPECT_EQ(Utf8(fromException->GetFrame(0)->GetMethod()->get_Name()), "Fail");
}
