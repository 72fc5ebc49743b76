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

// A panel of a test kind: a tag to tell instances apart and, for kinds that
// store settings in layout text, a small settings list.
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
            UnregisterPanelKind(k);
            continue;
        }
        PanelKindHandlers h;
        h.create = [k](SplittableWindow_cls* leaf) -> wxPanelEX* {
            return new TestPanel(leaf, k, wxString::Format("%s#%d", PanelKindKeys[k], ++PanelCounter()));
        };
        h.refresh = [](wxPanelEX* p, const wxString& word) {
            Journal().push_back(std::string((static_cast<TestPanel*>(p)->tag + ":" + word).utf8_str()));
        };
        h.notify = [](wxPanelEX* p, const wxString& message, wxString arg) {
            Journal().push_back(
                std::string((static_cast<TestPanel*>(p)->tag + ":" + message + "(" + arg + ")").utf8_str()));
        };
        h.settings = [](wxPanelEX* p) -> ConfListContainer_cls* {
            return &static_cast<TestPanel*>(p)->settings;
        };
        h.afterRead = [](wxPanelEX* p) { ++static_cast<TestPanel*>(p)->afterReadCount; };
        h.changeFontSize = [](wxPanelEX* p, int step) {
            auto* t = static_cast<TestPanel*>(p);
            long long v = t->fontSize.GetInt() + step;
            t->fontSize.SetInt(v < 0 ? 0 : (v > 6 ? 6 : v));
        };
        RegisterPanelKind(k, h);
    }
}

inline void UnregisterTestKinds() {
    for (int k = 0; k < PanelKindDockableCount; ++k)
        UnregisterPanelKind(k);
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

    SplittableWindow_cls* root = nullptr;
    int fitCount = 0;
};

} // namespace testpanels
