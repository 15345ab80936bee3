#include "Platform/AudioKit/Tests/AudioKitFuzzing.h"

// The Vorbis file library keeps a few bytes of its own on some damaged chained files, whoever calls it:
// the set-up of a link whose headers it read but never counted, which it allocates through the codec
// library, where the fuzzer's fast stack traces stop. The kit's memory is still checked.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbisfile.so\nleak:libvorbis.so\n";
}

// Any bytes given to the kit as a sound of this type.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    return audiokitfuzzing::FuzzSound(input, size, audiokit::kSoundTypeOgg);
}
