/*
 * Gives the numbers that the request, its transport and its handlers exchange: result codes,
 * request states and methods. The request compares codes and states by order as well as by name,
 * so the values must keep their order.
 */
#pragma once

#include <cstdint>

// The result code of every web-request operation: 0 and 1 are success, 2 and above failure.
typedef uint32_t WebRequestError;

enum : WebRequestError
{
    kWebErrorOK = 0,
    // Still a success: CompleteStep turns it into kWebRequestDone, just as it does 0.
    kWebErrorDoneWithoutTransfer = 1,
    kWebErrorUnknown = 2,
    kWebErrorMalformedURL = 5,
    kWebErrorProxyConnectionFailed = 6,
    kWebErrorCannotResolveHost = 7,
    kWebErrorCannotConnectToHost = 8,
    kWebErrorHTTPError = 10,
    kWebErrorWriteError = 11,
    kWebErrorReadError = 12,
    kWebErrorTimeout = 14,
    kWebErrorSecureConnectionFailed = 16,
    kWebErrorAborted = 17,
    kWebErrorRedirectLimitExceeded = 18,
    kWebErrorAuthenticationUnsupported = 20,
    kWebErrorCertificateError = 23,
    kWebErrorContentDecodingFailed = 26,
    kWebErrorProxyAuthenticationFailed = 27,
    kWebErrorInvalidRedirectLimit = 29,
    kWebErrorRedirectWithoutLocation = 30,
    kWebErrorCannotModify = 31,
    kWebErrorMalformedHeader = 32,
    kWebErrorInvalidHeaderValue = 33,
    kWebErrorHeaderNameRefused = 34,
    kWebErrorAlreadySent = 35,
    kWebErrorNoInternetConnection = 38,
};

inline bool IsWebRequestFailure(WebRequestError error)
{
    return error >= 2;
}

// IsDone tests for kWebRequestDone or above, so the three end states must stay the highest values
// and a state that is still running must lie below 3.
enum WebRequestState : uint32_t
{
    kWebRequestCreated = 1,
    kWebRequestInProgress = 2,
    kWebRequestDone = 3,
    kWebRequestFailed = 4,
    kWebRequestHTTPError = 5,
};

enum WebRequestMethod : uint32_t
{
    kWebMethodGet = 0,
    kWebMethodPost = 1,
    kWebMethodPut = 2,
    kWebMethodHead = 3,
    kWebMethodCustom = 4,
};

// The version every request names in "X-Plimo-Version"; servers key their answers on it.
extern const char kWebRequestEngineVersion[];
