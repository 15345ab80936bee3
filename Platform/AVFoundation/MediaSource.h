#pragma once

#include "Platform/AVFoundation/AVFoundation.h"

#include <string>
#include <vector>

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace avf
{
// One decoding session of a clip's bytes over libavformat: a file, an http URL, or the resource loader's
// delegate behind a custom I/O context. Video frames come out as BGRA pixel buffers in order of time.
class MediaSource
{
public:
    // Null, with the reason in error, when the bytes do not open as media.
    static MediaSource* Open(const URL& url, ResourceLoader* loader, std::string& error);
    ~MediaSource();
    MediaSource(const MediaSource&) = delete;
    MediaSource& operator=(const MediaSource&) = delete;

    void DescribeTracks(std::vector<AssetTrack>& tracks, Time& duration) const;
    bool HasVideo() const { return m_VideoStream >= 0; }
    // Whether the first picture decodes (with no video: whether an audio track can be decoded); the
    // session is left at its start.
    bool Decodes();
    double FrameDuration() const { return m_FrameDuration; }

    // The frame due at that media time (the last one starting at or before it): its number (its
    // presentation time in stream units) and, when image is given, a new BGRA buffer of it. False when
    // there is no video or nothing decodes.
    bool FrameAt(double seconds, int64_t& frame, double& frameSeconds, cv::PixelBuffer** image,
                 const cv::PixelBufferAttributes& attributes);
    // The next frame in order; false at the end.
    bool NextFrame(double& frameSeconds, cv::PixelBuffer** image, const cv::PixelBufferAttributes& attributes);

    // Audio: a session opened for sound decodes every audio track in one pass over the bytes, each to
    // non-interleaved float at the track's own rate and channel count. False without a decodable track.
    bool OpenAudio();
    int AudioTrackCount() const { return static_cast<int>(m_Audio.size()); }
    int32_t AudioTrackID(int track) const;
    int AudioChannels(int track) const;
    int AudioRate(int track) const;
    // Up to frames of the track into one plane per channel; fewer only at the end of the track.
    long PullAudio(int track, long frames, float* const* planes);
    // The next pull starts at that media time.
    void SeekAudio(double seconds);

private:
    struct AudioStream;
    bool ReadAudioPacket();
    void TakeAudioFrames(AudioStream& stream);

    MediaSource() = default;
    bool DecodeOne();
    bool SeekTo(double seconds);
    cv::PixelBuffer* Convert(const cv::PixelBufferAttributes& attributes);
    static int ReadPacket(void* opaque, uint8_t* buffer, int size);
    static int64_t SeekIO(void* opaque, int64_t offset, int whence);

    URL m_URL;
    ResourceLoader* m_Loader = nullptr;
    int64_t m_Position = 0;
    int64_t m_Length = -1;
    AVFormatContext* m_Format = nullptr;
    AVIOContext* m_IO = nullptr;
    AVCodecContext* m_Video = nullptr;
    SwsContext* m_Scaler = nullptr;
    AVFrame* m_Frame = nullptr;
    AVPacket* m_Packet = nullptr;
    int m_VideoStream = -1;
    double m_TimeBase = 0;
    double m_FrameDuration = 0.1;
    // The frame in m_Frame: decoded and not yet passed.
    bool m_HaveFrame = false;
    bool m_Ended = false;
    double m_FrameSeconds = -1;
    std::vector<AudioStream*> m_Audio;
    bool m_AudioEnded = false;
};
} // namespace avf
