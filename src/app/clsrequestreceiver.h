#pragma once
#include <wx/string.h>

// What the application controller needs of a main window: hand a refresh key
// to every panel of its panel tree, and deliver a notification to them.
class RequestReceiver_cls {
public:
    virtual ~RequestReceiver_cls() = default;
    virtual void DispatchRequest(const wxString& key) = 0;
    virtual void DispatchNotify(const wxString& name, const wxString& arg) = 0;
    // The document's name changed; a window without a title ignores it.
    virtual void UpdateTitle() {}
    // Looks whether the user presses the window's abort button, if it has one.
    virtual void PollAbortClick() {}
    // Progress and messages in the window's status bar, if it has one.
    virtual void ShowProgress(int percent, bool force, const wxString& detail) {
        (void)percent;
        (void)force;
        (void)detail;
    }
    virtual void ShowStatusText(const wxString& text, int field) {
        (void)text;
        (void)field;
    }
    // Closes a window that the controller no longer lists (a new document).
    virtual void DestroyReceiver() {}
};
