#pragma once
// Program-wide objects: declared together here, created by CreateGlobalObjects
// and deleted by DeleteGlobalObjects.
#include <atomic>

class MainController;
class MousePreference;
class Preference_cls;
class UndoHistory_cls;
struct TimeChangeNotice;
class TimeCtrl;
class MotionBlurCtrl;
class RenderOutputSettings;
class LuaSceneApi;

extern MainController* gMainController; // owned by the application object
extern Preference_cls* gPreference;
extern MousePreference* gMousePreference;
extern UndoHistory_cls* gUndoHistory;
extern TimeChangeNotice* gTimeChangeNotice;
extern int ProcessorCount;
class EnumNameTable_cls;
extern EnumNameTable_cls* gEnumNameTable; // display names of the enumerations
class SceneObjCtrl;
extern SceneObjCtrl* gSceneObjCtrl;
extern TimeCtrl* gTimeCtrl;
extern MotionBlurCtrl* gMotionBlurCtrl;
extern RenderOutputSettings* gRenderOutputSettings;
extern LuaSceneApi* gLuaSceneApi;
class TextDataCtrl;
extern TextDataCtrl* gTextDataCtrl; // the named texts
class FilterCtrl;
extern FilterCtrl* gFilterCtrl; // the scene filter stack
// Set by the abort button; asks playback and long work to stop.
extern std::atomic<bool> AbortRequested;

// Panel system: theme colours, colour-map presets, and the GUI objects that
// CreateGuiGlobalObjects makes on the main thread.
class ColorMapPresets;
class ColorProvider;
struct GreyPenPair;
class IconSet;
class FileDialogEX;
class wxColourDialogEX;
class wxLogGuiEX;
extern ColorMapPresets* gColorMapPresets;
extern ColorProvider* gColorProvider;
extern GreyPenPair* gGreyPenPair;
extern IconSet* gIconSet;
extern FileDialogEX* gFileDialogEX;
extern wxColourDialogEX* gColourDialogEX;
extern wxLogGuiEX* gLogGuiEX;
// Set when a file dialog has just closed; the 3D view ignores the drag it may leave.
extern unsigned char FileDialogJustClosed;

// GL layer: caches, shader library, meshes and the GL information record.
// They are made here without GL objects; GL objects appear at the first paint
// and are freed by ReleaseGlobalGLObjects while a context is still current.
class TextureCache;
class ColorTableCache;
class ShaderLibrary;
class BuiltinMeshes;
class PrimitiveMesh;
class LineMesh;
class MeshCache;
struct GLInfo;
class EnsembleCtrl;
class ShadowMapCtrl_cls;
class PNGFile_cls;
extern TextureCache* gTextureCache;
extern ColorTableCache* gColorTableCache;
extern ShaderLibrary* gShaderLibrary;
extern BuiltinMeshes* gBuiltinMeshes;
extern PrimitiveMesh* gCubeMesh;
extern PrimitiveMesh* gConeMesh;
extern PrimitiveMesh* gCylinderMesh;
extern PrimitiveMesh* gQuadMesh;
extern LineMesh* gBoxEdgeLines;
extern LineMesh* gAxisCrossLines;
extern MeshCache* gMeshCache;
extern GLInfo* gGLInfo;
extern EnsembleCtrl* gEnsembleCtrl;
extern ShadowMapCtrl_cls* gShadowMapCtrl;
extern PNGFile_cls* gPNGFile;
// Frees the GL objects of the program-wide GL records; call with the shared
// context current, before it goes.
void ReleaseGlobalGLObjects();

// The "Frame" table of key bindings (panel commands so far).
class ShortcutTable;
extern ShortcutTable* gShortcutFrame;
// The "Text" table: line-editing keys that text widgets look up themselves.
extern ShortcutTable* gShortcutText;

void CreateGlobalObjects();
// GUI objects (colour dialog, log target, pens, icon set) belong to the main
// thread: CreateGlobalObjects makes them when it runs there; a start-up
// worker leaves them to the main thread, which calls this after it. Makes
// only what does not exist yet.
void CreateGuiGlobalObjects();
void DeleteGlobalObjects();

// "Quit": clears the document and writes the files kept beside the executable.
void ShutDownDocument();
