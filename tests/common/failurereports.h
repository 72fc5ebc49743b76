#pragma once
// What the controller tells the user about a failed load or save, collected
// for as long as this object lives; the reporter before it is put back after.
#include <vector>

#include <wx/string.h>

#include "app/clsmaincontroller.h"

namespace testutil {

class FailureReports {
public:
    FailureReports()
        : mOld(MainController::SetFailureReporter([this](const wxString& t) { texts.push_back(t); })) {}
    ~FailureReports() { MainController::SetFailureReporter(mOld); }
    FailureReports(const FailureReports&) = delete;
    FailureReports& operator=(const FailureReports&) = delete;

    std::vector<wxString> texts;

private:
    MainController::FailureReporter mOld;
};

} // namespace testutil
