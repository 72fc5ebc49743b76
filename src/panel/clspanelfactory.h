#pragma once
// The panel factory. Each dockable panel class joins it with one line,
//   PanelFactory::Register<TimelinePanel_cls>("TIMELINE");
// under its kind key; its behaviour lives in wxPanelEX's virtual members.
#include <wx/string.h>

#include "core/clsclassfactory.h"

class SplittableWindow_cls;
class wxPanelEX;
class wxWindow;

// Panels are built as children of the leaf that will hold them. Only the
// keys of the dockable kinds 0..7 are looked up here.
using PanelFactory = ClassFactory<wxPanelEX, NoClassFlags, SplittableWindow_cls*>;

// Builds the panel of the kind as a child of the leaf (which owns it as its
// window parent) and sets its parent splitter: the registered kinds 0..7 and
// the plain DUMMY panel; null for any other kind or for a leaf that is split.
// A dockable kind without a registered class gets a log record.
wxPanelEX* CreatePanelOfKind(SplittableWindow_cls* leaf, int kind);

// True when panels of the dockable kind can be made in this build.
bool IsPanelKindAvailable(int kind);

// The same by key. With initialise the leaf takes the result as its single
// window and the leaf is returned; otherwise the panel (or null).
wxWindow* CreatePanelByType(SplittableWindow_cls* leaf, const wxString& key, bool initialise);
