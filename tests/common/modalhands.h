#pragma once
// The user's hands in a modal dialog: a test cannot type into a dialog from
// its own body while the dialog's loop runs, so the hands act from inside
// that loop, once the dialog is on screen. A dialog the hands leave open is
// cancelled, so that a failed step never hangs the test.
#include <functional>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>

#include "common/guitestutil.h"

namespace testutil {

class ModalHands : public wxModalDialogHook {
public:
    // `act` runs inside the loop of the next modal dialog that opens.
    explicit ModalHands(std::function<void(wxDialog*)> act) : mAct(std::move(act)) { Register(); }
    ~ModalHands() override { Unregister(); }
    ModalHands(const ModalHands&) = delete;
    ModalHands& operator=(const ModalHands&) = delete;

    int Enter(wxDialog* dialog) override {
        if (opened++ == 0) {
            wxTheApp->CallAfter([this, dialog] {
                if (PumpUntil([dialog] { return dialog->IsShownOnScreen(); }, 5000)) {
                    dialog->Raise();
                    PumpEvents(30);
                    mAct(dialog);
                }
                if (dialog->IsModal() && PumpUntil([dialog] { return !dialog->IsModal(); }, 3000) == false) {
                    leftOpen = true;
                    dialog->EndModal(wxID_CANCEL);
                }
            });
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { ++closed; }

    int opened = 0;
    int closed = 0;
    bool leftOpen = false;

private:
    std::function<void(wxDialog*)> mAct;
};

} // namespace testutil
