/*
 * Measures turning the same event list into JSON text and back by two routes. On the engine side
 * the record types describe themselves through a Transfer template, which the write and read
 * transfers both drive; on the RapidJSON side every member is spelled out by hand. Events builds
 * the list once, and EngineText turns it into the text that both read benchmarks parse, so the two
 * readers get identical input. The keys in Transfer and in the handwritten code must therefore
 * agree: the handwritten reader silently skips a key it cannot find.
 */
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/CoreString.h"
#include "Runtime/ScriptSerialization/Json/JsonReadTransfer.h"
#include "Runtime/ScriptSerialization/Json/JsonWriteTransfer.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>
#include <vector>

// A batch of 1,000 analytics-style event records written and read through the JSON back ends, beside
// RapidJSON's Writer and Document used directly on the same records.
namespace
{
struct EventParameters
{
    int32_t level = 0;
    core::string mode;
    bool won = false;

    static const char* GetTypeString() { return "EventParameters"; }
    // One template serves both directions: members are passed by reference, and the type of the
    // transfer decides whether they are read or written.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(level, "level");
        transfer.Transfer(mode, "mode");
        transfer.Transfer(won, "won");
    }
};

struct EventRecord
{
    core::string type;
    core::string userID;
    core::string sessionID;
    // The zero defaults matter to the handwritten reader, which leaves a field as it was when its
    // key is absent or has the wrong kind.
    int64_t timestamp = 0;
    uint64_t sequence = 0;
    int32_t platform = 0;
    bool debug = false;
    EventParameters parameters;

    static const char* GetTypeString() { return "EventRecord"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(type, "type");
        // Several keys differ from their member names (userid, ts, seq, params), and
        // RapidJsonWrite and RapidJsonRead repeat these exact spellings.
        transfer.Transfer(userID, "userid");
        transfer.Transfer(sessionID, "sessionid");
        transfer.Transfer(timestamp, "ts");
        transfer.Transfer(sequence, "seq");
        transfer.Transfer(platform, "platform");
        transfer.Transfer(debug, "debug");
        // The parameters have a Transfer of their own and form a nested object under this key.
        transfer.Transfer(parameters, "params");
    }
};

const int kEventCount = 1000;

std::vector<EventRecord> MakeEvents()
{
    std::vector<EventRecord> events(kEventCount);
    for (int i = 0; i < kEventCount; ++i)
    {
        EventRecord& e = events[i];
        // Indices 0, 3, 6 and so on get the first name, which makes 334 of the 1,000 records.
        e.type = i % 3 == 0 ? "level_complete" : "custom";
        e.userID = "5f1c2a9e8b7d4c3e2f1a0b9c8d7e6f5a";
        // A number kept as text, so it takes the string path on both sides.
        e.sessionID = "-4611686018427387904";
        // Too large for 32 bits, so the timestamp needs the 64-bit path.
        e.timestamp = 1700000000000ll + i;
        // These values lie above the signed 64-bit maximum, so they must be handled as unsigned.
        // The remainder keeps the sum from wrapping: the largest is 18446744073709551599, 16 below
        // the unsigned maximum, and index 600 starts again at the base value.
        e.sequence = 18446744073709551000ull + static_cast<uint64_t>(i % 600);
        e.platform = 8;
        e.debug = (i & 1) != 0;
        e.parameters.level = i;
        e.parameters.mode = "campaign";
        // False for indices 0, 5, 10 and so on, 200 records in all.
        e.parameters.won = (i % 5) != 0;
    }
    return events;
}

const std::vector<EventRecord>& Events()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Callers fetch it before their timed loops, which keeps construction out of the
    // figures.
    static const std::vector<EventRecord> events = MakeEvents();
    return events;
}

core::string EngineText()
{
    // A copy is needed because Transfer is a non-const member function, while Events hands out a
    // const list.
    std::vector<EventRecord> events = Events();
    JsonWriteTransfer writer;
    writer.TransferArray(events, "events");
    core::string text;
    writer.WriteText(text);
    return text;
}

void EngineWrite(benchmark::State& state)
{
    std::vector<EventRecord> events = Events();
    for (auto _ : state)
    {
        // Writer and text are new in each iteration, so their setup and release are timed along
        // with the conversion.
        JsonWriteTransfer writer;
        writer.TransferArray(events, "events");
        core::string text;
        writer.WriteText(text);
        benchmark::DoNotOptimize(text.c_str());
    }
    state.SetItemsProcessed(state.iterations() * kEventCount);
}
BENCHMARK(EngineWrite);

void RapidJsonWrite(benchmark::State& state)
{
    const std::vector<EventRecord>& events = Events();
    for (auto _ : state)
    {
        // The document's allocator holds the copied strings and the member storage, and releases
        // them together when the iteration ends.
        rapidjson::Document document(rapidjson::kObjectType);
        rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
        rapidjson::Value list(rapidjson::kArrayType);
        for (const EventRecord& e : events)
        {
            rapidjson::Value record(rapidjson::kObjectType);
            // Passing the allocator makes RapidJSON copy the string value. The key is a literal,
            // which it only refers to.
            record.AddMember("type", rapidjson::Value(e.type.c_str(), allocator), allocator);
            record.AddMember("userid", rapidjson::Value(e.userID.c_str(), allocator), allocator);
            record.AddMember("sessionid", rapidjson::Value(e.sessionID.c_str(), allocator), allocator);
            record.AddMember("ts", rapidjson::Value(static_cast<int64_t>(e.timestamp)), allocator);
            record.AddMember("seq", rapidjson::Value(static_cast<uint64_t>(e.sequence)), allocator);
            record.AddMember("platform", rapidjson::Value(e.platform), allocator);
            record.AddMember("debug", rapidjson::Value(e.debug), allocator);
            rapidjson::Value parameters(rapidjson::kObjectType);
            parameters.AddMember("level", rapidjson::Value(e.parameters.level), allocator);
            parameters.AddMember("mode", rapidjson::Value(e.parameters.mode.c_str(), allocator), allocator);
            parameters.AddMember("won", rapidjson::Value(e.parameters.won), allocator);
            // AddMember moves the value and leaves the source null, so the nested object has to be
            // complete by now. PushBack treats the record the same way.
            record.AddMember("params", parameters, allocator);
            list.PushBack(record, allocator);
        }
        document.AddMember("events", list, allocator);
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        // Accept walks the finished tree and sends each value to the writer, so this side is timed
        // for building a tree as well as for writing text.
        document.Accept(writer);
        // Copies the buffer out so that this side, too, ends with a string of its own.
        std::string text(buffer.GetString(), buffer.GetSize());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * kEventCount);
}
BENCHMARK(RapidJsonWrite);

void EngineRead(benchmark::State& state)
{
    // The text is produced once before the loop, so only reading is timed.
    const core::string text = EngineText();
    for (auto _ : state)
    {
        JsonReadTransfer reader(text.c_str());
        // Starts empty in each iteration, so creating the records is part of the cost, as it is in
        // RapidJsonRead.
        std::vector<EventRecord> events;
        reader.TransferArray(events, "events");
        benchmark::DoNotOptimize(events.data());
    }
    state.SetItemsProcessed(state.iterations() * kEventCount);
}
BENCHMARK(EngineRead);

// The same records read by member name with the kind checks a careful reader makes.
void RapidJsonRead(benchmark::State& state)
{
    const core::string text = EngineText();
    // Leaves the output unchanged when the member is absent or is not a string.
    const auto readString = [](const rapidjson::Value& object, const char* name, core::string& out)
    {
        const auto member = object.FindMember(name);
        if (member != object.MemberEnd() && member->value.IsString())
            out.assign(member->value.GetString());
    };
    for (auto _ : state)
    {
        rapidjson::Document document;
        // The iterative flag makes the parser keep its state on its own stack instead of
        // recursing, so nesting depth does not use up the call stack.
        document.Parse<rapidjson::kParseIterativeFlag>(text.c_str());
        std::vector<EventRecord> events;
        const auto list = document.FindMember("events");
        if (list != document.MemberEnd() && list->value.IsArray())
        {
            // Creates all records with their defaults first. An element that is not an object is
            // then skipped but keeps its place, so record i still matches element i.
            events.resize(list->value.Size());
            for (rapidjson::SizeType i = 0; i < list->value.Size(); ++i)
            {
                const rapidjson::Value& record = list->value[i];
                if (!record.IsObject())
                    continue;
                EventRecord& e = events[i];
                readString(record, "type", e.type);
                readString(record, "userid", e.userID);
                readString(record, "sessionid", e.sessionID);
                const auto ts = record.FindMember("ts");
                // The kind is tested before the getter because RapidJSON's getters assert on a
                // mismatch. The same pattern guards each field below.
                if (ts != record.MemberEnd() && ts->value.IsInt64())
                    e.timestamp = ts->value.GetInt64();
                const auto seq = record.FindMember("seq");
                // IsInt64 would reject these sequence values, since they exceed the signed range.
                if (seq != record.MemberEnd() && seq->value.IsUint64())
                    e.sequence = seq->value.GetUint64();
                const auto platform = record.FindMember("platform");
                // IsInt also checks the range: a number that does not fit in 32 bits is passed
                // over and the default stays.
                if (platform != record.MemberEnd() && platform->value.IsInt())
                    e.platform = platform->value.GetInt();
                const auto debug = record.FindMember("debug");
                if (debug != record.MemberEnd() && debug->value.IsBool())
                    e.debug = debug->value.GetBool();
                const auto parameters = record.FindMember("params");
                if (parameters != record.MemberEnd() && parameters->value.IsObject())
                {
                    const rapidjson::Value& p = parameters->value;
                    const auto level = p.FindMember("level");
                    if (level != p.MemberEnd() && level->value.IsInt())
                        e.parameters.level = level->value.GetInt();
                    readString(p, "mode", e.parameters.mode);
                    const auto won = p.FindMember("won");
                    if (won != p.MemberEnd() && won->value.IsBool())
                        e.parameters.won = won->value.GetBool();
                }
            }
        }
        benchmark::DoNotOptimize(events.data());
    }
    state.SetItemsProcessed(state.iterations() * kEventCount);
}
BENCHMARK(RapidJsonRead);
} // namespace

int main(int argc, char** argv)
{
    // Runs before any benchmark, and so before Events creates its first core::string.
    InitializeMemoryManager();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each name must equal a registered function's name, because BENCHMARK uses that as the
    // benchmark's name. The engine comes first in both pairs.
    reporter.PrintRatios({{"EngineWrite", "RapidJsonWrite"}, {"EngineRead", "RapidJsonRead"}});
    benchmark::Shutdown();
    return 0;
}
