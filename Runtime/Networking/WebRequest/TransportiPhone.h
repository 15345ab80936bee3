#pragma once

#include "Runtime/Core/Strings/CoreString.h"

#include <cstdint>

class PlimoWWWConnectionDelegate;

enum
{
    // The error a web request reports once it was aborted.
    kWebErrorAborted = 17
};

// The platform transport a web request embeds: it owns the platform connection of the running request
// (one reference), aborts it and waits for it. The connection's callbacks come from the platform's
// connection thread; everything here runs on the thread that owns the request.
class TransportiPhone
{
public:
    TransportiPhone();
    ~TransportiPhone();
    TransportiPhone(const TransportiPhone&) = delete;
    TransportiPhone& operator=(const TransportiPhone&) = delete;

    // Creates the request's connection; a transport aborted before fails at once with the abort's error
    // and makes none.
    bool Start();
    // Cleans the connection up and lets go of it; harmless without one.
    void ReleaseConnection();
    // Cancels a running connection and marks the request aborted; the error becomes the abort's.
    void Abort();
    // For a request torn down before it finished: waits for the connection's signal, then cancels it.
    void WaitAndCancel();

    uint32_t GetErrorCode() const { return m_ErrorCode; }
    bool IsAborted() const { return m_Aborted != 0; }
    PlimoWWWConnectionDelegate* GetConnection() const { return m_Connection; }
    const core::string& GetText() const { return m_Text; }
    void SetText(const char* text) { m_Text = text; }

private:
    core::string m_Text;
    PlimoWWWConnectionDelegate* m_Connection = nullptr;
    uint8_t m_Aborted = 0;
    uint32_t m_ErrorCode = 0;
};

// Seconds a download still needs at the rate it has had since it started: (total - received) bytes at
// received / elapsed bytes a second, the elapsed time at least 0.1 s. The clock reading is passed in
// by the caller (SecondsSinceStart of the player).
double EstimateRemainingDownloadTime(int32_t received, int32_t total, double startTime, double now);
