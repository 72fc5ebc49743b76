#pragma once
// Fails the running window test when the toolkit complains: a Gtk-CRITICAL
// or Gtk-WARNING line on standard error is a fault of ours (a control given
// less room than it needs to draw, a scrolled window placing a child it does
// not show), which the program's start-up check also rejects. The line is
// still printed. The toolkit's logging library is already loaded with the
// GUI library, so its entries are looked up rather than linked.
#include <cstddef>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace testutil {

// The logging library's field record and level flags.
struct ToolkitLogField {
    const char* key;
    const void* value;
    std::ptrdiff_t length; // -1: a text ending in a zero byte
};
inline constexpr int kToolkitLevelCritical = 1 << 3;
inline constexpr int kToolkitLevelWarning = 1 << 4;
using ToolkitLogWriter = int (*)(int level, const ToolkitLogField* fields, std::size_t count, void* data);

inline std::string ToolkitFieldText(const ToolkitLogField& field) {
    if (!field.value) return {};
    const char* text = static_cast<const char*>(field.value);
    return field.length < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(field.length));
}

inline int FailOnToolkitComplaint(int level, const ToolkitLogField* fields, std::size_t count, void* data) {
    static const auto writeAsUsual =
        reinterpret_cast<ToolkitLogWriter>(dlsym(RTLD_DEFAULT, "g_log_writer_default"));
    const int written = writeAsUsual ? writeAsUsual(level, fields, count, data) : 0;
    if (!(level & (kToolkitLevelCritical | kToolkitLevelWarning))) return written;
    std::string domain, message;
    for (std::size_t i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = ToolkitFieldText(fields[i]);
        if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = ToolkitFieldText(fields[i]);
    }
    // Before and after the tests the harness itself starts the toolkit ahead
    // of the GUI library, which the toolkit warns about: only a test's own
    // lines count.
    if (domain != "Gtk" || ::testing::UnitTest::GetInstance()->current_test_info() == nullptr) return written;
    ADD_FAILURE() << "Gtk-" << (level & kToolkitLevelCritical ? "CRITICAL" : "WARNING") << ": " << message;
    return written;
}

// Call once, before the toolkit starts.
inline void FailTestsOnToolkitComplaints() {
    using SetWriter = void (*)(ToolkitLogWriter, void*, void (*)(void*));
    if (auto set = reinterpret_cast<SetWriter>(dlsym(RTLD_DEFAULT, "g_log_set_writer_func")))
        set(FailOnToolkitComplaint, nullptr, nullptr);
}

} // namespace testutil
