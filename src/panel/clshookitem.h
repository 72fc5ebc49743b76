#pragma once
// Base of every object that reacts to input-row changes, and the record of
// one change hook naming which of its five operations to call.
#include <cstdint>

#include <wx/event.h>
#include <wx/string.h>

class HookItem_cls {
public:
    using Operation = void (HookItem_cls::*)(wxCommandEvent& event);

    HookItem_cls() = default;
    HookItem_cls(Operation op, HookItem_cls* hookTarget, int32_t control, int32_t type,
                 const wxString& hookName)
        : callback(op), target(hookTarget), controlId(control), eventType(type), name(hookName) {}
    virtual ~HookItem_cls() = default;

    // The five operations a hook can name; empty here.
    virtual void OnHook1(wxCommandEvent&) {}
    virtual void OnHook2(wxCommandEvent&) {}
    virtual void OnHook3(wxCommandEvent&) {}
    virtual void OnHook4(wxCommandEvent&) {}
    virtual void OnHook5(wxCommandEvent&) {}

    // Calls the named operation of the target when the event matches.
    bool Matches(const wxCommandEvent& event) const {
        return eventType == event.GetEventType() && (controlId == -1 || controlId == event.GetId());
    }
    void Fire(wxCommandEvent& event) const {
        if (target && callback) (target->*callback)(event);
    }

    Operation callback = nullptr;
    HookItem_cls* target = nullptr; // not owned
    int32_t controlId = -1;
    int32_t eventType = 0;
    wxString name;
};
