#!/usr/bin/env bash
# Builds the engine with AddressSanitizer and UndefinedBehaviorSanitizer, every memory label served
# from the system heap so the sanitizers see each block, and runs every test. The core tests are also
# built with ThreadSanitizer, which runs the thread, lock-free and job tests, and every fuzz target runs
# for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash Tools/setup.sh

jobs=$(nproc)
build=build/ci
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
    -DPLIMO_SANITIZE=address,undefined -DPLIMO_SYSTEM_HEAP=ON
cmake --build "$build" -j "$jobs"

tsan=build/tsan
cmake -S . -B "$tsan" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
    -DPLIMO_SANITIZE=thread -DPLIMO_SYSTEM_HEAP=ON -DPLIMO_BUILD_BENCHMARKS=OFF
cmake --build "$tsan" -j "$jobs" --target PlimoCoreTests PlimoSceneGraphTests PlimoFileSystemTests \
    PlimoSerializationTests
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:allocator_may_return_null=1
# The self-join case is left out: its thread detaches itself, which this ThreadSanitizer cannot follow.
"$tsan"/Runtime/Core/PlimoCoreTests --gtest_filter='Thread*:Mutex*:Semaphore*:CountingSemaphore*:ReaderWriterLock*:'\
'AtomicStack*:AtomicQueue*:WorkerJobQueue*:JobSystem*:BackgroundTaskQueue*:TLSAllocator*:ThreadsafeLinearAllocator*:'\
'DefaultHeap*:SystemHeap*:PooledHeap*:HeapsAcrossThreads*:ThreadBlockCache*:StandardManager*:-Thread.JoiningItselfIsReportedAndDoesNotBlock'
"$tsan"/Runtime/SceneGraph/PlimoSceneGraphTests --gtest_filter='*OtherThreads*:*Concurrent*:TransformChangeCollectionJobs.*'
"$tsan"/Runtime/Serialization/PlimoSerializationTests --gtest_filter='PersistentManager*:PreloadManager*:'\
'PersistentLoadingTest.TwoThreads*:PersistentLoadingTest.BatchFromTheLoadingThread*:BatchDeleteTest.*:AsyncOperation.*:'\
'LoadedObjectQueueTest.*:SceneLoadingTest.*'
"$tsan"/Runtime/FileSystem/PlimoFileSystemTests --gtest_filter='AsyncReadManager*:LocalCache*:LimitedCache*:'\
'AdvertisingIdentifierRequest*:AssetBundleManagerTest.Queries*:ArchiveStorageReader*'

# The fuzz targets, built with clang and run side by side for a bounded time.
fuzz=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$fuzz" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
    -DPLIMO_SANITIZE=address,undefined -DPLIMO_SYSTEM_HEAP=ON -DPLIMO_BUILD_FUZZERS=ON \
    -DPLIMO_BUILD_TESTS=OFF -DPLIMO_BUILD_BENCHMARKS=OFF
cmake --build "$fuzz" -j "$jobs" --target fuzzers
ASAN_OPTIONS=allocator_may_return_null=1 bash Tools/run-fuzzers.sh "$fuzz" "${PLIMO_FUZZ_SECONDS:-60}"

# The player runs headless on both sample bundles, loose and packed, and must quit cleanly.
for bundle in SampleBundle SampleBundlePacked; do
    "$build"/Classes/plimo-player -batchmode -frames 200 -bundle "$build/$bundle"
done

# The full run last, so its summary closes the output.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600
