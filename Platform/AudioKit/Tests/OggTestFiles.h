/*
 * Encodes generated sine waves to Ogg Vorbis in memory. Samples pass in chunks through the Vorbis
 * encoder, whose packets go into an Ogg stream, whose finished pages are appended to the result.
 * Joining two results puts one logical stream after the other, so they need different serials.
 */
#pragma once

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <vector>

// Ogg Vorbis files for the kit's cases and seeds: each channel a sine of its own frequency (0 Hz: silent),
// in the Vorbis channel order, as one logical stream with the given serial. Files joined end to end are a
// chained file.
namespace oggtestfiles
{
inline std::vector<uint8_t> SineOgg(const std::vector<double>& channelHz, int rate, int frames, int serial)
{
    const int channels = static_cast<int>(channelHz.size());
    std::vector<uint8_t> bytes;
    vorbis_info info;
    vorbis_info_init(&info);
    // If the encoder refuses the settings the result is empty; only the info has been set up by
    // then.
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0)
    {
        vorbis_info_clear(&info);
        return bytes;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    const auto put = [&bytes](const ogg_page& p)
    {
        // Copied at once, since the page points into the stream's own buffers, which later calls
        // reuse.
        bytes.insert(bytes.end(), p.header, p.header + p.header_len);
        bytes.insert(bytes.end(), p.body, p.body + p.body_len);
    };
    // Flushing forces the headers out, so that audio starts on a new page as Vorbis requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        put(page);
    const int chunk = 1024;
    for (int at = 0;; at += chunk)
    {
        // For 2500 frames the counts are 1024, 1024, 452 and 0.
        const int count = at < frames ? std::min(chunk, frames - at) : 0;
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int c = 0; c < channels; ++c)
                for (int f = 0; f < count; ++f)
                    buffer[c][f] =
                        static_cast<float>(0.5 * std::sin(2.0 * M_PI * channelHz[c] * (at + f) / rate));
        }
        // A count of 0 tells the encoder the input has ended, so the loop must make that last
        // pass.
        vorbis_analysis_wrote(&dsp, count);
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    put(page);
            }
        }
        if (count == 0)
            break;
    }
    // Writes out what was too little to fill a page.
    while (ogg_stream_flush(&stream, &page) != 0)
        put(page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return bytes;
}

inline std::vector<uint8_t> Joined(std::vector<uint8_t> first, const std::vector<uint8_t>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}
} // namespace oggtestfiles
