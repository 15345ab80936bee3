/*
 * Writes a QuickTime clip of MJPEG frames, each based on one colour of a 16-entry table, with up
 * to two sine tone tracks as PCM. WriteClip opens the encoders, adds the streams, writes the
 * header, encodes picture and sound frame by frame, then flushes and writes the trailer; FFmpeg
 * needs this order. A Writer owns the FFmpeg objects, so each early return releases what exists so
 * far. ClipColourOf is also what the encoding loop uses, so a caller can ask it which base colour
 * a frame was given.
 */
#include "Tools/ClipWriter/ClipWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Colours far apart and of modest saturation, so that JPEG's chroma keeps them within a step or two.
const ClipColour kClipColours[16] = {
    {200, 60, 60},  {60, 200, 60},  {60, 60, 200},  {200, 200, 60}, {60, 200, 200}, {200, 60, 200},
    {128, 128, 128}, {230, 150, 90}, {90, 150, 230}, {150, 230, 90}, {40, 40, 40},   {220, 220, 220},
    {160, 90, 40},  {40, 160, 90},  {90, 40, 160},  {180, 180, 120},
};

// The streams belong to the format context and go with it, so they are not freed by themselves.
// The frame and the packet are reused for picture and sound alike.
struct Writer
{
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVStream* secondAudioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;

    // The FFmpeg free functions accept null, so a half-built Writer can be destroyed. The output
    // file is closed first because it is reached through the format context.
    ~Writer()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format != nullptr)
        {
            if (format->pb != nullptr)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Moves every finished packet from the encoder to the file. Needing more input and having
    // reached the end both count as success; the interleaved write takes over the packet's data
    // and leaves it blank for the next turn.
    bool Drain(AVCodecContext* codec, AVStream* stream)
    {
        for (;;)
        {
            const int status = avcodec_receive_packet(codec, packet);
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
                return true;
            if (status < 0)
                return false;
            // Every sample lasts its frame (or its samples): the container's duration then covers the last.
            if (packet->duration == 0)
                packet->duration = codec->codec_type == AVMEDIA_TYPE_VIDEO ? 1 : codec->frame_size;
            // The muxer may choose its own time base when the header is written. Frame 3 at 1/25
            // becomes 1536 in a stream that counts 1/12800.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }
};

bool Fail(std::string& error, const std::string& text)
{
    error = text;
    return false;
}
} // namespace

// The table repeats every 16 frames. Adding 16 before the second remainder keeps negative frames
// in range: -1 gives entry 15, and 17 gives entry 1.
ClipColour ClipColourOf(int frame)
{
    return kClipColours[((frame % 16) + 16) % 16];
}

// The width, height and frame rate must be positive, since buffers are sized and the sample rate
// is divided by them.
bool WriteClip(const std::string& path, const ClipSettings& settings, std::string& error)
{
    av_log_set_level(AV_LOG_ERROR);
    Writer w;
    if (avformat_alloc_output_context2(&w.format, nullptr, "mov", path.c_str()) < 0 || w.format == nullptr)
        return Fail(error, "no QuickTime muxer");
    // The bit-exact flags here, on the encoders and in the options keep library version text out
    // of the file.
    w.format->flags |= AVFMT_FLAG_BITEXACT;
    const AVCodec* mjpeg = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (mjpeg == nullptr)
        return Fail(error, "no MJPEG encoder");
    w.video = avcodec_alloc_context3(mjpeg);
    w.video->width = settings.width;
    w.video->height = settings.height;
    w.video->time_base = {1, settings.frameRate};
    w.video->framerate = {settings.frameRate, 1};
    // Full chroma resolution, so neighbouring pixels do not share colour.
    w.video->pix_fmt = AV_PIX_FMT_YUVJ444P;
    w.video->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
    w.video->global_quality = FF_QP2LAMBDA * 1;
    // Equal limits pin the quantiser at 1, the finest step, for every frame.
    w.video->qmin = w.video->qmax = 1;
    // Encoder flags take effect when the encoder is opened, so this has to come before
    // avcodec_open2.
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
        w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, mjpeg, nullptr) < 0)
        return Fail(error, "MJPEG encoder does not open");
    if (settings.video)
    {
        w.videoStream = avformat_new_stream(w.format, nullptr);
        avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
        w.videoStream->time_base = w.video->time_base;
    }

    const int sampleRate = 44100;
    // A tone of zero or less means no sound at all; the second track exists only beside a first.
    if (settings.toneHertz > 0)
    {
        const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        w.audio = avcodec_alloc_context3(pcm);
        w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        w.audio->sample_rate = sampleRate;
        av_channel_layout_default(&w.audio->ch_layout, 2);
        w.audio->time_base = {1, sampleRate};
        w.audio->flags |= AV_CODEC_FLAG_BITEXACT;
        if (avcodec_open2(w.audio, pcm, nullptr) < 0)
            return Fail(error, "PCM encoder does not open");
        w.audioStream = avformat_new_stream(w.format, nullptr);
        avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
        w.audioStream->time_base = w.audio->time_base;
        if (settings.secondToneHertz > 0)
        {
            // PCM keeps no state between frames, so one encoder serves both tracks.
            w.secondAudioStream = avformat_new_stream(w.format, nullptr);
            avcodec_parameters_from_context(w.secondAudioStream->codecpar, w.audio);
            w.secondAudioStream->time_base = w.audio->time_base;
        }
    }
    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return Fail(error, "cannot write " + path);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "fflags", "+bitexact", 0);
    // Moves the index ahead of the media data when the trailer is written.
    if (settings.indexFirst)
        av_dict_set(&options, "movflags", "+faststart", 0);
    if (avformat_write_header(w.format, &options) < 0)
    {
        // The header call leaves the options it did not use in the dictionary, so it is freed on
        // both paths.
        av_dict_free(&options);
        return Fail(error, "cannot write the clip's header");
    }
    av_dict_free(&options);

    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();
    std::vector<uint8_t> rgb(static_cast<size_t>(settings.width) * settings.height * 3);
    // Source and target have the same size: this only converts RGB to YUV.
    w.scaler = sws_getContext(settings.width, settings.height, AV_PIX_FMT_RGB24, settings.width, settings.height,
                              AV_PIX_FMT_YUVJ444P, SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                              nullptr, nullptr);
    // The sound that goes with one picture: 44100 / 25 gives 1764 samples.
    const int samplesPerFrame = sampleRate / settings.frameRate;
    for (int k = 0; k < settings.frames; ++k)
    {
        const ClipColour colour = ClipColourOf(k);
        for (int y = 0; y < settings.height; ++y)
            for (int x = 0; x < settings.width; ++x)
            {
                uint8_t* p = &rgb[(static_cast<size_t>(y) * settings.width + x) * 3];
                // A diagonal ramp from -16 to 15 that shifts by 7 each frame. At the top left of
                // frame 1 it is 7 - 16 = -9, which turns 60, 200, 60 into 51, 191, 51.
                const int shade = settings.flat ? 0 : ((x + y + k * 7) % 32) - 16;
                p[0] = static_cast<uint8_t>(std::clamp(colour.r + shade, 0, 255));
                p[1] = static_cast<uint8_t>(std::clamp(colour.g + shade, 0, 255));
                p[2] = static_cast<uint8_t>(std::clamp(colour.b + shade, 0, 255));
            }
        // The frame last held sound or an earlier picture. Its format and size must be set again
        // before the buffer is allocated, because they decide how large it is.
        av_frame_unref(w.frame);
        w.frame->format = AV_PIX_FMT_YUVJ444P;
        w.frame->width = settings.width;
        w.frame->height = settings.height;
        av_frame_get_buffer(w.frame, 0);
        const uint8_t* planes[1] = {rgb.data()};
        const int strides[1] = {settings.width * 3};
        sws_scale(w.scaler, planes, strides, 0, settings.height, w.frame->data, w.frame->linesize);
        w.frame->pts = k;
        if (settings.video && (avcodec_send_frame(w.video, w.frame) < 0 || !w.Drain(w.video, w.videoStream)))
            return Fail(error, "MJPEG encoding failed");
        for (int track = 0; w.audio != nullptr && track < (w.secondAudioStream != nullptr ? 2 : 1); ++track)
        {
            const double hertz = track == 0 ? settings.toneHertz : settings.secondToneHertz;
            AVStream* stream = track == 0 ? w.audioStream : w.secondAudioStream;
            av_frame_unref(w.frame);
            w.frame->format = AV_SAMPLE_FMT_S16;
            w.frame->sample_rate = sampleRate;
            av_channel_layout_default(&w.frame->ch_layout, 2);
            w.frame->nb_samples = samplesPerFrame;
            av_frame_get_buffer(w.frame, 0);
            int16_t* samples = reinterpret_cast<int16_t*>(w.frame->data[0]);
            for (int i = 0; i < samplesPerFrame; ++i)
            {
                // Counts samples from the start of the clip, so the sine runs on without a jump
                // between frames: at 1764 a frame, frame 2 starts at 3528.
                const long n = static_cast<long>(k) * samplesPerFrame + i;
                const double value = 0.5 * std::sin(2.0 * M_PI * hertz * n / sampleRate);
                // Both channels get the same sample, at half of full scale.
                samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(std::lround(value * 32767));
            }
            // Sound time counts samples, as the encoder's time base is 1/44100, while picture time
            // counts frames.
            w.frame->pts = static_cast<int64_t>(k) * samplesPerFrame;
            if (avcodec_send_frame(w.audio, w.frame) < 0 || !w.Drain(w.audio, stream))
                return Fail(error, "PCM encoding failed");
        }
    }
    if (settings.video)
    {
        // A null frame tells the encoder that no more input comes, so that Drain receives what it
        // still holds.
        avcodec_send_frame(w.video, nullptr);
        w.Drain(w.video, w.videoStream);
    }
    if (w.audio != nullptr)
    {
        avcodec_send_frame(w.audio, nullptr);
        w.Drain(w.audio, w.audioStream);
    }
    // The trailer completes the clip's index, so it must follow the last packet and come before
    // the Writer closes the file.
    if (av_write_trailer(w.format) < 0)
        return Fail(error, "cannot finish the clip");
    return true;
}
