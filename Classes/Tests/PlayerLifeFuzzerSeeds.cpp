#include "Classes/Tests/PlayerLifeInput.h"
#include "Runtime/Core/Initialization/RuntimeInitializeAndCleanup.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Tools/DataWriter/DataDescription.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// Writes the sample bundle, loose and packed, as the player-life fuzz seeds.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    InitializeMemoryManager();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    playerlife::Bundle bundle;
    for (size_t i = 0; i < playerlife::kFileCount; ++i)
    {
        const std::string path = std::string(PLIMO_SAMPLE_DESCRIPTIONS) + "/" + playerlife::kFiles[i] + ".json";
        std::ifstream in(path);
        std::stringstream json;
        json << in.rdbuf();
        DataDescription description;
        std::string error;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        if (!ParseDataDescription(json.str(), description, error) || !WriteDataDescription(description, bytes))
        {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        bundle.files[i].assign(bytes.begin(), bytes.end());
    }
    for (bool packed : {false, true})
    {
        bundle.packed = packed;
        const std::vector<uint8_t> input = playerlife::Encode(bundle);
        const std::string path = std::string(argv[1]) + (packed ? "/packed" : "/loose");
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    }
    return 0;
}
