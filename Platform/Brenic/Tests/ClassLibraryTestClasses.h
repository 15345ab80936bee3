/*
 * Supplies small classes with known results for cases about attributes, inherited and hidden
 * methods, method signatures and delegates. PLIMO_CLASS names a class and its base, so the pair
 * must match the C++ declaration around it. The callback classes wrap the shared brenic delegate
 * helpers in typed signatures, so a caller handles strings or counts rather than plain objects.
 */
#pragma once

#include "Platform/Brenic/ClassLibrary/AsyncResult.h"
#include "Platform/Brenic/ClassLibrary/Corlib.h"
#include "Platform/Brenic/ClassLibrary/Reflection.h"

#include <cstdint>

// Classes the class library's reflection, delegate and stack-trace cases run against.
namespace BrenicTests
{
class TagAttribute : public System::Attribute
{
    PLIMO_CLASS(TagAttribute, System::Attribute)
public:
    // After Ctor, -1 marks a level that nothing has set since, which a legitimate 0 could not do.
    void Ctor() { level = -1; }
    int32_t level;
};

class OtherAttribute : public System::Attribute
{
    PLIMO_CLASS(OtherAttribute, System::Attribute)
};

class Tagged : public System::Object
{
    PLIMO_CLASS(Tagged, System::Object)
public:
    void Mark() {}
    void Plain() {}
};

class TaggedChild : public Tagged
{
    PLIMO_CLASS(TaggedChild, Tagged)
public:
    // Hides Tagged::Mark without overriding it, as neither is virtual: a call through a Tagged
    // reference runs the parent's.
    void Mark() {}
};

class Greeter : public System::Object
{
    PLIMO_CLASS(Greeter, System::Object)
public:
    brenic::Ref<System::String> Greet(brenic::Ref<System::String> name);
    int32_t Count() { return ++calls; }
    int32_t Add(int32_t a, int32_t b) { return a + b; }
    void Fail();
    static int32_t Twice(int32_t value) { return value * 2; }
    virtual int32_t Kind() { return 1; }
    // Records the described methods on the stack when it runs.
    brenic::Ref<System::Object> Trace();

    int32_t calls;

private:
    // Shares its tally with Count: starting from 0, one Update followed by Count returns 2.
    void Update() { ++calls; }
};

class LoudGreeter : public Greeter
{
    PLIMO_CLASS(LoudGreeter, Greeter)
public:
    int32_t Kind() override { return 2; }
    // Trace is not virtual, so this puts a child-class caller above the same parent method.
    brenic::Ref<System::Object> TraceFromChild() { return Trace(); }
};

class TextCallback : public System::MulticastDelegate
{
    PLIMO_CLASS(TextCallback, System::MulticastDelegate)
public:
    brenic::Ref<System::String> Invoke(brenic::Ref<System::String> text)
    {
        return brenic::Ref<System::String>::FromObject(brenic::InvokeDelegate(this, text));
    }
    brenic::Ref<System::IAsyncResult> BeginInvoke(brenic::Ref<System::String> text,
                                                  brenic::Ref<System::AsyncCallback> callback,
                                                  brenic::Ref<System::Object> object)
    {
        // The helper takes the callback and object first and the delegate's own arguments last,
        // unlike this method's parameter order.
        return brenic::BeginInvokeDelegate(this, callback, object, text);
    }
    brenic::Ref<System::String> EndInvoke(brenic::Ref<System::IAsyncResult> result)
    {
        return brenic::EndInvokeDelegate<brenic::Ref<System::String>>(this, result);
    }
};

class CountCallback : public System::MulticastDelegate
{
    PLIMO_CLASS(CountCallback, System::MulticastDelegate)
public:
    int32_t Invoke();
    brenic::Ref<System::IAsyncResult> BeginInvoke(brenic::Ref<System::AsyncCallback> callback,
                                                  brenic::Ref<System::Object> object)
    {
        return brenic::BeginInvokeDelegate(this, callback, object);
    }
    int32_t EndInvoke(brenic::Ref<System::IAsyncResult> result)
    {
        return brenic::EndInvokeDelegate<int32_t>(this, result);
    }
};
} // namespace BrenicTests
