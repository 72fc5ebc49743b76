#include "core/clsprogramstate.h"

#include <mutex>
#include <string>

#include <wx/string.h>

int ProcessorCount = 1;
std::atomic<bool> AbortRequested{false};

namespace {
std::mutex& DebugInfoLock() {
    static std::mutex lock;
    return lock;
}
// Kept as UTF-8 bytes: a wxString shared between threads is not safe to copy.
std::string& DebugInfoBytes() {
    static std::string text;
    return text;
}
} // namespace

void SetDebugInfoText(const wxString& text) {
    const std::string bytes = text.utf8_string();
    std::lock_guard<std::mutex> hold(DebugInfoLock());
    DebugInfoBytes() = bytes;
}

wxString GetDebugInfoText() {
    std::string bytes;
    {
        std::lock_guard<std::mutex> hold(DebugInfoLock());
        bytes = DebugInfoBytes();
    }
    return wxString::FromUTF8(bytes);
}
