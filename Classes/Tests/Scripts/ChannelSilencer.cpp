/*
 * Edits interleaved samples in place, stepping through a block one sample frame at a time and
 * keeping no state between blocks.
 */
#include "Classes/Tests/Scripts/PlimoPlayerTestsImage.h"
#include "Managed/PlimoEngine/Core/MonoBehaviour.h"
#include "Platform/Brenic/Describe.h"

namespace PlimoPlayerTests
{
// An audio filter that silences one channel (0 unless stored) of every block it is handed.
class ChannelSilencer : public PlimoEngine::MonoBehaviour
{
    PLIMO_CLASS(ChannelSilencer, PlimoEngine::MonoBehaviour)
public:
    void Ctor() { channel = 0; }
    int32_t channel;

private:
    void OnAudioFilterRead(brenic::Ref<brenic::Array<float>> data, int32_t channels)
    {
        // A channel the block lacks leaves it unchanged, such as channel 1 of a mono block.
        if (channels <= 0 || channel >= channels)
            return;
        float* samples = data->Data();
        // With 2 channels and channel 1, this clears indexes 1, 3, 5 and so on.
        for (int32_t i = channel; i < data->GetLength(); i += channels)
            samples[i] = 0.0f;
    }
};
} // namespace PlimoPlayerTests

PLIMO_DESCRIBE(PlimoPlayerTests::ChannelSilencer, kPlimoPlayerTestsImage, "PlimoPlayerTests",
               "ChannelSilencer")
{
    d.Field("channel", &PlimoPlayerTests::ChannelSilencer::channel, brenic::kFieldPublic);
}
