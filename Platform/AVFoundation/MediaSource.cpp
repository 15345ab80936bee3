/*
 * Opens media through FFmpeg, either from a file or web address or from bytes that a resource
 * loader's delegate serves, and hands out BGRA video frames and planar float audio. Open builds
 * the demuxer and the video decoder, and OpenAudio adds a decoder and a sample queue for the audio
 * streams it can use. FrameAt and NextFrame draw pictures through DecodeOne, while PullAudio draws
 * samples through ReadAudioPacket and TakeAudioFrames. Both paths share one demuxer, one packet
 * and one frame, and each throws away the packets it has no use for. One source must therefore
 * serve either pictures or sound, not both in turn.
 */
#include "Platform/AVFoundation/MediaSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace avf
{
namespace
{
const int kIOBufferSize = 32768;

std::string AVErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// Packs four characters with the first in the highest byte: "ap4h" gives 0x61703468.
uint32_t FourCC(const char* name)
{
    return static_cast<uint32_t>(name[0]) << 24 | static_cast<uint32_t>(name[1]) << 16 |
           static_cast<uint32_t>(name[2]) << 8 | static_cast<uint32_t>(name[3]);
}
} // namespace

// FFmpeg's read callback for delegate-served content. A negative length means unknown, and then
// only an empty or refused answer ends the stream. With a length of 100000 and the position at
// 98304, a request for 32768 bytes is cut to 1696.
int MediaSource::ReadPacket(void* opaque, uint8_t* buffer, int size)
{
    MediaSource* self = static_cast<MediaSource*>(opaque);
    if (self->m_Length >= 0 && self->m_Position >= self->m_Length)
        return AVERROR_EOF;
    // Never past the content's length, as the framework asks.
    if (self->m_Length >= 0)
        size = static_cast<int>(std::min<int64_t>(size, self->m_Length - self->m_Position));
    // The request points straight at FFmpeg's buffer, so the delegate's bytes land there without
    // another copy. It can live on the stack because Load waits for the answer.
    LoadingRequest request(self->m_URL, false, self->m_Position, size, buffer);
    // An empty answer becomes the end-of-file code, because a read callback must not return 0.
    if (!self->m_Loader->Load(request) || request.received() == 0)
        return AVERROR_EOF;
    // Moves on by what came, not by what was asked for, so after a short answer the next call asks
    // for the rest.
    self->m_Position += request.received();
    return static_cast<int>(request.received());
}

// FFmpeg's seek callback. It only records the new position; no bytes are asked for until the next
// ReadPacket. A position past the end is accepted, and with a known length the read that follows
// reports end of file.
int64_t MediaSource::SeekIO(void* opaque, int64_t offset, int whence)
{
    MediaSource* self = static_cast<MediaSource*>(opaque);
    switch (whence & ~AVSEEK_FORCE)
    {
    // A question about the size, not a move: the position stays as it was, and a negative answer
    // tells FFmpeg that the size is unknown.
    case AVSEEK_SIZE:
        return self->m_Length;
    case SEEK_SET:
        break;
    case SEEK_CUR:
        offset += self->m_Position;
        break;
    case SEEK_END:
        if (self->m_Length < 0)
            return -1;
        offset += self->m_Length;
        break;
    default:
        return -1;
    }
    if (offset < 0)
        return -1;
    self->m_Position = offset;
    return offset;
}

// The caller owns the returned source and deletes it; on failure the result is null and error
// holds the reason. When the bytes come through the loader, only its pointer is kept, so it must
// outlive the source. A file without a decodable video stream still opens, with m_Video left null.
MediaSource* MediaSource::Open(const URL& url, ResourceLoader* loader, std::string& error)
{
    // Damaged input is reported through the open's result, not FFmpeg's own chatter.
    av_log_set_level(AV_LOG_ERROR);
    MediaSource* source = new MediaSource;
    source->m_URL = url;
    source->m_Format = avformat_alloc_context();
    AVDictionary* options = nullptr;
    std::string location;
    const std::string& scheme = url.scheme();
    // File and web URLs go to FFmpeg's own protocols even when a delegate is set; the delegate is
    // asked only for schemes of its own.
    if (loader != nullptr && loader->delegate() != nullptr && scheme != "file" && scheme != "http" && scheme != "https")
    {
        // The delegate serves the bytes: first what the content is, then ranges of it.
        source->m_Loader = loader;
        // With no destination and a length of 0 this carries no data request, only the question
        // about the content.
        LoadingRequest information(url, true, 0, 0, nullptr);
        if (!loader->Load(information))
        {
            error = "The resource loader did not answer for " + url.absoluteString();
            delete source;
            return nullptr;
        }
        source->m_Length = information.contentInformationRequest()->contentLength;
        uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kIOBufferSize));
        // The source itself is the opaque pointer that both callbacks cast back. The 0 makes the
        // context read-only, hence no write callback.
        source->m_IO = avio_alloc_context(buffer, kIOBufferSize, 0, source, ReadPacket, nullptr, SeekIO);
        source->m_Format->pb = source->m_IO;
        // Marks the I/O context as ours, so that FFmpeg leaves it alone on closing or on a failed
        // open, and the destructor can free it.
        source->m_Format->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    else if (scheme == "file")
    {
        location = url.path();
        // Only the file itself: no protocol of a playlist or a reference may reach further.
        av_dict_set(&options, "protocol_whitelist", "file", 0);
    }
    else if (scheme == "http" || scheme == "https")
    {
        location = url.absoluteString();
        // tcp and tls are listed because http and https run on top of them.
        av_dict_set(&options, "protocol_whitelist", "http,https,tcp,tls", 0);
    }
    else
    {
        error = "The URL scheme is not supported: " + url.absoluteString();
        avformat_free_context(source->m_Format);
        source->m_Format = nullptr;
        delete source;
        return nullptr;
    }
    // With custom I/O there is no location to open: the bytes come from pb, set above.
    int status = avformat_open_input(&source->m_Format, source->m_IO != nullptr ? nullptr : location.c_str(), nullptr,
                                     &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed whether or not
    // the open worked.
    av_dict_free(&options);
    if (status < 0)
    {
        error = "The file could not be opened: " + AVErrorText(status);
        source->m_Format = nullptr; // freed by a failed open
        delete source;
        return nullptr;
    }
    // Reads some packets ahead to fill in what the header may lack, such as frame rates and sizes,
    // which the code below and DescribeTracks rely on.
    status = avformat_find_stream_info(source->m_Format, nullptr);
    if (status < 0)
    {
        error = "The media could not be read: " + AVErrorText(status);
        delete source;
        return nullptr;
    }
    const int video = av_find_best_stream(source->m_Format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video >= 0)
    {
        AVStream* stream = source->m_Format->streams[video];
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        AVCodecContext* context = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
        // Failing to set up the decoder does not fail the open: m_Video stays null, and the video
        // methods then return false.
        if (context != nullptr && avcodec_parameters_to_context(context, stream->codecpar) >= 0 &&
            avcodec_open2(context, codec, nullptr) >= 0)
        {
            source->m_Video = context;
            source->m_VideoStream = video;
            source->m_TimeBase = av_q2d(stream->time_base);
            // The average rate is preferred, and the stream's base rate stands in when it is
            // unset. A rate of 30000/1001 gives a frame duration of about 0.03337 s.
            const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            if (rate.num > 0 && rate.den > 0)
                source->m_FrameDuration = 1.0 / av_q2d(rate);
        }
        else
            avcodec_free_context(&context);
    }
    source->m_Frame = av_frame_alloc();
    source->m_Packet = av_packet_alloc();
    return source;
}

// One opened audio track: its decoder, the converter to planar float and the queue between
// TakeAudioFrames, which appends, and PullAudio, which takes from the front.
struct MediaSource::AudioStream
{
    int stream = -1;
    int32_t trackID = 0;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    int channels = 0;
    int rate = 0;
    // Seconds per timestamp tick of the stream.
    double timeBase = 0;
    // Decoded frames not yet pulled, one plane per channel, from head on.
    std::vector<std::vector<float>> planes;
    // Index of the next sample to pull, the same in every plane. Moving it spares an erase on each
    // pull.
    size_t head = 0;
    // Samples before this media time are dropped (after a seek, which lands on a packet before it).
    double discardUntil = 0;
    // Samples per channel still waiting. The planes grow and shrink together, so the first speaks
    // for all.
    size_t Available() const { return planes.empty() ? 0 : planes[0].size() - head; }
};

// Also cleans up after an Open that stopped halfway, since FFmpeg's free functions accept null.
// The demuxer is closed before the I/O context that it reads through.
MediaSource::~MediaSource()
{
    for (AudioStream* audio : m_Audio)
    {
        swr_free(&audio->resampler);
        avcodec_free_context(&audio->codec);
        delete audio;
    }
    av_packet_free(&m_Packet);
    av_frame_free(&m_Frame);
    sws_freeContext(m_Scaler);
    avcodec_free_context(&m_Video);
    if (m_Format != nullptr)
        avformat_close_input(&m_Format);
    if (m_IO != nullptr)
    {
        // The buffer is freed through the context because FFmpeg may have replaced the one
        // allocated in Open, and freeing the context does not free its buffer.
        av_freep(&m_IO->buffer);
        avio_context_free(&m_IO);
    }
}

// Lists the video and audio streams in file order, whether or not they can be decoded.
void MediaSource::DescribeTracks(std::vector<AssetTrack>& tracks, Time& duration) const
{
    tracks.clear();
    duration = Time::Invalid();
    // The container's duration counts in microseconds: 2500000 becomes 2.5 s. When it is unknown,
    // the duration stays invalid.
    if (m_Format->duration > 0)
        duration = Time::Make(m_Format->duration, AV_TIME_BASE);
    for (unsigned i = 0; i < m_Format->nb_streams; ++i)
    {
        const AVStream* stream = m_Format->streams[i];
        const AVCodecParameters* parameters = stream->codecpar;
        AssetTrack track;
        // Stream index plus one, the numbering OpenAudio uses too. Skipped streams still count:
        // video, subtitles and audio give the track IDs 1 and 3.
        track.trackID = static_cast<int32_t>(i + 1);
        track.streamIndex = static_cast<int>(i);
        FormatDescription format;
        format.mediaSubType = parameters->codec_tag;
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO)
        {
            track.mediaType = kMediaTypeVideo;
            track.naturalWidth = parameters->width;
            track.naturalHeight = parameters->height;
            track.naturalTimeScale = stream->time_base.den;
            const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            track.nominalFrameRate = rate.den > 0 ? av_q2d(rate) : 0;
            if (parameters->codec_id == AV_CODEC_ID_PRORES && parameters->codec_tag == FourCC("ap4h"))
                format.depth = parameters->bits_per_coded_sample;
        }
        else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO)
        {
            track.mediaType = kMediaTypeAudio;
            track.naturalTimeScale = parameters->sample_rate;
            format.channelsPerFrame = static_cast<uint32_t>(parameters->ch_layout.nb_channels);
            format.sampleRate = parameters->sample_rate;
        }
        else
            continue;
        // The numerator is multiplied into the value so that the denominator can be the timescale:
        // 300 ticks of 1001/30000 become 300300/30000, or 10.01 s. A stream without a duration
        // takes the container's, which may be invalid.
        if (stream->duration > 0 && stream->time_base.den > 0)
            track.duration = Time::Make(stream->duration * stream->time_base.num, stream->time_base.den);
        else
            track.duration = duration;
        if (const AVDictionaryEntry* language = av_dict_get(stream->metadata, "language", nullptr, 0))
            if (std::strcmp(language->value, "und") != 0)
                track.languageCode = language->value;
        track.formatDescriptions.push_back(format);
        tracks.push_back(track);
    }
}

// Decodes the next video frame into m_Frame, feeding packets until the decoder gives one.
// Receiving clears m_Frame first, so even a call that returns false loses the frame held before;
// FrameAt keeps a clone for that reason.
bool MediaSource::DecodeOne()
{
    if (m_Video == nullptr)
        return false;
    for (;;)
    {
        const int received = avcodec_receive_frame(m_Video, m_Frame);
        if (received == 0)
        {
            // The best-effort timestamp also covers frames whose own timestamp is missing. A frame
            // with neither counts as 0 s.
            const int64_t pts = m_Frame->best_effort_timestamp != AV_NOPTS_VALUE ? m_Frame->best_effort_timestamp
                                                                                 : m_Frame->pts;
            m_FrameSeconds = pts != AV_NOPTS_VALUE ? static_cast<double>(pts) * m_TimeBase : 0.0;
            m_HaveFrame = true;
            return true;
        }
        if (received == AVERROR_EOF)
        {
            m_Ended = true;
            return false;
        }
        if (received != AVERROR(EAGAIN))
            return false;
        const int read = av_read_frame(m_Format, m_Packet);
        if (read < 0)
        {
            // A null packet starts draining: the decoder gives up the frames it still holds back
            // and then reports the end, which sets m_Ended above.
            avcodec_send_packet(m_Video, nullptr);
            continue;
        }
        if (m_Packet->stream_index == m_VideoStream)
            avcodec_send_packet(m_Video, m_Packet);
        // The decoder keeps its own reference to what it needs, and packets of other streams are
        // dropped here.
        av_packet_unref(m_Packet);
    }
}

// With video, one frame must really decode. Without it, a known decoder for some audio stream is
// enough, and nothing is decoded.
bool MediaSource::Decodes()
{
    if (m_Video == nullptr)
    {
        for (unsigned i = 0; i < m_Format->nb_streams; ++i)
            if (m_Format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
                avcodec_find_decoder(m_Format->streams[i]->codecpar->codec_id) != nullptr)
                return true;
        return false;
    }
    const bool decoded = m_HaveFrame || DecodeOne();
    // The trial consumed packets, so reading goes back to the start and the first frame is not
    // lost to the next caller.
    SeekTo(0);
    return decoded;
}

// Lands on a key frame at or before the time, so the frames decoded next may be earlier than asked
// for, and FrameAt walks on from there. At a time base of 1/15360, 2 s becomes tick 30720.
bool MediaSource::SeekTo(double seconds)
{
    if (m_Video == nullptr)
        return false;
    const int64_t target = static_cast<int64_t>(std::floor(seconds / m_TimeBase));
    if (av_seek_frame(m_Format, m_VideoStream, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(m_Format, m_VideoStream, 0, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    // Drops the frames and references of the old position and ends any draining; without this the
    // decoder would take no packets after the end was reached.
    avcodec_flush_buffers(m_Video);
    m_HaveFrame = false;
    m_Ended = false;
    m_FrameSeconds = -1;
    return true;
}

// Makes a BGRA buffer of the same size from the frame in m_Frame. The caller owns the result,
// which is null when the buffer or the scaler cannot be made.
cv::PixelBuffer* MediaSource::Convert(const cv::PixelBufferAttributes& attributes)
{
    const int width = m_Frame->width;
    const int height = m_Frame->height;
    cv::PixelBuffer* image = nullptr;
    if (cv::PixelBufferCreate(width, height, cv::kPixelFormat32BGRA, attributes, &image) != cv::kStatusSuccess)
        return nullptr;
    // Reuses the scaler while size and pixel format stay the same, and otherwise frees it and
    // makes another, so the result must replace m_Scaler.
    m_Scaler = sws_getCachedContext(m_Scaler, width, height, static_cast<AVPixelFormat>(m_Frame->format), width,
                                    height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (m_Scaler == nullptr)
    {
        image->release();
        return nullptr;
    }
    uint8_t* planes[4] = {image->baseAddress(), nullptr, nullptr, nullptr};
    // The stride is the buffer's own, as its rows may be longer than four bytes per pixel.
    int strides[4] = {static_cast<int>(image->bytesPerRow()), 0, 0, 0};
    sws_scale(m_Scaler, m_Frame->data, m_Frame->linesize, 0, height, planes, strides);
    return image;
}

// Finds the frame on show at a time. At 25 fps with the frame at 0.00 s held, asking for 0.05 s
// decodes the one at 0.04 s, which lasts until 0.08 s and is returned. A time before the first
// frame gives the first frame, and a time past the end gives the last. The frame stays held, so
// asking again for the same time decodes nothing.
bool MediaSource::FrameAt(double seconds, int64_t& frame, double& frameSeconds, cv::PixelBuffer** image,
                          const cv::PixelBufferAttributes& attributes)
{
    if (m_Video == nullptr)
        return false;
    const double epsilon = 1e-6;
    // Decoding only runs forward, so an earlier time needs a seek. The small tolerance keeps
    // rounding in the times from causing one.
    if (m_HaveFrame && seconds + epsilon < m_FrameSeconds)
        SeekTo(seconds);
    if (!m_HaveFrame && !DecodeOne())
    {
        // Past the last frame after a seek: start again from the beginning of the last stretch.
        if (!SeekTo(std::max(0.0, seconds - 1.0)) || !DecodeOne())
            return false;
    }
    // Keep the decoded frame until the next one starts after the time asked for.
    for (;;)
    {
        if (m_FrameSeconds + m_FrameDuration > seconds + epsilon)
            break;
        // A second reference to the same picture, not a copy of its pixels.
        AVFrame* keep = av_frame_clone(m_Frame);
        const double keepSeconds = m_FrameSeconds;
        if (!DecodeOne())
        {
            // There is no next frame, so the last one goes back into m_Frame and remains due
            // however late the time is.
            av_frame_unref(m_Frame);
            av_frame_move_ref(m_Frame, keep);
            av_frame_free(&keep);
            m_FrameSeconds = keepSeconds;
            m_HaveFrame = true;
            break;
        }
        // Reached when a frame lasts longer than the nominal duration. With frames at 0.00 and
        // 0.20 s and 0.05 s asked for, the first is still due.
        if (m_FrameSeconds > seconds + epsilon)
        {
            // Went one too far: the kept frame is the one due.
            AVFrame* next = av_frame_clone(m_Frame);
            const double nextSeconds = m_FrameSeconds;
            av_frame_unref(m_Frame);
            av_frame_move_ref(m_Frame, keep);
            av_frame_free(&keep);
            frameSeconds = keepSeconds;
            frame = static_cast<int64_t>(std::llround(keepSeconds / m_TimeBase));
            if (image != nullptr)
                *image = Convert(attributes);
            // Puts the later frame back after the conversion, which works on m_Frame, so that
            // decoding goes on from it and no frame is skipped.
            av_frame_unref(m_Frame);
            av_frame_move_ref(m_Frame, next);
            av_frame_free(&next);
            m_FrameSeconds = nextSeconds;
            return image == nullptr || *image != nullptr;
        }
        av_frame_free(&keep);
    }
    frameSeconds = m_FrameSeconds;
    // Turns seconds back into whole time-base ticks, which identify the frame; rounding removes
    // the floating-point error. At 1/12800, 0.04 s gives 512.
    frame = static_cast<int64_t>(std::llround(m_FrameSeconds / m_TimeBase));
    if (image != nullptr)
        *image = Convert(attributes);
    return image == nullptr || *image != nullptr;
}

// Hands out frames in order, starting with one already held. A true result speaks for the frame
// and its time; *image is null if the conversion failed.
bool MediaSource::NextFrame(double& frameSeconds, cv::PixelBuffer** image, const cv::PixelBufferAttributes& attributes)
{
    if (!m_HaveFrame && (m_Ended || !DecodeOne()))
        return false;
    frameSeconds = m_FrameSeconds;
    if (image != nullptr)
        *image = Convert(attributes);
    // Marks the frame as used, so the next call decodes another.
    m_HaveFrame = false;
    return true;
}
// Opens the audio streams that can be decoded and skips the others; true when at least one opened.
// Track numbers in the audio methods count opened tracks only, while the track ID keeps the
// stream's place in the file. Calls append to m_Audio, so a second one would open the tracks
// again.
bool MediaSource::OpenAudio()
{
    for (unsigned i = 0; i < m_Format->nb_streams; ++i)
    {
        const AVStream* stream = m_Format->streams[i];
        const AVCodecParameters* parameters = stream->codecpar;
        // Eight channels is the limit because TakeAudioFrames hands the converter a fixed array of
        // eight planes.
        if (parameters->codec_type != AVMEDIA_TYPE_AUDIO || parameters->ch_layout.nb_channels <= 0 ||
            parameters->ch_layout.nb_channels > 8 || parameters->sample_rate <= 0)
            continue;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        AVCodecContext* context = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
        if (context == nullptr || avcodec_parameters_to_context(context, parameters) < 0 ||
            avcodec_open2(context, codec, nullptr) < 0)
        {
            avcodec_free_context(&context);
            continue;
        }
        SwrContext* resampler = nullptr;
        // Only the sample format changes, to one float plane per channel; rate and channel layout
        // stay as decoded.
        if (swr_alloc_set_opts2(&resampler, &context->ch_layout, AV_SAMPLE_FMT_FLTP, context->sample_rate,
                                &context->ch_layout, context->sample_fmt, context->sample_rate, 0, nullptr) < 0 ||
            swr_init(resampler) < 0)
        {
            swr_free(&resampler);
            avcodec_free_context(&context);
            continue;
        }
        AudioStream* audio = new AudioStream;
        audio->stream = static_cast<int>(i);
        audio->trackID = static_cast<int32_t>(i + 1);
        audio->codec = context;
        audio->resampler = resampler;
        audio->channels = context->ch_layout.nb_channels;
        audio->rate = context->sample_rate;
        audio->timeBase = av_q2d(stream->time_base);
        audio->planes.resize(static_cast<size_t>(audio->channels));
        m_Audio.push_back(audio);
    }
    return !m_Audio.empty();
}

// An index out of range gives 0, which is no track's ID because IDs start at 1.
int32_t MediaSource::AudioTrackID(int track) const
{
    return track >= 0 && track < AudioTrackCount() ? m_Audio[track]->trackID : 0;
}

int MediaSource::AudioChannels(int track) const
{
    return track >= 0 && track < AudioTrackCount() ? m_Audio[track]->channels : 0;
}

int MediaSource::AudioRate(int track) const
{
    return track >= 0 && track < AudioTrackCount() ? m_Audio[track]->rate : 0;
}

// Moves the frames the decoder has ready into the track's queue, leaving out what lies before
// discardUntil.
void MediaSource::TakeAudioFrames(AudioStream& audio)
{
    while (avcodec_receive_frame(audio.codec, m_Frame) == 0)
    {
        const int64_t pts = m_Frame->best_effort_timestamp != AV_NOPTS_VALUE ? m_Frame->best_effort_timestamp
                                                                             : m_Frame->pts;
        long skip = 0;
        if (pts != AV_NOPTS_VALUE && audio.discardUntil > 0)
        {
            const double start = static_cast<double>(pts) * audio.timeBase;
            // With a seek to 2.0 s at 48000 Hz, a frame starting at 1.99 s loses its first 480
            // samples. Later frames give a negative number, raised to 0.
            skip = std::max(0L, std::lround((audio.discardUntil - start) * audio.rate));
        }
        // An upper bound on what the conversion can produce; the count it really made comes back
        // below.
        const int room = swr_get_out_samples(audio.resampler, m_Frame->nb_samples);
        if (room > 0)
        {
            std::vector<std::vector<float>> converted(static_cast<size_t>(audio.channels),
                                                      std::vector<float>(static_cast<size_t>(room)));
            uint8_t* out[8] = {};
            for (int c = 0; c < audio.channels; ++c)
                out[c] = reinterpret_cast<uint8_t*>(converted[c].data());
            const int made = swr_convert(audio.resampler, out, room, const_cast<const uint8_t**>(m_Frame->extended_data),
                                         m_Frame->nb_samples);
            // Also false for a frame wholly before the seek time (1024 samples with 1440 to skip)
            // and for a failed conversion, whose result is negative.
            if (made > skip)
                for (int c = 0; c < audio.channels; ++c)
                    audio.planes[c].insert(audio.planes[c].end(), converted[c].begin() + skip,
                                           converted[c].begin() + made);
        }
        av_frame_unref(m_Frame);
    }
}

// Reads one packet and queues its samples for whichever track it belongs to, so pulling one track
// also fills the others. True means that reading went on, not that samples came.
bool MediaSource::ReadAudioPacket()
{
    if (m_AudioEnded)
        return false;
    if (av_read_frame(m_Format, m_Packet) < 0)
    {
        // Drains what the decoders still hold.
        for (AudioStream* audio : m_Audio)
        {
            avcodec_send_packet(audio->codec, nullptr);
            TakeAudioFrames(*audio);
        }
        m_AudioEnded = true;
        // Still true, so that PullAudio looks once more at what the draining added; the next call
        // returns false.
        return true;
    }
    for (AudioStream* audio : m_Audio)
        if (audio->stream == m_Packet->stream_index)
        {
            if (avcodec_send_packet(audio->codec, m_Packet) >= 0)
                TakeAudioFrames(*audio);
            break;
        }
    av_packet_unref(m_Packet);
    return true;
}

// Copies up to the given number of samples per channel into planes, which needs one pointer for
// each of the track's channels. Fewer come back only when the media has run out, and the rest of
// the planes is left untouched.
long MediaSource::PullAudio(int track, long frames, float* const* planes)
{
    if (track < 0 || track >= AudioTrackCount() || frames <= 0)
        return 0;
    AudioStream& audio = *m_Audio[track];
    while (audio.Available() < static_cast<size_t>(frames) && ReadAudioPacket())
    {
    }
    const long take = std::min<long>(frames, static_cast<long>(audio.Available()));
    for (int c = 0; c < audio.channels; ++c)
        std::memcpy(planes[c], audio.planes[c].data() + audio.head, sizeof(float) * static_cast<size_t>(take));
    audio.head += static_cast<size_t>(take);
    // Pulled samples go once they outweigh what is left.
    if (audio.head > 0 && audio.head >= audio.Available())
    {
        // Waiting until then keeps the moving cheap: with 3072 samples queued, nothing is erased
        // at head 1024, but at 2048 the 1024 left move to the front.
        for (std::vector<float>& plane : audio.planes)
            plane.erase(plane.begin(), plane.begin() + static_cast<std::ptrdiff_t>(audio.head));
        audio.head = 0;
    }
    return take;
}

// Restarts all audio tracks at a time, with negative times taken as 0. Queues and decoders are
// emptied so that no sound from the old position follows.
void MediaSource::SeekAudio(double seconds)
{
    seconds = std::max(seconds, 0.0);
    // Stream -1 means that the time is in microseconds, not in a stream's ticks: 1.5 s becomes
    // 1500000.
    av_seek_frame(m_Format, -1, static_cast<int64_t>(seconds * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
    for (AudioStream* audio : m_Audio)
    {
        avcodec_flush_buffers(audio->codec);
        for (std::vector<float>& plane : audio->planes)
            plane.clear();
        audio->head = 0;
        audio->discardUntil = seconds;
    }
    // Lets reading start again after the end had been reached.
    m_AudioEnded = false;
}
} // namespace avf
