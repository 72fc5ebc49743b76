#pragma once
// The PNG handler for the duration of a test, removed again when the test
// added it.
#include <wx/image.h>

namespace testutil {

class PngHandlerScope {
public:
    PngHandlerScope() {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) {
            handler = new wxPNGHandler;
            wxImage::AddHandler(handler);
        }
    }
    ~PngHandlerScope() {
        if (handler) wxImage::RemoveHandler(handler->GetName());
    }
    PngHandlerScope(const PngHandlerScope&) = delete;
    PngHandlerScope& operator=(const PngHandlerScope&) = delete;

private:
    wxPNGHandler* handler = nullptr;
};

} // namespace testutil
