#pragma once

#include "Managed/PlimoEngine/Core/MonoBehaviour.h"

#include <cstdint>

// Script classes of the interface's tests, in their own image.
extern const brenic::ImageRecord kPlimoEngineTestImage;

namespace PlimoEngineTests
{
class Rigid : public PlimoEngine::Component
{
    PLIMO_CLASS(Rigid, PlimoEngine::Component)
};

class Collider : public PlimoEngine::Component
{
    PLIMO_CLASS(Collider, PlimoEngine::Component)
};

// One RequiredComponent naming one class, right below MonoBehaviour; by-name targets for InvokeMember.
class Walker : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(Walker, PlimoEngine::MonoBehaviour)
public:
    int32_t Jump() { return ++jumps; }
    brenic::Ref<System::String> Say(brenic::Ref<System::String> words) { return words; }
    static int32_t Count() { return 3; }
    void Unregistered() {}

    int32_t jumps;

private:
    void Update() { jumps += 10; }
};

class DeepBase : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(DeepBase, PlimoEngine::MonoBehaviour)
};

// The same attribute two levels below MonoBehaviour, and a base that requires two classes.
class Deep : public DeepBase
{
    PLIMO_CLASS(Deep, DeepBase)
};

class DeepPair : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(DeepPair, PlimoEngine::MonoBehaviour)
};

class DeepOnPair : public DeepPair
{
    PLIMO_CLASS(DeepOnPair, DeepPair)
};

class SingleBase : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(SingleBase, PlimoEngine::MonoBehaviour)
};

class SingleMid : public SingleBase
{
    PLIMO_CLASS(SingleMid, SingleBase)
};

class SingleLeaf : public SingleMid
{
    PLIMO_CLASS(SingleLeaf, SingleMid)
};

class Ordered : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(Ordered, PlimoEngine::MonoBehaviour)
};

class OrderedChild : public Ordered
{
    PLIMO_CLASS(OrderedChild, Ordered)
};

class EditorBase : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(EditorBase, PlimoEngine::MonoBehaviour)
};

class EditorChild : public EditorBase
{
    PLIMO_CLASS(EditorChild, EditorBase)
};

// Answers true `limit` times.
class Steps : public System::Object, public System::Collections::IEnumerator
{
    PLIMO_CLASS(Steps, System::Object)
public:
    bool MoveNext() override { return ++taken <= limit; }
    brenic::Ref<System::Object> get_Current() override { return nullptr; }
    void Reset() override { taken = 0; }

    int32_t taken;
    int32_t limit;
};

// Raises from two frames down, each a described method.
class Thrower : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(Thrower, PlimoEngine::MonoBehaviour)
public:
    void Outer(int32_t depth);
    void Inner(brenic::Ref<System::String> why, float weight);
    brenic::Ref<System::String> TraceHere();
};
class WordsCallback : public System::MulticastDelegate
{
    PLIMO_CLASS(WordsCallback, System::MulticastDelegate)
public:
    brenic::Ref<System::String> Invoke(brenic::Ref<System::String> words);
};

// A class outside any namespace.
class Loose : public System::Object
{
    PLIMO_CLASS(Loose, System::Object)
public:
    void Run(int32_t times) { (void)times; }
};
} // namespace PlimoEngineTests
