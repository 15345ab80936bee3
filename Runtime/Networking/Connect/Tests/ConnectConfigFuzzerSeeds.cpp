#include <cstdio>
#include <string>

// Writes the remote configuration fuzzer's seeds into the folder given as the one argument: a whole
// document as the service sends it, and documents of the shapes the reading rules treat apart.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    const char* const seeds[] = {
        R"({"connect": {"enabled": true, "events_end_point": "https://127.0.0.1/v1/events",
 "events_new_end_point": "https://127.0.0.1/v1/events", "protocol_version": 1,
 "app_running_timeout_in_sec": [60, 120, 120, 300, 600, 900],
 "session": {"resume_timeout_in_sec": 1800, "dispatch_retry_in_sec": [1, 2, 30, 60, 120, 300],
  "grouping": {"max_num_in_queue": 300, "max_num_in_group": 30, "min_wait_num_in_group": 1,
   "max_timeout_in_sec": 300, "archived_session_expiry_time_in_sec": 2592000, "max_continuous_request": 20,
   "max_continuous_request_timeout_in_sec": 60}}},
 "prefs": {"level": 3, "speed": 1.5, "hard": true, "name": "x"}})",
        R"({"connect": {"protocol_version": "2", "app_running_timeout_in_sec": [0, 45, -5, "8", 1e300],
 "session": {"resume_timeout_in_sec": "-7", "grouping": {"max_num_in_group": -5,
  "max_num_in_queue": "123456789012345678901234567890"}}}})",
        R"({"connect": {"session": 12}, "prefs": [1]})",
        R"({"connect": 3})",
        R"([{"connect": {}}])",
    };
    int index = 0;
    for (const char* seed : seeds)
    {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(index++);
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return 1;
        std::fputs(seed, file);
        std::fclose(file);
    }
    return 0;
}
