#include "misc/clsglobalobjects.h"

#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/debug.h>
#include <wx/log.h>
#include <wx/thread.h>

#include "app/clsmaincontroller.h"
#include "widgetctrl/clsmousepreference.h"
#include "app/clspreference.h"
#include "core/clsapphooks.h"
#include "widgetctrl/clsshortcuttable.h"
#include "core/clsenumnametable.h"
#include "core/clsprogramstate.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "filter/clsfilterctrl.h"
#include "mygl/clsimagesavering.h"
#include "filter/clspngfile.h"
#include "filter/clsrenderoutputsettings.h"
#include "fileio/clsprojectreader.h"
#include "glcanvas/clsglcanvasbase.h"
#include "glsl/clsshaderlibrary.h"
#include "misc/clshooktable.h"
#include "misc/clsprogramkinds.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clscolortablecache.h"
#include "mygl/clsensemblectrl.h"
#include "mygl/clsglinfo.h"
#include "mygl/clsjittertable.h"
#include "mygl/clslinemesh.h"
#include "mygl/clsmeshcache.h"
#include "param/clsmotionblurctrl.h"
#include "mygl/clsprimitivemesh.h"
#include "mygl/clsshadowmapctrl.h"
#include "mygl/clsshadowvolumectrl.h"
#include "mygl/clswidecamera.h"
#include "mygl/clstexturecache.h"
#include "panel/clscolormappresets.h"
#include "param/clscolorprovider.h"
#include "panel/clsgreypenpair.h"
#include "panel/clsiconset.h"
#include "panel/clsmyartprovider.h"
#include "param/clsparamgroup.h"
#include "param/clstimechangenotice.h"
#include "param/clstimectrl.h"
#include "sceneobj/clslightpassstate.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clstextdatactrl.h"
#include "sceneobj/object/clscamera.h"
#include "sceneobj/object/clslightsource.h"
#include "sceneobj/object/clsprimitive.h"
#include "sceneobj/object/clsworld.h"
#include "sceneobj/clsluasceneapi.h"
#include "widgetctrl/text/clscompletiontree.h"
#include "script/clsluaindexscript.h"
#include "timeline/clsparamdialog.h"
#include "widgetctrl/clsfiledialogex.h"
#include "widgetctrl/clswxcolourdialogex.h"
#include "widgetctrl/clswxlogguiex.h"

namespace {

// One program-wide object: owns it and keeps its view in step. The view
// still points at the object while its destructor runs, as code reached from
// there may look it up.
template <class T, class Delete = std::default_delete<T>> class Owned {
public:
    explicit Owned(T*& view) : mView(view) {}
    ~Owned() { Reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    T& Set(std::unique_ptr<T, Delete> object) {
        Reset();
        mObject = std::move(object);
        mView = mObject.get();
        return *mObject;
    }
    template <class... Args> T& Make(Args&&... args) {
        return Set(std::unique_ptr<T, Delete>(new T(std::forward<Args>(args)...)));
    }
    explicit operator bool() const { return mObject != nullptr; }
    T* Get() const { return mObject.get(); }
    void Reset() {
        if (!mObject) return;
        mObject.reset();
        mView = nullptr;
    }

private:
    T*& mView;
    std::unique_ptr<T, Delete> mObject;
};

// Controllers whose contents refer to other objects empty themselves first.
struct ClearThenDelete {
    template <class T> void operator()(T* object) const {
        object->Clear();
        delete object;
    }
};

// A top-level window goes through the GUI library (delayed destruction).
struct DestroyWindow {
    template <class T> void operator()(T* window) const { window->Destroy(); }
};

wxLog* sLogBeforeGuiEX = nullptr;

// The log target hands logging back to the target that was active before.
struct RestoreLogTarget {
    void operator()(wxLogGuiEX* target) const {
        if (wxLog::GetActiveTarget() == target) wxLog::SetActiveTarget(sLogBeforeGuiEX);
        sLogBeforeGuiEX = nullptr;
        delete target;
    }
};

// Declared in dependency order: each object may use those above it, and is
// destroyed before them. The GL records hold no GL objects until the first
// paint; scene objects may hold GL resources, so the scene comes after the GL
// layer and goes before it.
struct ProgramObjects {
    Owned<EnumNameTable_cls> enumNames{gEnumNameTable};
    Owned<Preference_cls> preference{gPreference};
    Owned<MousePreference> mousePreference{gMousePreference};
    Owned<TimeChangeNotice> timeChangeNotice{gTimeChangeNotice};
    Owned<UndoHistory_cls> undoHistory{gUndoHistory};
    Owned<ShortcutTable> shortcutFrame{gShortcutFrame};
    Owned<ShortcutTable> shortcutText{gShortcutText};
    Owned<ColorMapPresets> colorMapPresets{gColorMapPresets};
    Owned<ColorProvider> colorProvider{gColorProvider};
    Owned<FileDialogEX> fileDialog{gFileDialogEX}; // destroys a remaining dialog (delayed)
    // Made on the main thread (CreateGuiGlobalObjects).
    Owned<wxLogGuiEX, RestoreLogTarget> logGui{gLogGuiEX};
    Owned<wxColourDialogEX, DestroyWindow> colourDialog{gColourDialogEX};
    Owned<GreyPenPair> greyPens{gGreyPenPair};
    Owned<IconSet> iconSet{gIconSet};

    Owned<RenderOutputSettings> renderOutput{gRenderOutputSettings};
    Owned<TimeCtrl> timeCtrl{gTimeCtrl};
    Owned<MotionBlurCtrl> motionBlur{gMotionBlurCtrl};

    Owned<PNGFile_cls> pngFile{gPNGFile};
    // Its destructor waits for running saves, so quitting loses no frame.
    Owned<ImageSaveRing> imageSaveRing{gImageSaveRing};
    Owned<WideCamera> wideCamera{gWideCamera};
    Owned<GLInfo> glInfo{gGLInfo};
    Owned<TextureCache> textureCache{gTextureCache};
    Owned<ColorTableCache> colorTableCache{gColorTableCache};
    Owned<EnsembleCtrl> ensemble{gEnsembleCtrl};
    Owned<ShadowMapCtrl_cls> shadowMap{gShadowMapCtrl};
    Owned<ShadowVolumeCtrl> shadowVolume{gShadowVolumeCtrl};
    Owned<JitterTable> jitterTable{gJitterTable};
    Owned<LightPassState> lightPasses{gLightPassState};
    Owned<ShaderLibrary> shaderLibrary{gShaderLibrary};
    Owned<LineMesh> boxEdgeLines{gBoxEdgeLines};
    Owned<LineMesh> axisCrossLines{gAxisCrossLines};
    Owned<PrimitiveMesh> cubeMesh{gCubeMesh};
    Owned<PrimitiveMesh> coneMesh{gConeMesh};
    Owned<PrimitiveMesh> cylinderMesh{gCylinderMesh};
    Owned<PrimitiveMesh> quadMesh{gQuadMesh};
    Owned<MeshCache> meshCache{gMeshCache};
    Owned<BuiltinMeshes> builtinMeshes{gBuiltinMeshes};

    Owned<TextDataCtrl, ClearThenDelete> textData{gTextDataCtrl};
    Owned<FilterCtrl, ClearThenDelete> filters{gFilterCtrl};
    Owned<SceneObjCtrl> scene{gSceneObjCtrl};
    Owned<LuaSceneApi> luaSceneApi{gLuaSceneApi};
    Owned<CompletionDictionary> luaCompletion{gLuaCompletion};
    Owned<CompletionDictionary> glslCompletion{gGlslCompletion};
    // Open their windows only while they run; made with the others.
    Owned<ParamDialog_cls> paramDialog{gParamDialog};
    Owned<ParamGroupDialog_cls> paramGroupDialog{gParamGroupDialog};
};

std::unique_ptr<ProgramObjects> sObjects;

// A project-reader owner that is one object with a line reader and a block writer.
template <class T, class Read, class Write>
void JoinProject(ProjectOwner slot, T& owner, Read read, Write write) {
    ProjectReader_cls::SetOwner(
        slot,
        [&owner, read](LineSource& lines, const wxString& first, const wxString& rest) {
            return (owner.*read)(lines, first, rest);
        },
        [&owner, write](wxString& out) { (owner.*write)(out); });
}

void BuildInitialScene(SceneObjCtrl& scene) {
    // Each object goes to the front of the root's list, so the list reads
    // World, Initial Light, Box, Camera.
    ParentObj_cls* root = &scene.mRoot;
    root->InsertChild(std::make_unique<Camera_cls>(root, "Camera"), 0);
    root->InsertChild(std::make_unique<Primitive_cls>(root, "Box", "Box"), 0);
    auto light = std::make_unique<LightSource_cls>(root, "PointLight", "Initial Light");
    light->FindParamGroup("Position", "")->SetInitialValues(5, 5, 5, 0);
    light->FindParamGroup("RotationEuler", "")->SetInitialValues(0, -45, 45, 0);
    root->InsertChild(std::move(light), 0);
    root->InsertChild(std::make_unique<World_cls>(root, "World"), 0);
}

} // namespace

void CreateGlobalObjects() {
    wxCHECK_RET(!sObjects, "the program-wide objects exist already");
    unsigned hc = std::thread::hardware_concurrency();
    ProcessorCount = hc ? static_cast<int>(hc) : 1;
    sObjects = std::make_unique<ProgramObjects>();
    ProgramObjects& o = *sObjects;

    o.enumNames.Make();
    ProjectReader_cls::SetOwnerList(ProjectOwner_Preference, &o.preference.Make());
    ProjectReader_cls::SetOwnerList(ProjectOwner_MousePreference, &o.mousePreference.Make());
    o.timeChangeNotice.Make();
    o.undoHistory.Make();
    RegisterProgramKinds();
    // Absent in tools and tests that make no application controller.
    if (gMainController) ProjectReader_cls::SetOwnerList(ProjectOwner_MainConfList, gMainController);
    JoinProject(ProjectOwner_ShortcutFrame, o.shortcutFrame.Make(0), &ShortcutTable::ReadText,
                &ShortcutTable::WriteText);
    JoinProject(ProjectOwner_ShortcutText, o.shortcutText.Make(1), &ShortcutTable::ReadText,
                &ShortcutTable::WriteText);
    o.colorMapPresets.Make();
    ProjectReader_cls::SetOwnerList(ProjectOwner_ColorProvider, &o.colorProvider.Make());
    o.fileDialog.Make();
    if (wxIsMainThread() && wxAppConsole::GetInstance() && wxAppConsole::GetInstance()->IsGUI())
        CreateGuiGlobalObjects();

    RenderOutputSettings& output = o.renderOutput.Make();
    output.Init();
    ProjectReader_cls::SetOwnerList(ProjectOwner_ImageOutput, &output);
    JoinProject(ProjectOwner_TimeCtrl, o.timeCtrl.Make(), &TimeCtrl::ExecuteCommand, &TimeCtrl::WriteBlock);
    ProjectReader_cls::SetOwnerList(ProjectOwner_MotionBlurCtrl, &o.motionBlur.Make());

    // GL layer (no GL objects yet; the shader library reads its files here).
    o.pngFile.Make();
    o.imageSaveRing.Make();
    o.wideCamera.Make();
    o.glInfo.Make();
    o.textureCache.Make();
    o.colorTableCache.Make();
    ProjectReader_cls::SetOwnerList(ProjectOwner_EnsembleCtrl, &o.ensemble.Make());
    ProjectReader_cls::SetOwnerList(ProjectOwner_ShadowMapCtrl, &o.shadowMap.Make());
    ProjectReader_cls::SetOwnerList(ProjectOwner_ShadowVolumeCtrl, &o.shadowVolume.Make());
    o.jitterTable.Make();
    o.lightPasses.Make();
    o.shaderLibrary.Make();
    o.boxEdgeLines.Make();
    o.axisCrossLines.Make();
    o.cubeMesh.Make();
    o.coneMesh.Make();
    o.cylinderMesh.Make();
    o.quadMesh.Make();
    o.meshCache.Make();
    o.builtinMeshes.Make();

    JoinProject(ProjectOwner_TextDataCtrl, o.textData.Make(), &TextDataCtrl::ExecuteCommand,
                &TextDataCtrl::WriteProject);
    JoinProject(ProjectOwner_FilterCtrl, o.filters.Make(), &FilterCtrl::ReadLine, &FilterCtrl::Write);
    SceneObjCtrl& scene = o.scene.Make();
    JoinProject(ProjectOwner_SceneObjCtrl, scene, &SceneObjCtrl::ExecuteCommand, &SceneObjCtrl::WriteProject);
    o.luaSceneApi.Make().Register();
    o.luaCompletion.Make().words.BuildLuaApi();
    o.glslCompletion.Make().words.BuildGlsl();
    o.paramDialog.Make();
    o.paramGroupDialog.Make();
    InstallHooks();
    BuildInitialScene(scene);
}

void CreateGuiGlobalObjects() {
    wxCHECK_RET(sObjects, "the program-wide objects do not exist");
    ProgramObjects& o = *sObjects;
    if (!o.greyPens) o.greyPens.Set(std::unique_ptr<GreyPenPair>(InitGreyPenPair()));
    if (!o.colourDialog) o.colourDialog.Make();
    if (!o.logGui) sLogBeforeGuiEX = wxLog::SetActiveTarget(&o.logGui.Make());
    // Row icons are cut by the art provider at the sizes of the interface fonts.
    if (!o.iconSet && MyArtProvider::GetInstalled()) o.iconSet.Make();
}

void DeleteGlobalObjects() {
    ProjectReader_cls::ClearOwners();
    RemoveHooks();
    // The main window and its 3D views are gone by now, so the shared context
    // is current on no window that still exists: it goes first and takes the
    // GL objects of the program-wide records (render targets, textures,
    // meshes, programs) with it; the records then only forget their names
    // instead of calling GL on a window that is no more.
    ReleaseSharedGLContext();
    sObjects.reset();
}
