#pragma once
// A GUI test with the property panel in a frame of its own, reached the way
// the main window reaches it: the controller's requests and notifications go
// through a forwarder standing in for the main window. Each test gets the
// program-wide objects afresh and its own frame.
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "app/clsrequestreceiver.h"
#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/useranswers.h"
#include "core/clsconfitem.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "property/clsproperty.h"
#include "property/clspropertyobject.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"

namespace testutil {

// Stands in for the main window: hands the controller's requests and
// notifications to the one property panel and keeps the notifications.
class PanelForwarder : public RequestReceiver_cls {
public:
    void DispatchRequest(const wxString& key) override {
        if (panel) panel->DispatchRefresh(key);
    }
    void DispatchNotify(const wxString& name, const wxString& arg) override {
        notices.push_back(name + " " + arg);
        if (panel) panel->DispatchNotify(name, arg);
    }
    Property_cls* panel = nullptr;
    std::vector<wxString> notices;
};

// A particle object made as the ribbon makes it, under the scene root, with
// `materials` materials ("Material.1" ... after its own); null when it could
// not be made.
inline Particle_cls* AddParticleWithMaterials(const wxString& name, int materials) {
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create("Particle_cls", root, "ANY", name);
    if (!made) return nullptr;
    auto* particle = static_cast<Particle_cls*>(root->AppendChild(std::move(made)));
    for (int n = particle->CountMaterials(); n < materials; ++n)
        if (!particle->AddMaterialParticle(wxString::Format("Material.%d", n))) return nullptr;
    return particle;
}

class PropertyFrameTest : public GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        BeforePropertyFrame();
        if (HasFatalFailure()) return;
        frame = new wxFrame(nullptr, wxID_ANY, "property", wxDefaultPosition, wxSize(420, 900));
        host = new Property_cls(frame);
        forwarder.panel = host;
        controller->AddFrame(&forwarder);
        frame->Show();
        // Clicks and keys reach this window, not one a test before left on top.
        frame->Raise();
        ASSERT_TRUE(testutil::PumpUntil([this] { return frame->IsShownOnScreen(); }));
        testutil::PumpEvents(30);
        page = host->GetObjectPage();
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override {
        ClosePropertyFrame();
        GlobalsFixture::TearDown();
    }

    // Runs after the program-wide objects exist and before the panel is
    // made: what the panel should find at its start goes here.
    virtual void BeforePropertyFrame() {}
    // Takes the panel away from the controller and closes its frame; a test
    // that must tidy up after that calls it first. Does nothing a second time.
    void ClosePropertyFrame() {
        if (!frame) return;
        controller->RemoveFrame(&forwarder);
        forwarder.panel = nullptr;
        delete frame;
        frame = nullptr;
        host = nullptr;
        page = nullptr;
        testutil::PumpEvents(10);
    }

    // The object page's section of that name, or null.
    MultiInputPanel_cls* Section(const wxString& name) const {
        return page->GetSectionPanel() ? page->GetSectionPanel()->FindSection(name) : nullptr;
    }
    static MultiInputRow* RowOf(MultiInputPanel_cls* panel, const ConfItem& item) {
        return testutil::RowOf(panel, item);
    }
    // Types the text into the row and presses Return, as the user does.
    static void Type(MultiInputPanel_cls* panel, MultiInputRow* row, const wxString& text) {
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(TypeIntoRow(panel, row, {text}));
    }
    static void Type(MultiInputPanel_cls* panel, const ConfItem& item, const wxString& text) {
        Type(panel, RowOf(panel, item), text);
    }

    PanelForwarder forwarder;
    wxFrame* frame = nullptr;
    Property_cls* host = nullptr;
    PropertyObject_cls* page = nullptr;
};

} // namespace testutil
