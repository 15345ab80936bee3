/*
 * Builds an AudioClip object from JSON and, when asked, the sound data it plays. BuildSoundObject
 * reads the clip's stored fields, then takes interleaved float samples from a sine tone or the
 * sound generator, encodes them as WAV or Ogg Vorbis and wraps the result in a sample bank. The
 * bank is appended to a named resource file and the clip is pointed at that range. The resource
 * map belongs to the caller and outlasts a call, so several clips can share one file. A
 * description with neither "tone" nor "synth" stores just the fields it gives.
 */
#include "Tools/DataWriter/SoundBuilder.h"

#include "Runtime/Audio/Clip/AudioClip.h"
#include "Runtime/Audio/Clip/AudioClipTransfer.h"
#include "Tools/DataWriter/BuiltObject.h"
#include "Tools/DataWriter/DescribedObject.h"
#include "Tools/DataWriter/Generators/SoundGenerator.h"
#include "Tools/DataWriter/JsonRecordReader.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>
#include <ctime>

namespace
{
// Lowest byte first, whatever the host's byte order, as WAV needs: 0x01020304 is written as 04 03
// 02 01.
void PutU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutU16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

// Rounds the length to whole frames, so 0.5 seconds at 44100 Hz gives 22050. The same sine value
// goes into all channels of a frame, side by side. The phase is computed in double from the frame
// number, so no error adds up over a long tone.
std::vector<float> ToneSamples(double frequency, double seconds, int rate, int channels)
{
    const size_t frames = static_cast<size_t>(std::llround(seconds * rate));
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[f * channels + c] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * frequency * f / rate));
    return samples;
}

void WriteWav(const std::vector<float>& samples, int rate, int channels, std::vector<uint8_t>& bytes)
{
    // Two bytes for each 16-bit sample; the count already includes the channels.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes. The header is 44 bytes long, hence 36 plus
    // the data.
    PutU32(bytes, 36 + dataBytes);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The format chunk is 16 bytes: format 1 for PCM, channels, rate, bytes per second, bytes per
    // frame and bits per sample. Stereo at 44100 Hz gives 176400 bytes per second and 4 per frame.
    PutU32(bytes, 16);
    PutU16(bytes, 1);
    PutU16(bytes, static_cast<uint16_t>(channels));
    PutU32(bytes, static_cast<uint32_t>(rate));
    PutU32(bytes, static_cast<uint32_t>(rate * channels * 2));
    PutU16(bytes, static_cast<uint16_t>(channels * 2));
    PutU16(bytes, 16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    PutU32(bytes, dataBytes);
    // Scaling by 32767 maps -1 to 1 onto -32767 to 32767, which fits 16 bits; 0.5 rounds to 16384.
    for (float sample : samples)
        PutU16(bytes, static_cast<uint16_t>(static_cast<int16_t>(std::lround(sample * 32767.0f))));
}

// Encodes at variable bit rate and appends finished Ogg pages to the bytes. The setup order
// matters, as the encoder state is built on the info and the block on the encoder state.
bool WriteOgg(const std::vector<float>& samples, int rate, int channels, std::vector<uint8_t>& bytes,
              std::string& error)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.5f) != 0)
    {
        // Only the info has been set up by now, so it alone is cleared.
        vorbis_info_clear(&info);
        error = "sound: the Vorbis encoder refuses " + std::to_string(channels) + " channels at " +
                std::to_string(rate) + " Hz";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial keeps the written bytes the same from run to run.
    ogg_stream_init(&stream, 0x504c5342);
    ogg_packet header, headerComment, headerCode;
    // The decoder needs the three header packets before any audio, in this order: identification,
    // comment, setup.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    auto putPage = [&bytes](const ogg_page& p)
    {
        // A page points into the stream's own buffers, so its bytes are copied out before the next
        // call on the stream.
        bytes.insert(bytes.end(), p.header, p.header + p.header_len);
        bytes.insert(bytes.end(), p.body, p.body + p.body_len);
    };
    // Flushing forces the headers out even though their page is not full, so the first audio
    // packet starts on a fresh page, as Vorbis in Ogg requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        putPage(page);
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    const size_t chunk = 1024;
    // The last round writes nothing, which marks the end of the stream.
    for (size_t at = 0;; at += chunk)
    {
        // 2500 frames go in as 1024, 1024, 452 and then 0. With no frames at all the first round
        // is already the closing one.
        const size_t count = at < frames ? std::min(chunk, frames - at) : 0;
        if (count > 0)
        {
            // The encoder wants one array per channel, so the interleaved samples are pulled apart
            // here.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t f = 0; f < count; ++f)
                for (int c = 0; c < channels; ++c)
                    buffer[c][f] = samples[(at + f) * channels + c];
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        // The encoder gathers samples into blocks of its own size, so a chunk may yield no block
        // or several. After the closing round this loop drains what is left.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            // No packet is taken from the analysis directly; the null hands that over to the
            // bitrate calls, which give the packets back below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                // Gives a page only once enough packets have gathered, so a partly filled one can
                // remain for the flush after the loop.
                while (ogg_stream_pageout(&stream, &page) != 0)
                    putPage(page);
            }
        }
        if (count == 0)
            break;
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        putPage(page);
    // Torn down in reverse order of setup, with the info last because the encoder state refers to
    // it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}
} // namespace

bool EncodeTone(double frequency, double seconds, int rate, int channels, const std::string& format,
                std::vector<uint8_t>& bytes, std::string& error)
{
    // Written as "not greater than" so that a NaN is refused too. The limits also keep the WAV
    // sizes within 32 bits: 600 seconds at 192000 Hz in 8 channels makes 1843200000 data bytes.
    if (!(frequency > 0.0) || !(seconds > 0.0) || seconds > 600.0 || rate < 8000 || rate > 192000 ||
        channels < 1 || channels > 8)
    {
        error =
            "sound: a tone needs a frequency and up to 600 seconds at 8000 to 192000 Hz in 1 to 8 channels";
        return false;
    }
    // Checked before the samples are made, so a wrong format costs no work on a long tone.
    if (format != "wav" && format != "ogg")
    {
        error = "sound: the tone's format is \"wav\" or \"ogg\"";
        return false;
    }
    return EncodeSamples(ToneSamples(frequency, seconds, rate, channels), rate, channels, format, bytes, error);
}

// Appends to the bytes. An unknown format fails without touching them.
bool EncodeSamples(const std::vector<float>& samples, int rate, int channels, const std::string& format,
                   std::vector<uint8_t>& bytes, std::string& error)
{
    if (format == "wav")
    {
        WriteWav(samples, rate, channels, bytes);
        return true;
    }
    if (format == "ogg")
        return WriteOgg(samples, rate, channels, bytes, error);
    error = "sound: the format is \"wav\" or \"ogg\"";
    return false;
}

// Offsets count from the start of the bank: a 12-byte header, then 8 bytes of table for each
// member, then the data in table order without gaps. Members of 100 and 50 bytes get offsets 28
// and 128.
std::vector<uint8_t> MakeSampleBank(const std::vector<std::vector<uint8_t>>& members)
{
    std::vector<uint8_t> bank = {'P', 'L', 'S', 'B'};
    PutU32(bank, 1);
    PutU32(bank, static_cast<uint32_t>(members.size()));
    uint32_t offset = static_cast<uint32_t>(12 + 8 * members.size());
    for (const std::vector<uint8_t>& member : members)
    {
        PutU32(bank, offset);
        PutU32(bank, static_cast<uint32_t>(member.size()));
        offset += static_cast<uint32_t>(member.size());
    }
    for (const std::vector<uint8_t>& member : members)
        bank.insert(bank.end(), member.begin(), member.end());
    return bank;
}

bool BuildSoundObject(const rapidjson::Value& description, DescribedObject& object, ResourceFiles& resources,
                      std::string& error)
{
    if (!description.IsObject())
    {
        error = "sound: described by an object";
        return false;
    }
    // Made off the registry: only its stored fields are used.
    AudioClip clip(kMemAudio, kCreateObjectFromNonMainThread);
    JsonRecordReader reader(description);
    clip.Transfer(reader);
    if (!reader.Error().empty())
    {
        error = "sound: " + reader.Error();
        return false;
    }
    // Either one would set the clip's samples, so giving both is an error rather than a silent
    // choice.
    if (description.HasMember("tone") && description.HasMember("synth"))
    {
        error = "\"sound.synth\" and \"sound.tone\" both describe the samples; give one";
        return false;
    }
    if (description.HasMember("tone") || description.HasMember("synth"))
    {
        if (!description.HasMember("resource") || !description["resource"].IsString())
        {
            error = description.HasMember("tone")
                        ? "sound: a tone is an object and needs a \"resource\" file name"
                        : "\"sound.resource\" is required: the resource file the synth's samples go into";
            return false;
        }
        std::vector<uint8_t> member;
        int rate = 0, channels = 0;
        double seconds = 0;
        if (description.HasMember("tone"))
        {
            const rapidjson::Value& tone = description["tone"];
            if (!tone.IsObject())
            {
                error = "sound: a tone is an object and needs a \"resource\" file name";
                return false;
            }
            // A setting that is missing or not a number takes the fallback. The values themselves
            // are checked in EncodeTone.
            auto number = [&tone](const char* name, double fallback)
            { return tone.HasMember(name) && tone[name].IsNumber() ? tone[name].GetDouble() : fallback; };
            const double frequency = number("frequency", 440.0);
            seconds = number("seconds", 1.0);
            rate = static_cast<int>(number("rate", 44100.0));
            channels = static_cast<int>(number("channels", 1.0));
            const std::string format =
                tone.HasMember("format") && tone["format"].IsString() ? tone["format"].GetString() : "ogg";
            if (!EncodeTone(frequency, seconds, rate, channels, format, member, error))
                return false;
        }
        else
        {
            // For a synth the format stands beside it in the description, while a tone holds its
            // own inside. A wrong one is reported before any sound is generated.
            const rapidjson::Value* format = description.HasMember("format") ? &description["format"] : nullptr;
            if (format != nullptr && (!format->IsString() || (std::strcmp(format->GetString(), "wav") != 0 &&
                                                              std::strcmp(format->GetString(), "ogg") != 0)))
            {
                error = "\"sound.format\" must be \"wav\" or \"ogg\"";
                return false;
            }
            GeneratedSound sound;
            if (!GenerateSound(description["synth"], "sound.synth", sound, error))
                return false;
            rate = sound.rate;
            channels = sound.channels;
            // The length comes from the frames really made: 22050 at 44100 Hz is 0.5 seconds. The
            // conversion to double keeps the fraction.
            seconds = double(sound.Frames()) / sound.rate;
            if (!EncodeSamples(sound.samples, rate, channels, format != nullptr ? format->GetString() : "ogg", member,
                               error))
                return false;
        }
        const std::vector<uint8_t> bank = MakeSampleBank({member});
        const std::string name = description["resource"].GetString();
        // The first use of a name creates an empty file; later clips with that name go on where it
        // ends.
        std::vector<uint8_t>& file = resources[name];
        StreamedResource resource;
        resource.m_Source = name.c_str();
        // Must be read before the bank is appended. If an earlier bank of 500 bytes is already in
        // the file, this one starts at 500.
        resource.m_Offset = file.size();
        resource.m_Size = bank.size();
        file.insert(file.end(), bank.begin(), bank.end());
        SampleClip::Description stored;
        // Load type and the other playback settings come back from the clip, so the described
        // values are kept, while channels, rate and length follow the samples.
        stored.loadType = clip.GetLoadType();
        stored.channels = channels;
        stored.frequency = rate;
        stored.bitsPerSample = 16;
        stored.length = static_cast<float>(seconds);
        // The bank made above has a single member, so the index is 0.
        stored.subsoundIndex = 0;
        stored.preloadAudioData = clip.GetPreloadAudioData();
        stored.loadInBackground = clip.GetLoadInBackground();
        stored.legacy3D = clip.GetLegacy3D();
        stored.compressionFormat = clip.GetCompressionFormat();
        clip.SetDescription(stored, resource);
    }
    StoreBuiltObject(object, clip, "AudioClip");
    return true;
}
