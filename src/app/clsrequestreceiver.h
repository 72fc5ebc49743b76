#pragma once
#include <wx/string.h>

#include "core/clsapphooks.h"

// What the application controller needs of a main window: hand a refresh key
// to every panel of its panel tree, and deliver a notification to them; its
// status bar and abort button, if it has them.
class RequestReceiver_cls : public AppHooks::StatusDisplay {
public:
    virtual ~RequestReceiver_cls() = default;
    virtual void DispatchRequest(const wxString& key) = 0;
    virtual void DispatchNotify(const wxString& name, const wxString& arg) = 0;
    // The document's name changed; a window without a title ignores it.
    virtual void UpdateTitle() {}
    // Closes a window that the controller no longer lists (a new document).
    virtual void DestroyReceiver() {}
    // How many panels of the kind the window's panel tree holds; -1 for a
    // window without a panel tree.
    virtual int CountPanelsOfKind(int kind) {
        (void)kind;
        return -1;
    }
    // Makes room for a panel of the kind in the window's panel tree; false
    // when the window has no place large enough.
    virtual bool AddPanelOfKind(int kind) {
        (void)kind;
        return false;
    }
};
