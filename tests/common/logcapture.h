#pragma once
// Collects the log records written while it is alive.
#include <memory>
#include <string>
#include <vector>

#include <wx/log.h>

namespace testutil {

class LogCapture : public wxLog {
public:
    LogCapture() : mOld(FlushAndInstall(this)) {
        mOldLevel = wxLog::GetLogLevel();
        wxLog::SetLogLevel(wxLOG_Max);
    }
    ~LogCapture() override {
        wxLog::SetActiveTarget(mOld);
        wxLog::SetLogLevel(mOldLevel);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> messages;

    bool Contains(const std::string& part) const {
        for (const auto& m : messages)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }
    int Count(const std::string& part) const {
        int n = 0;
        for (const auto& m : messages)
            if (m.find(part) != std::string::npos) ++n;
        return n;
    }

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { messages.push_back(msg.utf8_string()); }

private:
    // Records that worker threads queued before the capture began belong to
    // the previous target, not to what this capture counts.
    static wxLog* FlushAndInstall(wxLog* capture) {
        wxLog::FlushActive();
        return wxLog::SetActiveTarget(capture);
    }

    wxLog* mOld;
    wxLogLevel mOldLevel;
};

} // namespace testutil
