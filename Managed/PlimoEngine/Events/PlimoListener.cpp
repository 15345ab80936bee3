/*
 * Registers the listener delegate classes with the runtime's metadata. The four generic
 * definitions are made once here, and PlimoListenerDefinition hands them out by argument count to
 * the description of each generic instance, while the parameterless listener is described
 * directly.
 */
#include "Managed/PlimoEngine/Events/PlimoListener.h"

#include "Managed/PlimoEngine/Core/PlimoEngineImage.h"
#include "Platform/Brenic/Describe.h"

using PlimoEngine::Events::PlimoListener;

namespace
{
// Listeners over any reference class share the body of the one over System.Object.
PLIMO_SHARED_GENERIC_DEFINITION(kPlimoListener1, kPlimoEngineImage, "PlimoEngine.Events", "PlimoListener`1",
                                PlimoListener<brenic::Ref<System::Object>>)
PLIMO_GENERIC_DEFINITION(kPlimoListener2, kPlimoEngineImage, "PlimoEngine.Events", "PlimoListener`2")
PLIMO_GENERIC_DEFINITION(kPlimoListener3, kPlimoEngineImage, "PlimoEngine.Events", "PlimoListener`3")
PLIMO_GENERIC_DEFINITION(kPlimoListener4, kPlimoEngineImage, "PlimoEngine.Events", "PlimoListener`4")
} // namespace

// The argument count must be 1 to 4, as there is no definition for zero arguments.
brenic::ClassRecord* PlimoEngine::Events::PlimoListenerDefinition(int argumentCount)
{
    // The order is the lookup key: a count of 3 reads index 2, kPlimoListener3.
    static brenic::ClassRecord* const kDefinitions[] = {&kPlimoListener1, &kPlimoListener2, &kPlimoListener3,
                                                        &kPlimoListener4};
    return kDefinitions[argumentCount - 1];
}

PLIMO_DESCRIBE(PlimoListener<>, kPlimoEngineImage, "PlimoEngine.Events", "PlimoListener")
{
    d.Method("Invoke", &PlimoListener<>::Invoke);
    d.Method("BeginInvoke", &PlimoListener<>::BeginInvoke);
    d.Method("EndInvoke", &PlimoListener<>::EndInvoke);
}
