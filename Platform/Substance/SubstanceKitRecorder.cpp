/*
 * Keeps one process-wide log of calls and a list of failure rules, both behind a single mutex.
 * Each recorded call is appended first and then matched against the rules, so a call made to fail
 * is in the log too.
 */
#include "Platform/Substance/SubstanceKitRecorder.h"

#include <deque>
#include <mutex>

namespace
{
struct FailureRule
{
    std::string name;
    uint32_t code;
    uint32_t skip;
    bool repeat;
};

struct Recorder
{
    std::mutex lock;
    std::deque<SubstanceKitCall> calls;
    std::vector<FailureRule> failures;
};

// Built on first use, so it works whatever order static objects start in.
Recorder& GetRecorder()
{
    static Recorder recorder;
    return recorder;
}
} // namespace

std::vector<SubstanceKitCall> GetSubstanceKitCalls()
{
    Recorder& recorder = GetRecorder();
    std::lock_guard<std::mutex> guard(recorder.lock);
    return std::vector<SubstanceKitCall>(recorder.calls.begin(), recorder.calls.end());
}

std::vector<std::string> GetSubstanceKitCallNames()
{
    std::vector<std::string> names;
    // Loops over a copy, taken under the lock.
    for (const SubstanceKitCall& call : GetSubstanceKitCalls())
        names.push_back(call.name);
    return names;
}

void ClearSubstanceKitCalls()
{
    Recorder& recorder = GetRecorder();
    std::lock_guard<std::mutex> guard(recorder.lock);
    recorder.calls.clear();
}

void FailSubstanceKitCall(const char* name, uint32_t code, uint32_t skip, bool repeat)
{
    Recorder& recorder = GetRecorder();
    std::lock_guard<std::mutex> guard(recorder.lock);
    // Dropping the old rule first keeps at most one rule per name.
    std::erase_if(recorder.failures, [&](const FailureRule& rule) { return rule.name == name; });
    if (code != 0)
        recorder.failures.push_back({name, code, skip, repeat});
}

void ClearSubstanceKitFailures()
{
    Recorder& recorder = GetRecorder();
    std::lock_guard<std::mutex> guard(recorder.lock);
    recorder.failures.clear();
}

uint32_t RecordSubstanceKitCall(const char* name, std::vector<uint32_t> values)
{
    Recorder& recorder = GetRecorder();
    std::lock_guard<std::mutex> guard(recorder.lock);
    // The player runs the stand-in too, and nothing there clears the record: keep only the latest calls.
    if (recorder.calls.size() >= kSubstanceKitRecordedCallLimit)
        recorder.calls.pop_front();
    recorder.calls.push_back({name, std::move(values)});
    for (size_t i = 0; i < recorder.failures.size(); ++i)
    {
        FailureRule& rule = recorder.failures[i];
        if (rule.name != name)
            continue;
        // With a skip of 2 and no repeat, the first two calls answer 0, the third the code and the
        // fourth 0 again.
        if (rule.skip > 0)
        {
            --rule.skip;
            return 0;
        }
        // Copied out because erasing the rule ends the reference.
        uint32_t code = rule.code;
        if (!rule.repeat)
            recorder.failures.erase(recorder.failures.begin() + static_cast<std::ptrdiff_t>(i));
        return code;
    }
    return 0;
}
