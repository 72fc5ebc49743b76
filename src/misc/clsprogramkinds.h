#pragma once
#include <vector>

#include <wx/string.h>

// Registers every class of the program that is created by class name in its
// family's factory (scene objects with their rows and object pages,
// modifiers, panels, filters). Called once by CreateGlobalObjects.
void RegisterProgramKinds();

// The class names of the modifier and data-processor rows, and of the scene
// filter rows, in row order, as registered.
std::vector<wxString> ProgramModifierKinds();
std::vector<wxString> ProgramFilterKinds();
