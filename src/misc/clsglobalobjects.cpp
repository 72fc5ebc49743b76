#include "misc/clsglobalobjects.h"

#include <thread>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/thread.h>

#include "app/clsmousepreference.h"
#include "app/clsshortcuttable.h"
#include "app/clspreference.h"
#include "core/clsenumnametable.h"
#include "app/clsmaincontroller.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "misc/clsprogramkinds.h"
#include "filter/clsfilterctrl.h"
#include "filter/clsrenderoutputsettings.h"
#include "mygl/clsmotionblurctrl.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "script/clsluasceneapi.h"
#include "param/clstimechangenotice.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscamera.h"
#include "sceneobj/object/clslightsource.h"
#include "sceneobj/object/clsprimitive.h"
#include "sceneobj/object/clsworld.h"
#include "sceneobj/clstextdatactrl.h"
#include "filter/clspngfile.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clscolortablecache.h"
#include "mygl/clsensemblectrl.h"
#include "mygl/clsglinfo.h"
#include "mygl/clslinemesh.h"
#include "mygl/clsmeshcache.h"
#include "mygl/clsshadowmapctrl.h"
#include "mygl/clstexturecache.h"
#include "panel/clscolormappresets.h"
#include "panel/clscolorprovider.h"
#include "panel/clsgreypenpair.h"
#include "panel/clsiconset.h"
#include "panel/clsmyartprovider.h"
#include "widgetctrl/clsfiledialogex.h"
#include "widgetctrl/clswxcolourdialogex.h"
#include "widgetctrl/clswxlogguiex.h"

MainController* gMainController = nullptr;
Preference_cls* gPreference = nullptr;
MousePreference* gMousePreference = nullptr;
UndoHistory_cls* gUndoHistory = nullptr;
ShortcutTable* gShortcutFrame = nullptr;
ShortcutTable* gShortcutText = nullptr;
TimeChangeNotice* gTimeChangeNotice = nullptr;
int ProcessorCount = 1;
EnumNameTable_cls* gEnumNameTable = nullptr;
SceneObjCtrl* gSceneObjCtrl = nullptr;
TextureCache* gTextureCache = nullptr;
ColorTableCache* gColorTableCache = nullptr;
ShaderLibrary* gShaderLibrary = nullptr;
BuiltinMeshes* gBuiltinMeshes = nullptr;
PrimitiveMesh* gCubeMesh = nullptr;
PrimitiveMesh* gConeMesh = nullptr;
PrimitiveMesh* gCylinderMesh = nullptr;
PrimitiveMesh* gQuadMesh = nullptr;
LineMesh* gBoxEdgeLines = nullptr;
LineMesh* gAxisCrossLines = nullptr;
MeshCache* gMeshCache = nullptr;
GLInfo* gGLInfo = nullptr;
EnsembleCtrl* gEnsembleCtrl = nullptr;
ShadowMapCtrl_cls* gShadowMapCtrl = nullptr;
PNGFile_cls* gPNGFile = nullptr;
ColorMapPresets* gColorMapPresets = nullptr;
ColorProvider* gColorProvider = nullptr;
GreyPenPair* gGreyPenPair = nullptr;
IconSet* gIconSet = nullptr;
FileDialogEX* gFileDialogEX = nullptr;
wxColourDialogEX* gColourDialogEX = nullptr;
wxLogGuiEX* gLogGuiEX = nullptr;
unsigned char FileDialogJustClosed = 0;
static wxLog* sLogBeforeGuiEX = nullptr;
TimeCtrl* gTimeCtrl = nullptr;
MotionBlurCtrl* gMotionBlurCtrl = nullptr;
RenderOutputSettings* gRenderOutputSettings = nullptr;
LuaSceneApi* gLuaSceneApi = nullptr;
TextDataCtrl* gTextDataCtrl = nullptr;
FilterCtrl* gFilterCtrl = nullptr;
std::atomic<bool> AbortRequested{false};

template <class T> static void DeleteAndClear(T*& p) {
    delete p;
    p = nullptr;
}

void CreateGlobalObjects() {
    unsigned hc = std::thread::hardware_concurrency();
    ProcessorCount = hc ? static_cast<int>(hc) : 1;
    gEnumNameTable = new EnumNameTable_cls();

    gPreference = new Preference_cls();
    ProjectReader_cls::SetOwnerList(ProjectOwner_Preference, gPreference);
    gMousePreference = new MousePreference();
    ProjectReader_cls::SetOwnerList(ProjectOwner_MousePreference, gMousePreference);
    gTimeChangeNotice = new TimeChangeNotice();
    gUndoHistory = new UndoHistory_cls();
    RegisterProgramKinds();
    if (gMainController) ProjectReader_cls::SetOwnerList(ProjectOwner_MainConfList, gMainController);
    gSceneObjCtrl = new SceneObjCtrl();
    ProjectReader_cls::SetOwner(
        ProjectOwner_SceneObjCtrl,
        [](LineSource& lines, const wxString& owner, const wxString& rest) {
            return gSceneObjCtrl->ExecuteCommand(lines, owner, rest);
        },
        [](wxString& out) { gSceneObjCtrl->WriteProject(out); });
    gShortcutFrame = new ShortcutTable(0);
    gShortcutText = new ShortcutTable(1);
    gTextDataCtrl = new TextDataCtrl();
    ProjectReader_cls::SetOwner(
        ProjectOwner_TextDataCtrl,
        [](LineSource& lines, const wxString& owner, const wxString& rest) {
            return gTextDataCtrl->ExecuteCommand(lines, owner, rest);
        },
        [](wxString& out) { gTextDataCtrl->WriteProject(out); });
    gColorMapPresets = new ColorMapPresets();
    gColorProvider = new ColorProvider();
    ProjectReader_cls::SetOwnerList(ProjectOwner_ColorProvider, gColorProvider);
    gFilterCtrl = new FilterCtrl();
    ProjectReader_cls::SetOwner(
        ProjectOwner_FilterCtrl,
        [](LineSource& lines, const wxString& owner, const wxString& rest) {
            return gFilterCtrl->ReadLine(lines, owner, rest);
        },
        [](wxString& out) { gFilterCtrl->Write(out); });
    gFileDialogEX = new FileDialogEX();
    if (wxIsMainThread() && wxAppConsole::GetInstance() && wxAppConsole::GetInstance()->IsGUI())
        CreateGuiGlobalObjects();
    gRenderOutputSettings = new RenderOutputSettings();
    gRenderOutputSettings->Init();
    ProjectReader_cls::SetOwnerList(ProjectOwner_ImageOutput, gRenderOutputSettings);
    gTimeCtrl = new TimeCtrl();
    ProjectReader_cls::SetOwner(
        ProjectOwner_TimeCtrl,
        [](LineSource& lines, const wxString& owner, const wxString& rest) {
            return gTimeCtrl->ExecuteCommand(lines, owner, rest);
        },
        [](wxString& out) { gTimeCtrl->WriteBlock(out); });
    gMotionBlurCtrl = new MotionBlurCtrl();
    ProjectReader_cls::SetOwnerList(ProjectOwner_MotionBlurCtrl, gMotionBlurCtrl);
    gLuaSceneApi = new LuaSceneApi();
    gLuaSceneApi->Register();
    // GL layer: no GL objects are made here, as no context exists at start-up;
    // the shader library reads its stage files.
    gPNGFile = new PNGFile_cls();
    gGLInfo = new GLInfo();
    gTextureCache = new TextureCache();
    gColorTableCache = new ColorTableCache();
    gEnsembleCtrl = new EnsembleCtrl();
    ProjectReader_cls::SetOwnerList(ProjectOwner_EnsembleCtrl, gEnsembleCtrl);
    gShadowMapCtrl = new ShadowMapCtrl_cls();
    ProjectReader_cls::SetOwnerList(ProjectOwner_ShadowMapCtrl, gShadowMapCtrl);
    gShaderLibrary = new ShaderLibrary();
    gBoxEdgeLines = new LineMesh();
    gAxisCrossLines = new LineMesh();
    gCubeMesh = new PrimitiveMesh();
    gConeMesh = new PrimitiveMesh();
    gCylinderMesh = new PrimitiveMesh();
    gQuadMesh = new PrimitiveMesh();
    gMeshCache = new MeshCache();
    gBuiltinMeshes = new BuiltinMeshes();
    // The initial scene: each object goes to the front of the root's list, so
    // the list reads World, Initial Light, Box, Camera.
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    root->InsertChild(new Camera_cls(root, "Camera"), 0);
    root->InsertChild(new Primitive_cls(root, "Box", "Box"), 0);
    auto* light = new LightSource_cls(root, "PointLight", "Initial Light");
    light->FindParamGroup("Position", "")->SetInitialValues(5, 5, 5, 0);
    light->FindParamGroup("RotationEuler", "")->SetInitialValues(0, -45, 45, 0);
    root->InsertChild(light, 0);
    root->InsertChild(new World_cls(root, "World"), 0);
}

void CreateGuiGlobalObjects() {
    if (!gGreyPenPair) gGreyPenPair = InitGreyPenPair();
    if (!gColourDialogEX) gColourDialogEX = new wxColourDialogEX();
    if (!gLogGuiEX) {
        gLogGuiEX = new wxLogGuiEX();
        sLogBeforeGuiEX = wxLog::SetActiveTarget(gLogGuiEX);
    }
    // Row icons are cut by the art provider at the sizes of the interface fonts.
    if (!gIconSet && MyArtProvider::GetInstalled()) gIconSet = new IconSet();
}

static void DeleteGuiGlobalObjects() {
    DeleteAndClear(gIconSet);
    DeleteAndClear(gGreyPenPair);
    DeleteAndClear(gFileDialogEX); // destroys a remaining dialog (delayed)
    if (gColourDialogEX) {
        gColourDialogEX->Destroy();
        gColourDialogEX = nullptr;
    }
    if (gLogGuiEX) {
        // Hand logging back to the target that was active before.
        if (wxLog::GetActiveTarget() == gLogGuiEX) wxLog::SetActiveTarget(sLogBeforeGuiEX);
        sLogBeforeGuiEX = nullptr;
        DeleteAndClear(gLogGuiEX);
    }
}

void ReleaseGlobalGLObjects() {
    if (gTextureCache) gTextureCache->Clear();
    if (gColorTableCache) gColorTableCache->Clear();
    if (gShaderLibrary) gShaderLibrary->ReleaseAll();
    for (PrimitiveMesh* m : {gCubeMesh, gConeMesh, gCylinderMesh, gQuadMesh})
        if (m) m->ReleaseBuffers();
    for (LineMesh* m : {gBoxEdgeLines, gAxisCrossLines})
        if (m) m->ReleaseBuffers();
    if (gMeshCache) gMeshCache->Clear();
    if (gBuiltinMeshes)
        for (PrimitiveMesh& m : gBuiltinMeshes->spheres)
            m.ReleaseBuffers();
}

static void DeleteGLGlobalObjects() {
    // GL names still held are freed only when a context is current; without
    // one they go with the context itself.
    DeleteAndClear(gTextureCache);
    DeleteAndClear(gColorTableCache);
    DeleteAndClear(gGLInfo);
    DeleteAndClear(gPNGFile);
    DeleteAndClear(gShaderLibrary);
    DeleteAndClear(gShadowMapCtrl);
    DeleteAndClear(gEnsembleCtrl);
    DeleteAndClear(gBoxEdgeLines);
    DeleteAndClear(gAxisCrossLines);
    DeleteAndClear(gCubeMesh);
    DeleteAndClear(gConeMesh);
    DeleteAndClear(gCylinderMesh);
    DeleteAndClear(gQuadMesh);
    DeleteAndClear(gMeshCache);
    DeleteAndClear(gBuiltinMeshes);
}

void DeleteGlobalObjects() {
    ProjectReader_cls::ClearOwners();
    DeleteAndClear(gEnumNameTable);
    // Objects may hold GL resources: the scene goes before the GL layer.
    DeleteAndClear(gSceneObjCtrl);
    if (gFilterCtrl) gFilterCtrl->Clear();
    DeleteAndClear(gFilterCtrl);
    DeleteGLGlobalObjects();
    DeleteAndClear(gColorMapPresets);
    DeleteAndClear(gColorProvider);
    DeleteGuiGlobalObjects();
    DeleteAndClear(gPreference);
    DeleteAndClear(gMousePreference);
    DeleteAndClear(gTimeChangeNotice);
    DeleteAndClear(gUndoHistory);
    DeleteAndClear(gShortcutFrame);
    DeleteAndClear(gShortcutText);
    if (gTextDataCtrl) gTextDataCtrl->Clear();
    DeleteAndClear(gTextDataCtrl);
    DeleteAndClear(gRenderOutputSettings);
    DeleteAndClear(gTimeCtrl);
    DeleteAndClear(gMotionBlurCtrl);
    DeleteAndClear(gLuaSceneApi);
}

void ShutDownDocument() {
    if (gSceneObjCtrl) gSceneObjCtrl->Clear();
    if (gFilterCtrl) gFilterCtrl->Clear();
}
