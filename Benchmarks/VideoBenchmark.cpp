// Frames of a 640 x 360 clip pulled through the media loader, frame by frame at the clip's times, against
// decoding and converting the same frames to BGRA with libavcodec and libswscale directly.

#include "Benchmarks/BenchmarkRatios.h"
#include "Classes/Video/AVFoundationMediaLoader.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Runtime/Audio/Video/AVFoundationVideoPlayback.h"
#include "Tools/ClipWriter/ClipWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
const int kFrames = 300;
const int kRate = 30;

// The clip is written on the first call and later calls return the same path, so both benchmarks
// decode the same file.
const std::string& BenchmarkClip()
{
    static const std::string path = [] {
        const std::string file = "/tmp/video-benchmark-" + std::to_string(getpid()) + ".mov";
        ClipSettings settings;
        settings.width = 640;
        settings.height = 360;
        // 300 frames at 30 per second make a clip of 10 seconds.
        settings.frameRate = kRate;
        settings.frames = kFrames;
        settings.toneHertz = 0;
        settings.flat = false;
        std::string error;
        if (!WriteClip(file, settings, error))
            std::fprintf(stderr, "VideoBenchmark: %s\n", error.c_str());
        return file;
    }();
    return path;
}

void BM_Loader_CopyPixelBufferForItemTime(benchmark::State& state)
{
    // The loader is given a pointer to priv, which points to playback, so both must outlive it; it
    // is released at the end of this function.
    AVFoundationVideoPlayback playback;
    PlayerPriv priv;
    priv.playback = &playback;
    AVFoundationMediaLoader* loader = AVFoundationMediaLoader::Create(&priv, false);
    loader->OpenWithURL(BenchmarkClip().c_str());
    // This thread has to drain the main queue itself, or work posted there for the loader would
    // never run. The failed status ends the wait too; a loader that then yields no frames is
    // caught by the count below.
    while (!loader->IsReady() && loader->GetStatus() != AVFoundationMediaLoader::kStatusFailed)
    {
        dispatch::DrainMainQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto _ : state)
    {
        int pulled = 0;
        // Time k / 30 is the start of frame k, so frame 45 is asked for at 1.5 seconds.
        for (int k = 0; k < kFrames; ++k)
            if (cv::PixelBuffer* frame = loader->CopyPixelBufferForItemTime(avf::Time::Make(k, kRate)))
            {
                ++pulled;
                benchmark::DoNotOptimize(frame->baseAddress());
                // The copy call hands over a reference, which has to be given back for every
                // frame.
                frame->release();
            }
        // Missing frames would mean less work in the same measurement, so the result is marked as
        // an error.
        if (pulled != kFrames)
            state.SkipWithError("not every frame came");
    }
    // Work already queued may still use the loader, priv or playback. Output is stopped first,
    // then the background queues finish, then whatever they posted to the main queue runs, and
    // only then is the loader released.
    loader->StopOutput();
    dispatch::WaitForGlobalQueues();
    dispatch::DrainMainQueue();
    loader->Release();
}
// Repetitions add "/repeats:3" to the reported name, which main uses to find the pair.
BENCHMARK(BM_Loader_CopyPixelBufferForItemTime)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_Direct_DecodeAndConvert(benchmark::State& state)
{
    // The demuxer is read to its end in each iteration, so each one opens the file and the decoder
    // afresh, inside the timing.
    for (auto _ : state)
    {
        AVFormatContext* format = nullptr;
        avformat_open_input(&format, BenchmarkClip().c_str(), nullptr, nullptr);
        avformat_find_stream_info(format, nullptr);
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
        avcodec_open2(context, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        SwsContext* scaler = nullptr;
        std::vector<uint8_t> bgra(640 * 360 * 4);
        int converted = 0;
        while (av_read_frame(format, packet) >= 0)
        {
            // Packets of other streams are passed over. One packet may give no frame or several,
            // so the decoder is emptied before the next is sent.
            if (packet->stream_index == stream && avcodec_send_packet(context, packet) >= 0)
                while (avcodec_receive_frame(context, frame) == 0)
                {
                    // Returns the same context as long as sizes and format stay the same, so the
                    // scaler is set up once per iteration and not for each frame.
                    scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                                  static_cast<AVPixelFormat>(frame->format), frame->width,
                                                  frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
                    uint8_t* planes[4] = {bgra.data(), nullptr, nullptr, nullptr};
                    // BGRA is packed into one plane, with rows of 640 * 4 = 2560 bytes. The buffer
                    // is sized for 640 x 360, so the clip's size must not change without it.
                    int strides[4] = {640 * 4, 0, 0, 0};
                    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
                    benchmark::DoNotOptimize(bgra.data());
                    ++converted;
                }
            // Lets go of the packet's data before av_read_frame fills it again.
            av_packet_unref(packet);
        }
        if (converted != kFrames)
            state.SkipWithError("not every frame decoded");
        // scaler is still null if no frame was decoded, which sws_freeContext accepts.
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        avformat_close_input(&format);
    }
}
BENCHMARK(BM_Direct_DecodeAndConvert)->Unit(benchmark::kMillisecond)->Repetitions(3);
} // namespace

int main(int argc, char** argv)
{
    KeepOnCurrentProcessor();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_Loader_CopyPixelBufferForItemTime/repeats:3", "BM_Direct_DecodeAndConvert/repeats:3"}});
    // Removed only after all runs, since the direct benchmark opens the file again in every
    // iteration.
    std::remove(BenchmarkClip().c_str());
    benchmark::Shutdown();
    return 0;
}
