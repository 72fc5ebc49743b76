#pragma once
// The program-wide objects: one owner makes them in dependency order and
// destroys them in the reverse order. Code reaches them through the gX views
// declared beside each class (gPreference in app/clspreference.h, ...).

// Makes every program-wide object, installs the hooks through which the
// lower layers reach them and builds the initial scene. The application
// controller, when there is one, exists before.
void CreateGlobalObjects();
// GUI objects (colour dialog, log target, pens, icon set) belong to the main
// thread: CreateGlobalObjects makes them when it runs there; a start-up
// worker leaves them to the main thread, which calls this after it. Makes
// only what does not exist yet.
void CreateGuiGlobalObjects();
// Removes the hooks and destroys the objects, last made first.
void DeleteGlobalObjects();
