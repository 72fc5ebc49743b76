// The project reader with write-back: a text read into a fresh document is
// written, the document is made anew, the written text is read and written
// again, and the two written texts must be identical. Then every recorded
// step is undone and redone.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>

#include <wx/string.h>

#include "core/clslinesource.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "fileio/clsprojectwriter.h"
#include "fuzz/fuzzsupport.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clstextdatactrl.h"

namespace {

// Edits a user makes, so that the seeds hold objects, keys and texts.
void EditDocument() {
    SceneObjCtrl* ctrl = gSceneObjCtrl;
    ctrl->NewPrimitive(1, "");
    ctrl->NewPrimitive(2, "");
    ctrl->NewLight(2, "Key Light");
    ctrl->NewObject("Camera", "");
    ctrl->SelectObject("Sphere", false, true, false);
    ctrl->SetActiveToChild("Box");
    if (ParamGroup* g = ctrl->FindParamGroupByPath("Box::Position")) {
        g->mDims[0].SetValueAtTime(0.0, 2.5, "SceneObjCtrl::Obj::Box::Position::x", -1, 1.0);
        g->mDims[1].SetValueAtTime(0.5, -1.0, "SceneObjCtrl::Obj::Box::Position::y", 2, 0.5);
        g->mUseExpr.SetValue("1");
    }
    const wxString first = gTextDataCtrl->NewTextUndoable();
    gTextDataCtrl->RenameTextUndoable(first, wxString::FromUTF8("Notes \xce\xbb"));
    ctrl->SelectObject("Key Light", false, true, false);
}

// The document a project is opened into: no objects, no texts, no history.
void EmptyDocument() {
    gSceneObjCtrl->Clear();
    gTextDataCtrl->Clear();
    gUndoHistory->Clear();
}

void WriteSeeds(const std::function<void(const std::string&)>& seed) {
    fuzz::Globals globals;
    EmptyDocument();
    seed(BuildProjectText().utf8_string());
    EditDocument();
    seed(BuildProjectText().utf8_string());
    // The history as lines, as undo and redo replay them.
    wxString steps;
    for (const wxString& redo : gUndoHistory->GetRedoTexts())
        steps << redo;
    seed(steps.utf8_string());
}

// The scene may name two objects alike (the "New" and "Rename" commands make
// no name unique); such a document does not read back object by object.
bool CollectNames(const ParentObj_cls& node, std::set<wxString>& names) {
    for (int i = 0; i < node.GetChildCount(); ++i) {
        const SceneObj_cls* child = node.GetChild(i);
        if (!names.insert(child->GetName()).second || !CollectNames(*child, names)) return false;
    }
    return true;
}

bool NamesAreUnique() {
    std::set<wxString> names;
    return CollectNames(gSceneObjCtrl->mRoot, names);
}

void StepAll(int direction) {
    for (;;) {
        const int32_t before = gUndoHistory->GetCursor();
        gUndoHistory->Step(direction);
        if (gUndoHistory->GetCursor() == before) return;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzz::Initialize(WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Globals globals;
    EmptyDocument();
    // The buffer as the file loader hands it over: the bytes and one zero.
    auto buffer = std::make_unique<ProjectBuffer>();
    buffer->data = std::make_unique<char[]>(size + 1);
    if (size) std::memcpy(buffer->data.get(), data, size);
    buffer->data[size] = 0;
    buffer->length = size + 1;
    ProjectReader_cls::ParseBuffer(std::move(buffer));
    const wxString first = BuildProjectText();
    const bool comparable = NamesAreUnique();

    globals.Renew();
    EmptyDocument();
    ProjectReader_cls::ParseText(first);
    const wxString second = BuildProjectText();
    if (comparable && first != second) {
        fuzz::FailWithTexts(first, second, "write -> read -> write is not a fixed point");
    }

    StepAll(-1);
    StepAll(+1);
    return 0;
}
