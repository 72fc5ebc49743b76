#pragma once
// How the lower layers reach the application: refresh requests and
// notifications for the main controller, the active 3D view, the folder beside
// the executable, and preference values. The application controller installs
// itself when it is made and removes itself when it goes; the preference list
// is installed with the program-wide objects. Both happen on the main thread
// before any worker starts. Without them a request goes nowhere and a query
// answers its fallback, which is how tools and headless tests run.
#include <cstdint>

#include <wx/string.h>

class ConfListContainer_cls;

namespace AppHooks {

// Progress and messages of long work on the main thread in a main window's
// status bar (progress at most every 100 ms unless forced; the detail follows
// the percentage once, a message goes to a field), and a look at its abort
// button between steps. The controller hands each to its windows; a window
// without a status bar or abort button ignores them.
class StatusDisplay {
public:
    virtual void PollAbortClick() {}
    virtual void ShowProgress(int percent, bool force, const wxString& detail) {
        (void)percent;
        (void)force;
        (void)detail;
    }
    virtual void ShowStatusText(const wxString& text, int field) {
        (void)text;
        (void)field;
    }
    // Clears the field if it still shows that text: a message about data
    // stays only while it is true.
    virtual void WithdrawStatusText(const wxString& text, int field) {
        (void)text;
        (void)field;
    }

protected:
    ~StatusDisplay() = default;
};

class Controller : public StatusDisplay {
public:
    // Queues a refresh request such as "PROPERTY_OBJECT" or "CONSOLE".
    virtual void PostRequest(const wxString& request) = 0;
    // Delivers a notification to every panel.
    virtual void Broadcast(const wxString& name, const wxString& arg) = 0;
    // Window id of the active 3D view, -1 when there is none.
    virtual int GetActiveViewId() const = 0;
    // A 3D view becomes the active one.
    virtual void SetActiveViewId(int) {}
    // The folder that holds Resource/ and GL/.
    virtual wxString GetResourceDir() const = 0;
    // Remembers the file last used for a kind of data ("LastFileMESH=").
    virtual void SetLastFile(const wxString& key, const wxString& path) {
        (void)key;
        (void)path;
    }

protected:
    ~Controller() = default;
};

// Returns the previous controller.
Controller* SetController(Controller* controller);
Controller* GetController();

void PostRequest(const wxString& request);
void Broadcast(const wxString& name, const wxString& arg);
int GetActiveViewId();
void SetActiveViewId(int id);
// The executable's folder when no controller is installed.
wxString GetResourceDir();
// Dropped without a controller.
void SetLastFile(const wxString& key, const wxString& path);
// Sets AbortRequested when the user presses the abort button; nothing without a controller.
void PollAbortClick();
// Both dropped without a controller.
void ShowProgress(int percent, bool force, const wxString& detail = wxString());
void ShowStatusText(const wxString& text, int field);
void WithdrawStatusText(const wxString& text, int field);

// The preference list whose items the lower layers read by key
// ("PrefetchLength="). Returns the previous list.
const ConfListContainer_cls* SetPreferences(const ConfListContainer_cls* list);
int64_t PreferenceInt(const wxString& key, int64_t fallback);
wxString PreferenceText(const wxString& key, const wxString& fallback = wxString());

} // namespace AppHooks
