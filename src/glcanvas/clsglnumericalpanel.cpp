/*
 * Builds the numeric side panel of a 3D view and keeps its rows in step with the view's state. The
 * constructor binds the rows of four sections to parameters owned by the view and remembers the
 * indices of those that come and go. UpdateRows then shows or hides them by camera type, pivot,
 * active object and follow state. Edits take two routes: a view edit asks the view for a refresh,
 * while an object edit is copied from the view's parameters into the active object.
 */
#include "glcanvas/clsglnumericalpanel.h"

#include <vector>

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/textctrl.h>
#include <wx/sizer.h>

#include "core/clschoicevalues.h"
#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "core/clsrequire.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsview3d.h"
#include "param/clscolorprovider.h"
#include "panel/clshideandshowbutton.h"
#include "panel/clsmultiinputpanel.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {

void AppendEnumNames(MultiInputPanel_cls& section, const wxString& typeName, int count) {
    // Runs while the panel is built, possibly before the name table exists.
    const wxString* names = gEnumNameTable ? gEnumNameTable->GetNames(typeName) : nullptr;
    // Without a name table the row that follows gets no texts from here.
    if (names) section.AppendTexts(count, names);
}

void Hook(MultiInputPanel_cls* section, GLNumericalPanel_cls* panel, HookItem_cls::Operation op,
          int eventType) {
    section->AddChangeHook(panel, op, eventType, -1, section->GetName());
}

// Axis tints need the row's widgets: applied once the section is laid out.
void ColourAxisRows(MultiInputPanel_cls& section, std::vector<int>& rows) {
    for (int row : rows)
        section.SetAxisColours(row);
    // Row indices count within one section, so the list has to be empty before the next section
    // collects its own.
    rows.clear();
}

} // namespace

GLNumericalPanel_cls::GLNumericalPanel_cls(View3D_cls* owner, const wxSize& size)
    : MNumPainBase_cls(owner, size, true), view(owner) {
    const wxString name = "View3DNumericalPanel";
    std::vector<int> axisRows;

    MultiInputPanel_cls::Create(viewSection, this, name, 1);
    MultiInputPanel_cls& v = *viewSection;
    v.columnWidth = 180;
    v.labelWidth = 20;
    // Widths, steps and limits are set ahead of the rows they are meant for, so moving an
    // AddInputRow call changes what it picks up.
    v.pendingStep = 2;
    axisRows.push_back(v.AddInputRow(&view->viewPos, "P"));
    axisRows.push_back(v.AddInputRow(&view->dirTgt, "Tg"));
    axisRows.push_back(v.AddInputRow(&view->dirTop, "Tp"));
    axisRows.push_back(v.AddInputRow(&view->dirRgt, "Rt"));
    axisRows.push_back(v.AddInputRow(&view->euler, "Eu"));
    v.labelWidth = 110;
    // UpdateRows shows this line or sizeLine, never both: the angle for perspective types, the
    // size for the orthographic one.
    angleLine = v.AddLineLabel(2, _("AngleL/Pivot"));
    v.pendingClamp = 1;
    v.pendingMin = 1;
    v.pendingMax = 180;
    v.pendingStep = 10;
    v.AddInputRow(&view->viewAngle, "AngleL");
    v.AddInputRow(&view->pivotObject, "Pivot");
    sizeLine = v.AddLineLabel(2, "SizeL/Pivot");
    v.pendingStep = 1;
    v.AddInputRow(&view->sizeOrtho, "Size");
    // A second row on the same pivotObject, so the pivot can be set beside the size as well as
    // beside the angle.
    v.AddInputRow(&view->pivotObject, "Pivot");
    v.labelWidth = 20;
    v.pendingStep = 2;
    // Shown only while the pivot object is "None", when the position is typed in by hand.
    pivotRow = v.AddInputRow(&view->pivotPos, "P");
    axisRows.push_back(pivotRow);
    v.RebuildLayout();
    ColourAxisRows(v, axisRows);
    Hook(viewSection, this, &HookItem_cls::OnHook1, wxEVT_TEXT_ENTER);

    MultiInputPanel_cls::Create(objectSection, this, name, 1);
    MultiInputPanel_cls& o = *objectSection;
    o.columnWidth = 180;
    o.labelWidth = 60;
    o.AddLineLabel(2, "Object");
    const int pickerRow = o.AddBitmapButton(CommandId::kObjectDropDown, "", 14);
    o.GetRow(pickerRow).bitmapStyle = 0;
    o.GetRow(pickerRow).vCentre = 1;
    o.GetRow(pickerRow).eventText = "ActiveObject";
    o.AddInputRow(&view->activeObject, "");
    o.labelWidth = 20;
    o.pendingStep = 2;
    objectPosRow = o.AddInputRow(&view->objPos, "P");
    axisRows.push_back(objectPosRow);
    o.pendingStep = 10;
    objectRotRow = o.AddInputRow(&view->objRot, "R");
    axisRows.push_back(objectRotRow);
    o.pendingStep = 1;
    objectScaleRow = o.AddInputRow(&view->objScale, "S");
    axisRows.push_back(objectScaleRow);
    o.labelWidth = 60;
    quaternionRow = o.AddInputRow(&view->useQuaternion, "Quaternion");
    o.RebuildLayout();
    ColourAxisRows(o, axisRows);
    Hook(objectSection, this, &HookItem_cls::OnHook2, wxEVT_TEXT_ENTER);
    // Enter in a text field and a toggled check box are separate events, so the same operation is
    // hooked to both.
    Hook(objectSection, this, &HookItem_cls::OnHook2, wxEVT_CHECKBOX);

    MultiInputPanel_cls::Create(displaySection, this, name, 1);
    MultiInputPanel_cls& d = *displaySection;
    d.labelWidth = 100;
    AppendEnumNames(d, "CameraType", 7);
    cameraTypeRow = d.AddInputRow(&view->wideCameraType, _("Camera Type"));
    AppendEnumNames(d, "BufferSize", 8);
    firstBufferRow = d.AddInputRow(&view->firstBufSizeIdx, _("1st Buffer"));
    // The same name list as for the first buffer, but ten entries instead of eight, so the two
    // largest indices are offered here only.
    AppendEnumNames(d, "BufferSize", 10);
    d.AddInputRow(&view->bufSizeIdx, _("Buffer Size"));
    d.pendingClamp = 1;
    d.pendingMin = 1;
    d.pendingMax = 12;
    d.pendingStep = 4;
    d.AddInputRow(&view->lineWidth, _("Line Width"));
    d.RebuildLayout();

    MultiInputPanel_cls::Create(cameraSection, this, name, 1);
    MultiInputPanel_cls& c = *cameraSection;
    c.labelWidth = 60;
    c.AddLineLabel(3, "Camera");
    const int cameraPicker = c.AddBitmapButton(CommandId::kObjectDropDown, "", 14);
    c.GetRow(cameraPicker).bitmapStyle = 0;
    c.GetRow(cameraPicker).vCentre = 1;
    c.GetRow(cameraPicker).eventText = "Camera";
    cameraRow = c.AddInputRow(&view->camera, "");
    c.AddInputRow(&view->follow, _("Follow"));
    c.labelWidth = 120;
    lockRow = c.AddInputRow(&view->lockToCamera, _("Lock to Camera"));
    c.RebuildLayout();
    Hook(cameraSection, this, &HookItem_cls::OnHook1, wxEVT_TEXT_ENTER);

    // Names that match no section title: every section starts open.
    closedSections.Add("follow camera");
    closedSections.Add("display");
    AddSection(viewSection, closedSections, _("View"), true, false);
    AddSection(objectSection, closedSections, _("Active Object"), true, false);
    AddSection(cameraSection, closedSections, _("Camera"), true, false);
    AddSection(displaySection, closedSections, _("Display"), true, false);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    BuildLayout(sizer);
    SetSizer(sizer);
    // Equal minimum and maximum keep sizers from stretching or shrinking the panel.
    SetMinSize(size);
    SetMaxSize(size);
    SyncHeaderToggles();
    for (auto& header : headers)
        header->ApplyState();
    Layout();
    if (GetParent()) GetParent()->Layout();
    // Comes last because it reads the row indices and sections set up above.
    UpdateRows();
}

GLNumericalPanel_cls::~GLNumericalPanel_cls() = default;

// Brings row visibility in line with the view's parameters. It changes no parameter, and it lays
// the panel out again only if some row really changed.
void GLNumericalPanel_cls::UpdateRows() {
    bool changed = false;
    auto show = [&changed](MultiInputPanel_cls* section, int row, bool on) {
        if (row < 0) return;
        // Show stands left of the || on purpose: the other way round, a first change would
        // short-circuit and later rows would not be updated.
        changed = section->GetRow(row).Show(on) || changed;
    };
    const bool ortho = view->wideCameraType.GetInt() == CameraType_Orthographic;
    show(viewSection, angleLine, !ortho);
    show(viewSection, sizeLine, ortho);
    show(viewSection, pivotRow, view->pivotObject.GetValue() == "None");
    const bool hasObject = view->activeObject.GetValue() != "None";
    for (int row : {objectPosRow, objectRotRow, objectScaleRow, quaternionRow})
        show(objectSection, row, hasObject);
    bool following = view->follow.GetInt() != 0;
    const bool cameraExists = view->GetCanvas() && view->GetCanvas()->GetViewCamera();
    if (cameraRow >= 0) {
        // An unresolved camera turns the row to the error colour; white returns as soon as the
        // view finds one.
        const wxColour colour =
            cameraExists ? wxColour(255, 255, 255) : REQUIRE_GLOBAL(gColorProvider).GetColour("Error");
        cameraSection->GetRow(cameraRow).SetBackgroundColour(colour);
    }
    // Following a camera that does not exist counts as not following, so the view's own camera
    // type stays editable.
    if (!cameraExists) following = false;
    if (following) {
        show(cameraSection, lockRow, true);
        show(displaySection, cameraTypeRow, false);
        show(displaySection, firstBufferRow, false);
    } else {
        // When not following, the lock row appears only while the lock is on, which leaves a way
        // to switch it off.
        show(cameraSection, lockRow, view->lockToCamera.GetInt() != 0);
        show(displaySection, cameraTypeRow, true);
        // The first buffer matters to types from CameraType_Fisheye4 upwards; for lower ones the
        // row is hidden.
        show(displaySection, firstBufferRow, view->wideCameraType.GetInt() >= CameraType_Fisheye4);
    }
    if (changed) {
        for (MultiInputPanel_cls* s : sections) {
            // wxWidgets caches a window's best size, so each section drops it before the panel and
            // then its parent are laid out around the new heights.
            s->InvalidateBestSize();
            s->Layout();
        }
        Layout();
        if (GetParent()) GetParent()->Layout();
    }
}

void GLNumericalPanel_cls::OnViewEdited(wxCommandEvent&) {
    view->OnRequest("ALL");
}

// Copies every group whichever field was edited, so the view's values must match the active object
// beforehand. The quaternion goes along although it has no row here. Without an active object the
// edit has no effect.
void GLNumericalPanel_cls::OnObjectEdited(wxCommandEvent&) {
    SceneObj_cls* object = REQUIRE_GLOBAL(gSceneObjCtrl).GetActiveObject();
    if (!object) return;
    WriteObjectGroup(*object, "Position", view->objPos, 3);
    WriteObjectGroup(*object, "RotationEuler", view->objRot, 3);
    WriteObjectGroup(*object, "Quaternion", view->objQuaternion, 4);
    WriteObjectGroup(*object, "Scale", view->objScale, 3);
    // An object without this item is left as it is.
    if (ConfItem* use = object->FindItem("UseQuaternion=")) use->SetValue(view->useQuaternion.GetValue());
}
