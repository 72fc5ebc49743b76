#pragma once
// Records the notifications a main window would receive, as "name|arg".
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
    std::vector<wxString> notes;
};

} // namespace testutil
