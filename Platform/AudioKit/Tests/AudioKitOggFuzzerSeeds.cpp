#include "Platform/AudioKit/Tests/OggTestFiles.h"

#include <cstdio>
#include <string>

// The Vorbis encoder's 5.1 set-up keeps one block it never frees; the cases' and seeds' own memory is
// still checked.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:vorbis_encode_setup_init\n";
}

// Writes the Ogg fuzzer's seed inputs into the folder given as the one argument: a plain file and chained
// files whose second link changes the channel count or the rate, each behind the fuzzer's first byte for
// every load mode (decoded at open, while playing, streamed); without it the file's own first byte would
// pick the mode and the rest would be no Ogg file.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    using oggtestfiles::Joined;
    using oggtestfiles::SineOgg;
    const std::vector<uint8_t> stereo = SineOgg({440.0, 660.0}, 44100, 4410, 1);
    const std::vector<uint8_t> seeds[] = {
        stereo,
        Joined(stereo, SineOgg({330.0}, 44100, 4410, 2)),
        Joined(SineOgg({330.0}, 44100, 4410, 2), stereo),
        Joined(stereo, SineOgg({440.0, 660.0}, 22050, 2205, 3)),
        SineOgg({440.0, 0.0, 550.0, 0.0, 0.0, 0.0}, 44100, 4410, 4),
    };
    int index = 0;
    for (const std::vector<uint8_t>& seed : seeds)
        for (uint8_t mode = 0; mode < 3; ++mode)
        {
            const std::string path = std::string(argv[1]) + "/seed" + std::to_string(index++);
            FILE* file = std::fopen(path.c_str(), "wb");
            if (file == nullptr || seed.empty())
                return 1;
            const bool written = std::fputc(mode, file) != EOF &&
                                 std::fwrite(seed.data(), 1, seed.size(), file) == seed.size();
            if (std::fclose(file) != 0 || !written)
                return 1;
        }
    return 0;
}
