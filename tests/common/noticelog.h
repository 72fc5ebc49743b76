#pragma once
// Records the notifications a main window would receive, as "name|arg",
// and the status texts withdrawn from it.
#include <vector>

#include <wx/string.h>

#include "app/clsrequestreceiver.h"

namespace testutil {

class NoticeLog : public RequestReceiver_cls {
public:
    void DispatchRequest(const wxString&) override {}
    void DispatchNotify(const wxString& name, const wxString& arg) override {
        notes.push_back(name + "|" + arg);
    }
    void WithdrawStatusText(const wxString& text, int field) override {
        withdrawn.push_back(wxString::Format("%d|", field) + text);
    }
    std::vector<wxString> notes;
    std::vector<wxString> withdrawn;
};

} // namespace testutil
