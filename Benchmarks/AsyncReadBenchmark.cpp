/*
 * Measures reads of 4096 and 65536 bytes from six temporary files, through AsyncReadManager and
 * through plain POSIX calls. Every benchmark takes its file from a running counter and its offset
 * from OffsetOf, so all of them follow the same access pattern. main creates the files before the
 * benchmarks run, since they index s_Paths directly, and removes them afterwards.
 */
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/FileSystem/AsyncRead/AsyncReadManager.h"
#include "Runtime/FileSystem/FileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

// Small reads spread over a few files, the pattern of a loading scene: the manager's cache of open
// files against opening each file for every read (what the cache saves) and against pread on a file
// kept open (the floor).

namespace
{
const int kFileCount = 6;
const size_t kFileSize = 1 << 20;
// Filled once by MakeFiles and left unchanged while benchmarks run, so the c_str() pointers placed
// in requests stay valid.
std::vector<std::string> s_Paths;

void MakeFiles()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/plimoread-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable copy with its own
    // terminating null.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        std::abort();
    const std::string folder = buffer.data();
    std::vector<char> content(kFileSize, 'x');
    for (int i = 0; i < kFileCount; ++i)
    {
        s_Paths.push_back(folder + "/file" + std::to_string(i));
        FILE* file = std::fopen(s_Paths.back().c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
}

// rmdir only removes an empty folder, so the files go first. The folder's name is the first path
// up to its last slash.
void RemoveFiles()
{
    for (const std::string& path : s_Paths)
        ::unlink(path.c_str());
    if (!s_Paths.empty())
        ::rmdir(s_Paths[0].substr(0, s_Paths[0].rfind('/')).c_str());
}

// Spreads offsets while keeping the whole read inside the file; size must be smaller than
// kFileSize. With 4096 bytes the modulus is 1044480, so i = 1 gives 506816, i = 2 gives 1013632
// and i = 3 wraps to 475968.
uint64_t OffsetOf(uint64_t i, uint64_t size)
{
    return (i * 7919 * 64) % (kFileSize - size);
}

void BM_AsyncRead_ReadNow(benchmark::State& state)
{
    const uint64_t size = static_cast<uint64_t>(state.range(0));
    // Start is not called here, unlike in the queued benchmark: ReadNow is called directly and no
    // request is queued.
    AsyncReadManager manager;
    std::vector<char> buffer(size);
    AsyncReadRequest request;
    request.buffer = buffer.data();
    request.size = size;
    uint64_t i = 0;
    for (auto _ : state)
    {
        request.path = s_Paths[i % kFileCount].c_str();
        request.offset = OffsetOf(i++, size);
        manager.ReadNow(request);
        benchmark::DoNotOptimize(request.status);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// Queues eight reads, then waits for them all, so one iteration counts as eight reads in the byte
// total.
void BM_AsyncRead_Queued(benchmark::State& state)
{
    const uint64_t size = static_cast<uint64_t>(state.range(0));
    AsyncReadManager manager;
    manager.Start();
    std::vector<char> buffer(size * 8);
    AsyncReadRequest requests[8];
    uint64_t i = 0;
    for (auto _ : state)
    {
        for (int k = 0; k < 8; ++k)
        {
            requests[k].path = s_Paths[i % kFileCount].c_str();
            requests[k].offset = OffsetOf(i++, size);
            requests[k].size = size;
            // Each request gets its own slice of the buffer, as several may be in progress
            // together.
            requests[k].buffer = buffer.data() + k * size;
            manager.Request(requests[k]);
        }
        // All eight must finish before the next iteration, which reuses the same request objects
        // and buffer slices.
        for (AsyncReadRequest& request : requests)
            manager.Wait(request);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size * 8));
}

void BM_Posix_OpenReadClose(benchmark::State& state)
{
    const uint64_t size = static_cast<uint64_t>(state.range(0));
    std::vector<char> buffer(size);
    uint64_t i = 0;
    for (auto _ : state)
    {
        const int descriptor = ::open(s_Paths[i % kFileCount].c_str(), O_RDONLY);
        benchmark::DoNotOptimize(
            ::pread(descriptor, buffer.data(), size, static_cast<off_t>(OffsetOf(i++, size))));
        ::close(descriptor);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_Posix_PreadOpenFile(benchmark::State& state)
{
    const uint64_t size = static_cast<uint64_t>(state.range(0));
    std::vector<char> buffer(size);
    // Opened before the timing loop, so only the pread itself is measured.
    int descriptors[kFileCount];
    for (int k = 0; k < kFileCount; ++k)
        descriptors[k] = ::open(s_Paths[k].c_str(), O_RDONLY);
    uint64_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            ::pread(descriptors[i % kFileCount], buffer.data(), size, static_cast<off_t>(OffsetOf(i, size))));
        // Both the descriptor and the offset above use i within one call, and the order of
        // evaluating arguments is not fixed, so the increment stands apart.
        ++i;
    }
    for (int descriptor : descriptors)
        ::close(descriptor);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// Each Arg value is appended to the benchmark's name, giving names such as
// BM_AsyncRead_ReadNow/4096 that main's ratio list uses.
BENCHMARK(BM_AsyncRead_ReadNow)->Arg(4096)->Arg(65536);
BENCHMARK(BM_Posix_OpenReadClose)->Arg(4096)->Arg(65536);
BENCHMARK(BM_Posix_PreadOpenFile)->Arg(4096)->Arg(65536);
BENCHMARK(BM_AsyncRead_Queued)->Arg(4096);
} // namespace

int main(int argc, char** argv)
{
    ParseCommandLine(argc, argv);
    InitializeMemoryManager();
    benchmark::Initialize(&argc, argv);
    CreateFileSystem();
    MakeFiles();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios({{"BM_AsyncRead_ReadNow/4096", "BM_Posix_OpenReadClose/4096"},
                          {"BM_AsyncRead_ReadNow/65536", "BM_Posix_OpenReadClose/65536"},
                          {"BM_AsyncRead_ReadNow/4096", "BM_Posix_PreadOpenFile/4096"},
                          {"BM_AsyncRead_ReadNow/65536", "BM_Posix_PreadOpenFile/65536"}});
    RemoveFiles();
    DestroyFileSystem();
    benchmark::Shutdown();
    return 0;
}
