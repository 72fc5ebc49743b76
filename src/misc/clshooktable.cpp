/*
 * Connects classes of the lower layers to the program-wide objects through callbacks, tables and
 * sinks, disconnects them again, and reports which connections are absent. Callbacks that need the
 * scene, the filters or the time look the object up when they are called, whereas the preferences
 * and the Lua tables are handed over at installation and so must exist by then. A hook added to
 * InstallHooks needs its counterpart in RemoveHooks and a row in UnsetHooks, since the three lists
 * are kept in step by hand.
 */
#include "misc/clshooktable.h"

#include "app/clsmaincontroller.h"
#include "app/clsmessageboxsink.h"
#include "app/clspreference.h"
#include "app/clsrequestreceiver.h"
#include "core/clsapphooks.h"
#include "core/clsfsbase.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "core/clsusermessage.h"
#include "fileio/clsprojectreader.h"
#include "filter/clsfilterctrl.h"
#include "filter/clslegend.h"
#include "misc/clslegendbars.h"
#include "misc/clsscenepickersource.h"
#include "modifier/clsbooleanmodifier.h"
#include "modifier/clsmodifierscene.h"
#include "mygl/clsfilterpassrunner.h"
#include "mygl/clsensemblectrl.h"
#include "mygl/clsimagesavering.h"
#include "mygl/clslegendimage.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsobjectpickermenu.h"
#include "panel/clspanelfactory.h"
#include "panel/clspanelkind.h"
#include "param/clsattribute.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "script/clsluahost.h"
#include "script/clsluaindexscript.h"
#include "sceneobj/clsluasceneapi.h"
#include "sceneobj/clsscenemodifieraccess.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscamera.h"
#include "sceneobj/object/clsworld.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsreadnotice.h"
#include "simdata/clsvolumeexporter.h"
#include "simdata/clsthreadcallboolean.h"
#include "widgetctrl/clswxlogguiex.h"

namespace {

// The world's "Ensemble" factor at the current time; 1 without a world in effect.
float WorldEnsembleFactor() {
    SceneObj_cls* world = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindActiveWorld();
    if (!world) return 1.0f;
    // The cast is unchecked: it relies on FindActiveWorld returning nothing but a World_cls or
    // null.
    return static_cast<World_cls*>(world)->GetEnsembleFactor(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false));
}

// Status texts and log records go to the first main window, if one is open.
void ShowInFirstWindow(const wxString& text) {
    // Console runs and tools have no application controller.
    if (!gMainController) return;
    if (RequestReceiver_cls* frame = gMainController->GetFrame(0)) frame->ShowStatusText(text, 0);
}

// Whether a hook that hands back its predecessor is set; puts it back.
template <class Hook, class Set> bool IsSet(Set set) {
    // For hooks whose setter returns the previous value: an empty Hook is swapped in to get hold
    // of the current one, which is then put back. Between the two calls the hook is empty, so a
    // call made through it from another thread would find nothing. Hook cannot be deduced from the
    // argument, so callers name it.
    Hook old = set(Hook());
    // Read before the move below, which may leave old empty.
    const bool on = static_cast<bool>(old);
    set(std::move(old));
    return on;
}

} // namespace

// CreateGlobalObjects calls this once the objects are made but before BuildInitialScene, so the
// first scene objects are already created with the hooks in place.
void InstallHooks() {
    AppHooks::SetPreferences(gPreference);
    UndoHistory_cls::SetLineDispatcher([](LineSource& lines, const wxString& owner, const wxString& rest) {
        ProjectReader_cls::DispatchLine(lines, owner, rest);
    });
    FSBase_cls::SetIndexScriptRunner(RunLuaIndexScript);
    Attribute_cls::SetSceneNaming({[](const wxString& name) -> SceneObj_cls* {
                                       return REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindByName(name);
                                   },
                                   [](const SceneObj_cls& object) { return object.GetName(); }});
    // The tables are fetched once, here, so the LuaSceneApi must have been registered before and
    // must outlive the modules set from it.
    const LuaSceneApi& api = REQUIRE_GLOBAL(gLuaSceneApi);
    ParamGroup::SetExpressionModules(api.GetTable(LuaSceneApi::Data), api.GetTable(LuaSceneApi::This));
    EnsembleCtrl::SetFactorSource(WorldEnsembleFactor);
    SetModifierSceneAccess(MakeModifierSceneAccess());
    SetParticleFrameTargets(MakeParticleFrameTargets());
    ThreadCallBoolean_cls::SetOps({BooleanModifier_cls::ApplyVolumeMask, BooleanModifier_cls::GetSignature});
    FilterPassRunner::SetCameraFocusReader(Camera_cls::ReadFocus);
    LegendImage::SetBarPainter(DrawLegendBars);
    Legend_cls::SetLabelTimeSource(LegendLabelTime);
    // A filter section dropped in the filter list moves as one undo step.
    SetSectionMoveHandler("FilterCtrl", [](const wxString& name, int index) {
        // The section name is the key of the handler: RemoveHooks and UnsetHooks have to use the
        // same spelling to reach it.
        REQUIRE_GLOBAL(gFilterCtrl).CommandMove(name, index);
    });
    // A modifier or data-processor section dropped in its list moves the
    // entry as one undo step.
    SetSectionMoveHandler("SceneObjCtrl", [](const wxString& path, int index) {
        REQUIRE_GLOBAL(gSceneObjCtrl).MoveAttributeTo(path, index);
    });
    // The pickers of the panels list the objects and texts of this scene.
    static ScenePickerSource pickerSource;
    // Only the address is handed over, so the source is static: it has to stay alive after this
    // function returns. The same goes for the message and slice sinks below.
    SetObjectPickerSource(&pickerSource);
    ReadNotice_cls::SetStatusSink(ShowInFirstWindow);
    // The log's last record is shown in the status bar: a console, where
    // the whole log can be seen, need not be in the layout.
    wxLogGuiEX::SetRecordShower([](const wxString& record) { ShowInFirstWindow(record); });
    static MessageBoxSink messageBoxes;
    UserMessage::SetSink(&messageBoxes);
    // Volume slices are saved like rendered frames, on the ring's threads.
    static ImageSaveRingSliceSink ringSlices;
    VolumeExporter::SetSliceSink(&ringSlices);
}

// Runs before DeleteGlobalObjects destroys the objects, so that no callback looks up an object
// already gone. It goes through the hooks roughly last installed first, and leaves alone those
// that the controller and the main window register themselves.
void RemoveHooks() {
    VolumeExporter::SetSliceSink(nullptr);
    UserMessage::SetSink(nullptr);
    wxLogGuiEX::SetRecordShower(nullptr);
    ReadNotice_cls::SetStatusSink(nullptr);
    SetObjectPickerSource(nullptr);
    SetSectionMoveHandler("FilterCtrl", nullptr);
    SetSectionMoveHandler("SceneObjCtrl", nullptr);
    Legend_cls::SetLabelTimeSource(nullptr);
    LegendImage::SetBarPainter(nullptr);
    FilterPassRunner::SetCameraFocusReader(nullptr);
    // Hooks made of several functions are cleared with an empty struct instead of a null pointer.
    ThreadCallBoolean_cls::SetOps({});
    SetParticleFrameTargets(ParticleFrameTargets());
    SetModifierSceneAccess(ModifierSceneAccess());
    EnsembleCtrl::SetFactorSource(nullptr);
    ParamGroup::SetExpressionModules(nullptr, nullptr);
    Attribute_cls::SetSceneNaming({});
    FSBase_cls::SetIndexScriptRunner(nullptr);
    UndoHistory_cls::SetLineDispatcher(nullptr);
    AppHooks::SetPreferences(nullptr);
}

// The states are taken while the table is initialised, so the result holds for the moment of the
// call. After InstallHooks alone, with no controller and no main window, the list would be
// "AppHooks controller", "read notice target" and "script error receiver".
std::vector<wxString> UnsetHooks() {
    const struct {
        const char* name;
        bool set;
    } hooks[] = {
        {"AppHooks controller", AppHooks::GetController() != nullptr},
        {"AppHooks preferences",
         [] {
             // The preferences are probed as in IsSet, by swapping them out and back, but through
             // a raw pointer.
             const ConfListContainer_cls* list = AppHooks::SetPreferences(nullptr);
             AppHooks::SetPreferences(list);
             return list != nullptr;
         }()},
        {"undo line dispatcher",
         IsSet<UndoHistory_cls::LineDispatcher>([](UndoHistory_cls::LineDispatcher d) {
             return UndoHistory_cls::SetLineDispatcher(std::move(d));
         })},
        {"index script runner", IsSet<FSBase_cls::IndexScriptRunner>([](FSBase_cls::IndexScriptRunner r) {
             return FSBase_cls::SetIndexScriptRunner(std::move(r));
         })},
        {"attribute scene naming", Attribute_cls::HasSceneNaming()},
        {"expression modules", ParamGroup::HasExpressionModules()},
        {"ensemble factor source", EnsembleCtrl::HasFactorSource()},
        {"modifier scene access", HasModifierSceneAccess()},
        {"particle frame targets", GetParticleFrameTargets().find != nullptr},
        {"volume boolean masks", static_cast<bool>(ThreadCallBoolean_cls::GetOps().applyMask)},
        {"camera focus reader", FilterPassRunner::HasCameraFocusReader()},
        {"legend bar painter", LegendImage::HasBarPainter()},
        {"legend label time source", Legend_cls::HasLabelTimeSource()},
        {"filter section mover", HasSectionMoveHandler("FilterCtrl")},
        {"modifier section mover", HasSectionMoveHandler("SceneObjCtrl")},
        {"object picker source", GetObjectPickerSource() != nullptr},
        {"read status sink", IsSet<ReadNotice_cls::StatusSink>([](ReadNotice_cls::StatusSink s) {
             return ReadNotice_cls::SetStatusSink(std::move(s));
         })},
        {"log record shower", IsSet<wxLogGuiEX::RecordShower>([](wxLogGuiEX::RecordShower s) {
             return wxLogGuiEX::SetRecordShower(std::move(s));
         })},
        {"read notice target", ReadNotice_cls::GetTarget() != nullptr},
        {"script error receiver", GetLuaErrorReceiver() != nullptr},
        {"user message sink", UserMessage::GetSink() != nullptr},
        {"volume slice sink", VolumeExporter::GetSliceSink() != nullptr},
    };
    std::vector<wxString> unset;
    for (const auto& hook : hooks)
        if (!hook.set) unset.push_back(hook.name);
    return unset;
}
