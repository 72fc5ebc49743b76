#pragma once
// Test-only panel kinds and a test frame that holds a panel tree, standing in
// for the main window and the real panel classes.
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/sizer.h>

#include "app/clsrequestreceiver.h"
#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"
#include "core/clslinesource.h"
#include "core/clstokenizer.h"
#include "panel/clspanelfactory.h"
#include "panel/clspanelkind.h"
#include "panel/clssplittablewindow.h"
#include "panel/clswxpanelex.h"

namespace testpanels {

// Everything the test kinds receive, in arrival order.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// A panel of a test kind: a tag to tell instances apart, a small settings
// list, and receivers that write what arrives to the journal.
class TestPanel : public wxPanelEX {
public:
    TestPanel(wxWindow* parent, int k, const wxString& tagText) : wxPanelEX(parent), tag(tagText) {
        SetPanelKind(k, -1);
        settings.SetListName(PanelKindKey(k) + "Settings");
        settings.AddItem(&fontSize, "FontSize=", "2", "");
        settings.AddItem(&active, "Active=", "0", "");
        settings.AddItem(&note, "Note=", "plain", "");
    }
    wxString tag;
    ConfListContainer_cls settings;
    ConfItem fontSize{ConfItemKind_Int};
    ConfItem active{ConfItemKind_Bool};
    ConfItem note{ConfItemKind_Text};
    int afterReadCount = 0;
    int navigationSteps = 0;

protected:
    void OnRefreshWord(const wxString& word) override { Record(tag + ":" + word); }
    void OnNotify(const wxString& message, const wxString& arg) override {
        Record(tag + ":" + message + "(" + arg + ")");
    }
    ConfListContainer_cls* SettingsList() override { return &settings; }
    void OnSettingsRead() override { ++afterReadCount; }
    void OnChangeFontSize(int step) override {
        const long long v = fontSize.GetInt() + step;
        fontSize.SetInt(v < 0 ? 0 : (v > 6 ? 6 : v));
    }
    bool OnStepNavigation() override { return ++navigationSteps <= 2; }
    void OnConfirmApply() override { Record(tag + ":confirm"); }

private:
    static void Record(const wxString& text) { Journal().push_back(std::string(text.utf8_str())); }
};

inline int& PanelCounter() {
    static int n = 0;
    return n;
}

// Registers every dockable kind except those listed as missing.
inline void RegisterTestKinds(const std::vector<int>& missing = {}) {
    for (int k = 0; k < PanelKindDockableCount; ++k) {
        bool skip = false;
        for (int m : missing)
            skip |= (m == k);
        if (skip) {
            PanelFactory::Unregister(PanelKindKeys[k]);
            continue;
        }
        PanelFactory::Register(
            PanelKindKeys[k], [k](SplittableWindow_cls* leaf) -> std::unique_ptr<wxPanelEX> {
                return std::make_unique<TestPanel>(
                    leaf, k, wxString::Format("%s#%d", PanelKindKeys[k], ++PanelCounter()));
            });
    }
}

inline void UnregisterTestKinds() {
    for (int k = 0; k < PanelKindDockableCount; ++k)
        PanelFactory::Unregister(PanelKindKeys[k]);
}

// A main-window stand-in: holds one panel tree, answers the fit command and
// reads layout text the way the main window does.
class TestFrame : public wxFrame, public RequestReceiver_cls, public SplittableRootOwner {
public:
    explicit TestFrame(const wxSize& size = wxSize(1200, 900))
        : wxFrame(nullptr, wxID_ANY, "panel tree test", wxDefaultPosition, size) {
        SetSizer(new wxBoxSizer(wxVERTICAL));
        Bind(
            wxEVT_MENU,
            [this](wxCommandEvent&) {
                ++fitCount;
                if (root) root->FitMinimumSize();
            },
            6043);
        Show();
    }
    ~TestFrame() override = default;

    void NewRoot() {
        if (root) {
            GetSizer()->Detach(root);
            root->Destroy();
        }
        root = new SplittableWindow_cls(this, true);
        GetSizer()->Add(root, 1, wxEXPAND);
        Layout();
    }
    // One panel of the kind in a fresh root.
    void SinglePanel(const wxString& key) {
        NewRoot();
        CreatePanelByType(root, key, true);
        Layout();
    }
    void ReadLayoutText(const wxString& text) {
        LineSource lines(text);
        wxString line;
        while (lines.ReadLine(line)) {
            wxString rest = line;
            if (TakeFirstToken(rest, "::") != "SplittableWindow") continue;
            const wxString second = TakeFirstToken(rest, "::");
            NewRoot();
            root->ReadLayout(lines, second, rest);
            Layout();
            break;
        }
    }
    wxString WriteLayoutText() {
        wxString out;
        if (root) root->WriteLayout(out);
        return out;
    }

    void DispatchRequest(const wxString& key) override {
        if (root) root->DispatchRefresh(key);
    }
    void DispatchNotify(const wxString& name, const wxString& arg) override {
        if (root) root->DispatchNotify(name, arg);
    }
    void SetSplittableRoot(SplittableWindow_cls* newRoot) override { root = newRoot; }
    int CountPanelsOfKind(int kind) override { return root ? root->CountPanelsOfKind(kind) : -1; }
    bool AddPanelOfKind(int kind) override { return root && root->AddPanelOfKind(kind); }

    SplittableWindow_cls* root = nullptr;
    int fitCount = 0;
};

} // namespace testpanels
