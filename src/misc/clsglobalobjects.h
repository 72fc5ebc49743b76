#pragma once
// Program-wide objects: declared together here, created by CreateGlobalObjects
// and deleted by DeleteGlobalObjects.

class MainController;
class MousePreference;
class Preference_cls;
class UndoHistory_cls;
struct TimeChangeNotice;

extern MainController* gMainController; // owned by the application object
extern Preference_cls* gPreference;
extern MousePreference* gMousePreference;
extern UndoHistory_cls* gUndoHistory;
extern TimeChangeNotice* gTimeChangeNotice;
extern int ProcessorCount;

void CreateGlobalObjects();
void DeleteGlobalObjects();

// "Quit": clears the document and writes the files kept beside the executable.
void ShutDownDocument();
