#include "core/clsapphooks.h"

#include <utility>

#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"
#include "platform/clsplatform.h"

namespace {

AppHooks::Controller* gController = nullptr;
const ConfListContainer_cls* gPreferenceList = nullptr;

const ConfItem* FindPreference(const wxString& key) {
    // No list where no program-wide objects are made (tools, lower-layer
    // tests): every query answers its fallback.
    return gPreferenceList ? gPreferenceList->FindItemByKey(key) : nullptr;
}

} // namespace

namespace AppHooks {

// No controller is a real state (batch use, start-up before the main window,
// lower-layer code on its own): requests are then dropped and queries answer
// their neutral values.
Controller* SetController(Controller* controller) {
    std::swap(gController, controller);
    return controller;
}

Controller* GetController() {
    return gController;
}

void PostRequest(const wxString& request) {
    // Nobody to refresh without a controller: the request is dropped.
    if (gController) gController->PostRequest(request);
}

void Broadcast(const wxString& name, const wxString& arg) {
    // No panels without a controller: nobody to tell.
    if (gController) gController->Broadcast(name, arg);
}

void SetActiveViewId(int id) {
    if (gController) gController->SetActiveViewId(id);
}

int GetActiveViewId() {
    return gController ? gController->GetActiveViewId() : -1;
}

wxString GetResourceDir() {
    return gController ? gController->GetResourceDir() : Platform::GetExecutableDir();
}

void SetLastFile(const wxString& key, const wxString& path) {
    if (gController) gController->SetLastFile(key, path);
}

void PollAbortClick() {
    if (gController) gController->PollAbortClick();
}

void ShowProgress(int percent, bool force, const wxString& detail) {
    if (gController) gController->ShowProgress(percent, force, detail);
}

void ShowStatusText(const wxString& text, int field) {
    if (gController) gController->ShowStatusText(text, field);
}

void WithdrawStatusText(const wxString& text, int field) {
    if (gController) gController->WithdrawStatusText(text, field);
}

const ConfListContainer_cls* SetPreferences(const ConfListContainer_cls* list) {
    std::swap(gPreferenceList, list);
    return list;
}

int64_t PreferenceInt(const wxString& key, int64_t fallback) {
    const ConfItem* item = FindPreference(key);
    return item ? item->GetInt() : fallback;
}

wxString PreferenceText(const wxString& key, const wxString& fallback) {
    const ConfItem* item = FindPreference(key);
    return item ? item->GetValue() : fallback;
}

} // namespace AppHooks
