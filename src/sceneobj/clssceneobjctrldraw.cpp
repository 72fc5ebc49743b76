// The scene draw of one view pass: what is drawn, in which order, under which
// GL selection name and with which selection state.
#include "sceneobj/clssceneobjctrl.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include <wx/log.h>

#include "core/clsrequire.h"
#include "mygl/clspicknametable.h"
#include "mygl/clsglextention.h"
#include "mygl/clsviewstate.h"
#include "param/clstimectrl.h"
#include "param/clsdrawitem.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/dataviewer/clsexporterbase.h"

namespace {
constexpr int kGroupCount = static_cast<int>(SceneObjDrawGroup::Count);

int SelectionState(const SceneObjCtrl& ctrl, const SceneObj_cls* object) {
    // The selection is shown to the user at work, like the manipulator and
    // the camera frame: a rendered image carries no outline of it.
    if (gTimeCtrl && gTimeCtrl->mOutputMode) return 0;
    if (ctrl.GetActiveObject() == object) return 2;
    const auto& s = ctrl.GetSelection();
    return std::find(s.begin(), s.end(), object) != s.end() ? 1 : 0;
}

// An unknown distance (a position that did not evaluate) counts as farthest,
// so that the order stays a strict weak one.
double DistanceKey(double d) {
    return std::isnan(d) ? HUGE_VAL : d;
}
} // namespace

int SceneObjCtrl::DrawOrderGroup(const SceneObj_cls& object) {
    return static_cast<int>(object.GetKind().drawGroup);
}

namespace {
// The order of kinds whose priorities tie. Volume slices are blended over
// what is already drawn and test against its depth, so they come after the
// solid kinds: drawn first, their slices would hide whatever lies behind or
// inside the box, however transparent the volume is there.
int TieRank(int group) {
    static const SceneObjDrawGroup kOrder[] = {SceneObjDrawGroup::Light,   SceneObjDrawGroup::Streamline,
                                               SceneObjDrawGroup::World,   SceneObjDrawGroup::Text,
                                               SceneObjDrawGroup::Other,   SceneObjDrawGroup::Volume,
                                               SceneObjDrawGroup::Particle};
    for (int i = 0; i < static_cast<int>(std::size(kOrder)); ++i)
        if (static_cast<int>(kOrder[i]) == group) return i;
    return group;
}
} // namespace

bool SceneObjCtrl::CompareDrawOrder(const DrawItem& a, const DrawItem& b, const int* groupPriority) {
    const int ga = DrawOrderGroup(*a.mObject), gb = DrawOrderGroup(*b.mObject);
    if (ga != gb) {
        const int pa = groupPriority[ga], pb = groupPriority[gb];
        if (pa != pb) return pa > pb;
        return TieRank(ga) < TieRank(gb);
    }
    return DistanceKey(a.mDistance) > DistanceKey(b.mDistance);
}

void SceneObjCtrl::SortDrawItems(std::vector<DrawItem>& items) {
    // The priority of a group in this draw is the highest among its items, so
    // that all objects of one kind keep together and are ordered by distance.
    int groupPriority[kGroupCount];
    std::fill(std::begin(groupPriority), std::end(groupPriority), std::numeric_limits<int>::min());
    for (const DrawItem& item : items) {
        int& p = groupPriority[DrawOrderGroup(*item.mObject)];
        p = std::max(p, item.mObject->mDrawPriority);
    }
    std::stable_sort(items.begin(), items.end(), [&groupPriority](const DrawItem& a, const DrawItem& b) {
        return CompareDrawOrder(a, b, groupPriority);
    });
}

void SceneObjCtrl::GLDraw(const DrawPass& pass, const ViewState& passView, const ViewState& nextView,
                          PickNameTable& pickTable) {
    mRoot.ClearDrawnFlags();
    mRoot.ResetDrawFlags();
    mRoot.FlagLinkedTargets();

    std::vector<SceneObj_cls*> objects;
    mRoot.Flatten(objects);
    std::vector<DrawItem> items;
    for (SceneObj_cls* object : objects) {
        const int state = SelectionState(*this, object);
        for (DrawItem& item : object->BuildDrawItems()) {
            item.mSelectionState = state;
            items.push_back(item);
        }
    }
    pickTable.Reset();

    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    const double* eye = passView.position;
    for (DrawItem& item : items) {
        item.mObject->BeginCopyDraw(item);
        double p[3];
        item.mObject->GetWorldPosition(t, p);
        item.mObject->EndCopyDraw();
        const double dx = p[0] - eye[0], dy = p[1] - eye[1], dz = p[2] - eye[2];
        item.mDistance = dx * dx + dy * dy + dz * dz;
    }
    SortDrawItems(items);

    GLCheckError_cls::CheckGLError("SceneObjCtrl::GLDrawBegin");
    GLuint name = 0;
    DrawPass itemPass = pass;

    // Lights that cast shadows come first, in tree order.
    for (int k = 0;; ++k) {
        SceneObj_cls* light = mRoot.FindShadowLight(k);
        if (!light) break;
        itemPass.selection = SelectionState(*this, light);
        glPushName(name);
        light->Draw(itemPass);
        glPopName();
        pickTable.Append(light);
        ++name;
    }

    for (const DrawItem& item : items) {
        SceneObj_cls* object = item.mObject;
        object->TakeViews(passView, nextView);
        if (object->IsLight() && pickTable.Contains(object)) continue;
        itemPass.selection = item.mSelectionState;
        glPushName(name);
        object->BeginCopyDraw(item);
        object->Draw(itemPass);
        object->EndCopyDraw();
        glPopName();
        pickTable.Append(object);
        ++name;
    }

    GLCheckError_cls::CheckGLError("SceneObjCtrl::GLDrawEnd_XRayBegin");
    glDisable(GL_DEPTH_TEST);
    // The X-ray draw of every item, the lights of the first phase included.
    for (const DrawItem& item : items) {
        SceneObj_cls* object = item.mObject;
        itemPass.selection = item.mSelectionState;
        glPushName(name);
        object->BeginCopyDraw(item);
        object->DrawXRay(itemPass);
        object->EndCopyDraw();
        glPopName();
        pickTable.Append(object);
        ++name;
    }
    glEnable(GL_DEPTH_TEST);
    GLCheckError_cls::CheckGLError("SceneObjCtrl::GLDrawEnd_XRayEnd");
    if (pass.data && !pass.picking) StopExportsThatWriteNothing(objects);
}

void SceneObjCtrl::StopExportsThatWriteNothing(const std::vector<SceneObj_cls*>& objects) {
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    if (!time.mExportMode || !time.IsPlaying()) return;
    const int frame = time.GetCurrentSubFrameIndex();
    bool exporting = false;
    for (SceneObj_cls* object : objects) {
        ExporterBase_cls* exporter = object->GetExporter();
        if (!exporter || !exporter->mRunning) continue;
        exporting = true;
        if (!exporter->HasMetExportFrame(frame)) exporter->StopNotDrawn(object->GetName());
    }
    if (!exporting && time.IsPlaying()) {
        wxLogWarning("The export playback stopped: no object exports any more.");
        time.StopPlay();
    }
}
