#pragma once
// How data reads reach the main window: a finished read thread queues command
// 6044 on the registered handler (the main window, or a test's receiver), and
// a synchronous read shows " Reading" in status field 0 through the status
// sink. Both are set and cleared on the main thread; posting is safe from any
// thread.
#include <functional>

#include <wx/string.h>

#include "core/clscommandids.h"

class wxEvtHandler;

class ReadNotice_cls {
public:
    static constexpr int kDataReadFinished = CommandId::kDataReadFinished;

    // The handler that receives command 6044 (a menu command event); null
    // stops the notices. Returns the previous handler.
    static wxEvtHandler* SetTarget(wxEvtHandler* handler);
    static wxEvtHandler* GetTarget();
    // Queues command 6044 on the target, when there is one.
    static void PostReadFinished();

    // The status-field writer of the main window; main thread only.
    using StatusSink = std::function<void(const wxString&)>;
    static StatusSink SetStatusSink(StatusSink sink);
    static void ShowStatus(const wxString& text);
    // Clears the status field if it still shows the text (a read that ended).
    static void WithdrawStatus(const wxString& text);
};
