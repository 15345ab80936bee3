#include "Platform/AudioKit/Tests/AudioKitFuzzing.h"

// The Vorbis file library keeps a few bytes of its own on some damaged chained files, whoever calls it;
// the kit's memory is still checked.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbisfile.so\n";
}

// Any bytes given to the kit as a sound of this type.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    return audiokitfuzzing::FuzzSound(input, size, audiokit::kSoundTypeOgg);
}
