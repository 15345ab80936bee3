/*
 * Gives the managed test classes their out-of-line bodies and the descriptions by which the
 * runtime knows them. Each describe block ties name strings to C++ members, so lookups by name,
 * such as reflection's, find only what is listed there. The tests then reach these classes through
 * delegates, attributes and stack traces.
 */
#include "Platform/Brenic/Tests/ClassLibraryTestClasses.h"

#include "Platform/Brenic/ClassLibrary/Diagnostics.h"
#include "Platform/Brenic/ClassLibrary/StringMethods.h"
#include "Platform/Brenic/Describe.h"
#include "Platform/Brenic/Exceptions.h"
#include "Platform/Brenic/Tests/BrenicTestSupport.h"

#include <cstring>

using namespace BrenicTests;
using brenic::Ref;

// Not inlined, so the method keeps a stack frame of its own, as do Fail and Trace below.
__attribute__((noinline)) Ref<System::String> Greeter::Greet(Ref<System::String> name)
{
    return brenic::Strings::Concat(brenic::Strings::FromUtf8("hello "), name);
}

__attribute__((noinline)) void Greeter::Fail()
{
    brenic::RaiseNew(brenic::ClassOf<System::InvalidOperationException>(), "greeter failed");
}

__attribute__((noinline)) Ref<System::Object> Greeter::Trace()
{
    Ref<System::Object> trace = System::Diagnostics::StackTrace::New(0, true);
    ++calls; // keeps the call from being a tail call
    return trace;
}

// The delegate call returns its int boxed. The value lies kBoxPayloadOffset bytes into the object
// and is copied out by memcpy, which avoids reading it through a pointer of another type.
int32_t CountCallback::Invoke()
{
    System::Object* result = brenic::InvokeDelegate(this);
    int32_t value;
    std::memcpy(&value, reinterpret_cast<char*>(result) + brenic::kBoxPayloadOffset, sizeof value);
    return value;
}

PLIMO_DESCRIBE(TagAttribute, kBrenicTestImage, "BrenicTests", "TagAttribute")
{
    d.Field("level", &TagAttribute::level, brenic::kFieldPublic);
}

PLIMO_DESCRIBE(OtherAttribute, kBrenicTestImage, "BrenicTests", "OtherAttribute")
{
}

PLIMO_DESCRIBE(Tagged, kBrenicTestImage, "BrenicTests", "Tagged")
{
    // The four tags carry different levels, 1 and 3 here, 2 and 4 on TaggedChild, so a level read
    // back tells which declaration it came from.
    d.ClassAttr<TagAttribute>([](TagAttribute* tag) { tag->level = 1; });
    d.ClassAttr<OtherAttribute>();
    d.Method("Mark", &Tagged::Mark).Attr<TagAttribute>([](TagAttribute* tag) { tag->level = 3; }).Attr<OtherAttribute>();
    d.Method("Plain", &Tagged::Plain);
}

PLIMO_DESCRIBE(TaggedChild, kBrenicTestImage, "BrenicTests", "TaggedChild")
{
    d.ClassAttr<TagAttribute>([](TagAttribute* tag) { tag->level = 2; });
    d.Method("Mark", &TaggedChild::Mark).Attr<TagAttribute>([](TagAttribute* tag) { tag->level = 4; });
}

PLIMO_DESCRIBE(Greeter, kBrenicTestImage, "BrenicTests", "Greeter")
{
    d.Field("calls", &Greeter::calls, brenic::kFieldPublic);
    d.Method("Greet", &Greeter::Greet);
    d.Method("Count", &Greeter::Count);
    d.Method("Add", &Greeter::Add);
    d.Method("Fail", &Greeter::Fail);
    d.Method("Twice", &Greeter::Twice);
    // Kind is marked virtual here and again in LoudGreeter, which lists its own under the same
    // name.
    d.Method("Kind", &Greeter::Kind, brenic::kMethodPublic | brenic::kMethodVirtual);
    d.Method("Trace", &Greeter::Trace);
}

PLIMO_DESCRIBE(LoudGreeter, kBrenicTestImage, "BrenicTests", "LoudGreeter")
{
    d.Method("Kind", &LoudGreeter::Kind, brenic::kMethodPublic | brenic::kMethodVirtual);
    d.Method("TraceFromChild", &LoudGreeter::TraceFromChild);
}

PLIMO_DESCRIBE(TextCallback, kBrenicTestImage, "BrenicTests", "TextCallback")
{
    d.Method("Invoke", &TextCallback::Invoke);
    d.Method("BeginInvoke", &TextCallback::BeginInvoke);
    d.Method("EndInvoke", &TextCallback::EndInvoke);
}

PLIMO_DESCRIBE(CountCallback, kBrenicTestImage, "BrenicTests", "CountCallback")
{
    d.Method("Invoke", &CountCallback::Invoke);
    d.Method("BeginInvoke", &CountCallback::BeginInvoke);
    d.Method("EndInvoke", &CountCallback::EndInvoke);
}
