/*
 * Gathers violation messages in a list that a test takes out and checks; construction installs the
 * collector as the process-wide handler and destruction removes it.
 */
#pragma once

#include "Platform/Metal/MetalValidation.h"

#include <mutex>
#include <string>
#include <vector>

namespace mtl
{
// Collects the layer's violations for as long as it lives, instead of failing the process.
class ValidationCapture
{
public:
    ValidationCapture() { SetValidationHandler(&Collect, this); }
    // Clears the handler instead of restoring an earlier one, so captures must not overlap.
    ~ValidationCapture() { SetValidationHandler(nullptr, nullptr); }
    ValidationCapture(const ValidationCapture&) = delete;
    ValidationCapture& operator=(const ValidationCapture&) = delete;

    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<std::string> taken;
        // Swapping empties the list, so a second call returns just what came since.
        taken.swap(m_Messages);
        return taken;
    }

private:
    static void Collect(const char* message, void* userData)
    {
        ValidationCapture* self = static_cast<ValidationCapture*>(userData);
        std::lock_guard<std::mutex> lock(self->m_Mutex);
        self->m_Messages.push_back(message);
    }

    std::mutex m_Mutex;
    std::vector<std::string> m_Messages;
};
} // namespace mtl
