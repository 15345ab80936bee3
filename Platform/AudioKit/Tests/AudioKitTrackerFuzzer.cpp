#include "Platform/AudioKit/Tests/AudioKitFuzzing.h"

// Any bytes given to the kit as a sound of this type.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    return audiokitfuzzing::FuzzSound(input, size, audiokit::kSoundTypeTracker);
}
