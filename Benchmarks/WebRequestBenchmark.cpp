/*
 * Measures what a web request adds on top of a plain curl transfer by timing both against the same
 * server in this process. main starts the server and publishes it through g_Server, which both
 * benchmark bodies read for their URL, so the pointer has to be set before the benchmarks run.
 * Each pass builds a fresh request or curl handle, downloads the body, checks the byte count and
 * tears everything down again, so setup and teardown are part of the timing. The reporter then
 * prints the ratio of the two real times.
 */
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Jobs/BackgroundTaskQueue.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Networking/Testing/LoopbackHttpServer.h"
#include "Runtime/Networking/WebRequest/PlimoWebRequest.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <thread>

// A 16 MiB download from the loopback server: through a web request into a download handler that
// counts the bytes, and the same transfer with curl's easy interface and a counting write callback.
// Both sides pay for the loopback socket and the server; the ratio is the request's own cost.

namespace
{
constexpr size_t kBodySize = 16 * 1024 * 1024;

LoopbackHttpServer* g_Server = nullptr;

class CountingDownloadHandler : public DownloadHandler
{
public:
    uint32_t ReceiveData(const void*, uint32_t length) override
    {
        // An atomic add keeps the count whole when the bytes arrive on another thread. Relaxed
        // order is enough for the sum itself, since no other data is published through the
        // counter.
        m_ReceivedBytes.fetch_add(length, std::memory_order_relaxed);
        // Reports the whole block as consumed.
        return length;
    }
    void ReceiveContentLength(uint64_t length) override { m_Expected = length; }
    void CompleteContent() override {}
    uint64_t GetExpectedLength() const override { return m_Expected; }
    float GetProgress() const override { return 0.0f; }

private:
    uint64_t m_Expected = 0;
};

void BM_WebRequest_Download16MiB(benchmark::State& state)
{
    const std::string url = g_Server->URL("/big");
    for (auto _ : state)
    {
        PlimoWebRequest* request = PLIMO_NEW(PlimoWebRequest, kMemWebRequest)();
        CountingDownloadHandler* handler = PLIMO_NEW(CountingDownloadHandler, kMemWebRequest)();
        request->SetURL(url.c_str());
        request->SetDownloadHandler(handler);
        request->Begin();
        // IsDone alone is not enough: the loop also waits until this function holds the last
        // reference to the request, so nobody else is still using it when the count is read and
        // the objects are released. Polling every 200 microseconds can add about that much to a
        // pass.
        while (!request->IsDone() || request->GetRefCount() != 1)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (handler->GetReceivedBytes() != kBodySize || request->GetResponseCode() != 200)
            state.SkipWithError("the request did not receive the whole body");
        handler->Release();
        request->Release();
    }
    // The product is widened to 64 bits first: 128 passes of 16777216 bytes already make
    // 2147483648, one more than a signed 32-bit integer holds.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}

size_t CountBytes(char*, size_t size, size_t count, void* total)
{
    *static_cast<size_t*>(total) += size * count;
    // curl treats any other return value as a write error and aborts the transfer, so the full
    // size must come back.
    return size * count;
}

void BM_Curl_Download16MiB(benchmark::State& state)
{
    const std::string url = g_Server->URL("/big");
    for (auto _ : state)
    {
        size_t total = 0;
        // A new handle per pass starts with an empty connection cache, so each download opens its
        // own connection and pays for it.
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CountBytes);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &total);
        // curl_easy_setopt is variadic and reads this option as a long, hence the L suffix.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        if (curl_easy_perform(easy) != CURLE_OK || total != kBodySize)
            state.SkipWithError("curl did not receive the whole body");
        curl_easy_cleanup(easy);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}

// The transfer may run on other threads, so wall time is compared rather than this thread's
// processor time. UseRealTime also appends "/real_time" to the reported name, which the names
// given to PrintRatios in main must match.
BENCHMARK(BM_WebRequest_Download16MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Curl_Download16MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    ParseCommandLine(argc, argv);
    InitializeMemoryManager();
    CreateBackgroundTaskQueue();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    LoopbackHttpServer server;
    LoopbackRoute big;
    big.path = "/big";
    // The pattern is 64 characters long, so 16 MiB is exactly 262144 repeats with no partial one
    // at the end.
    big.body = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/";
    big.repeatBodyTo = kBodySize;
    server.AddRoute(big);
    LoopbackHttpServer::Limits limits;
    // The benchmark library chooses the number of passes at run time, so the limits leave plenty
    // of room; the deadline comes to 1800000 ms, half an hour.
    limits.maxConnections = 100000;
    limits.deadlineMs = 30 * 60 * 1000;
    if (!server.Start(limits))
        return 1;
    g_Server = &server;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Time per download: at most 1.15 of curl's own.
    reporter.PrintRatios({{"BM_WebRequest_Download16MiB/real_time", "BM_Curl_Download16MiB/real_time"}});
    server.Stop();
    curl_global_cleanup();
    DestroyBackgroundTaskQueue();
    benchmark::Shutdown();
    return 0;
}
