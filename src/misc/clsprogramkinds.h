#pragma once

// Registers every class of the program that is created by class name in its
// family's factory (scene objects with their rows and object pages,
// modifiers, panels, filters). Called once by CreateGlobalObjects.
void RegisterProgramKinds();
