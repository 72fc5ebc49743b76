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
extern TimeCtrl* gTimeCtrl;
extern MotionBlurCtrl* gMotionBlurCtrl;
extern RenderOutputSettings* gRenderOutputSettings;
extern LuaSceneApi* gLuaSceneApi;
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

void CreateGlobalObjects();
// GUI objects (colour dialog, log target, pens, icon set) belong to the main
// thread: CreateGlobalObjects makes them when it runs there; a start-up
// worker leaves them to the main thread, which calls this after it. Makes
// only what does not exist yet.
void CreateGuiGlobalObjects();
void DeleteGlobalObjects();

// "Quit": clears the document and writes the files kept beside the executable.
void ShutDownDocument();
