#include "Runtime/Networking/WebRequest/TransportiPhone.h"

#include "Platform/WWWConnection/WWWConnection.h"

#include <algorithm>

TransportiPhone::TransportiPhone() : m_Text(kMemString)
{
}

TransportiPhone::~TransportiPhone()
{
    ReleaseConnection();
}

bool TransportiPhone::Start()
{
    if (m_Aborted != 0)
    {
        m_ErrorCode = kWebErrorAborted;
        return false;
    }
    ReleaseConnection();
    m_ErrorCode = 0;
    m_Connection = WWWCreateConnection(this);
    return true;
}

void TransportiPhone::ReleaseConnection()
{
    if (m_Connection == nullptr)
        return;
    WWWDestroyConnection(m_Connection);
    m_Connection = nullptr;
}

void TransportiPhone::Abort()
{
    if (m_Connection != nullptr)
        WWWCancelConnection(m_Connection);
    // Also before the start: the request is not to run once it was aborted.
    m_Aborted = 1;
    m_ErrorCode = kWebErrorAborted;
}

void TransportiPhone::WaitAndCancel()
{
    if (m_Connection == nullptr)
        return;
    WWWWaitForConnection(m_Connection);
    WWWCancelConnection(m_Connection);
}

double EstimateRemainingDownloadTime(int32_t received, int32_t total, double startTime, double now)
{
    // In 64 bits: a total far below a negative count would overflow 32.
    const int64_t remaining = std::max<int64_t>(int64_t(total) - int64_t(received), 0);
    const double elapsed = std::max(now - startTime, 0.1);
    const double rate = double(received) / elapsed;
    return double(remaining) / rate;
}
