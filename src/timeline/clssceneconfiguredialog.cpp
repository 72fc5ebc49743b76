/*
 * Carries the scene length and work area from the time controller into a form and, on OK, back
 * again. ShowSceneConfigureDialog keeps the form's values in local items and passes them as plain
 * numbers to ApplySceneConfigure. That function does its own clamping, so it can also be called
 * without the dialog, and it puts the length, the work area and the key scaling into one undo
 * block.
 */
#include "timeline/clssceneconfiguredialog.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/sizer.h>

#include "core/clsconfitem.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "panel/clsmultiinputpanel.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "widgetctrl/clsdialogbase.h"

void ApplySceneConfigure(const SceneConfigureValues& values) {
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    // Read before SetFrameMax replaces it; the floor of 1 keeps the factor below from becoming 0.
    const int oldLength = std::max(1, time.GetFrameMax());
    constexpr long long kFrameLimit = 1000000000;
    // The upper limit fits an int, so the casts further down lose nothing.
    const long long length = std::min(std::max<long long>(values.length, 1), kFrameLimit);
    // A start beyond the new length would leave the work area outside the
    // scene, where no strip shows it.
    const long long start = std::min(std::max<long long>(values.workAreaStart, 0), length);
    // With length 100 and start 40, an end of -1 becomes 100 and an end of 20 is raised to 40.
    long long end = values.workAreaEnd == -1 ? length : values.workAreaEnd;
    end = std::max(std::min(end, length), start);

    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.OpenBlock("SceneConfigure");
    time.SetFrameMax(static_cast<int>(length));
    time.SetWAMin(static_cast<int>(start));
    time.SetWAMax(static_cast<int>(end));
    if (values.remap == 1) {
        // Keys keep their frames: their normalised times shrink or grow.
        const double factor = static_cast<double>(oldLength) / static_cast<double>(length);
        // Going from 100 to 200 frames gives the factor 0.5: a key at frame 50 moves from time 0.5
        // to 0.25, which is frame 50 again.
        ParentObj_cls& root = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot;
        for (int i = 0; i < root.GetChildCount(); ++i)
            root.GetChild(i)->ScaleKeyTimes(factor);
    }
    history.CloseBlock("SceneConfigure");
}

bool ShowSceneConfigureDialog(wxPoint& position) {
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    ConfItem length(ConfItemKind_Int), start(ConfItemKind_Int), end(ConfItemKind_Int),
        remap(ConfItemKind_Choice);
    for (ConfItem* item : {&length, &start, &end, &remap})
        item->SetKeyAndValue("Dummy", "0");
    length.SetInt(time.GetFrameMax());
    start.SetInt(time.GetWAMin());
    // An end that sits on the scene's end is shown as -1, so it follows a length changed in the
    // same dialog.
    end.SetInt(time.GetWAMax() == time.GetFrameMax() ? -1 : time.GetWAMax());

    auto* dialog = new DialogBase_cls(nullptr, wxID_ANY, _("Scene Configure"), position);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* panel = new MultiInputPanel_cls(dialog, "Scene Config", 1);
    panel->AddInputRow(&length, _("Scene Length"));
    panel->AddLineLabel(2, _("Working Area"));
    panel->AddInputRow(&start, "Dummy1");
    panel->AddInputRow(&end, "Dummy2");
    const wxString choices[2] = {_("do remap"), _("do not remap")};
    panel->AppendTexts(2, choices);
    panel->AddInputRow(&remap, _("key remap"));
    panel->BuildLayout();
    if (wxSizer* rows = panel->GetSizer()) panel->SetMinSize(rows->GetMinSize());
    sizer->Add(panel, 1, wxEXPAND);
    AddOkCancelButtons(dialog, sizer);
    dialog->SetSizerAndFit(sizer);

    const bool ok = dialog->ShowModal() == wxID_OK;
    if (ok) {
        // The rows must write to the local items before the items are read below.
        panel->ApplyAll();
        SceneConfigureValues values;
        values.length = length.GetInt();
        values.workAreaStart = start.GetInt();
        values.workAreaEnd = end.GetInt();
        values.remap = remap.GetInt();
        ApplySceneConfigure(values);
    }
    position = dialog->GetPosition();
    // The rows point at the local items: the window goes first.
    delete dialog;
    return ok;
}
