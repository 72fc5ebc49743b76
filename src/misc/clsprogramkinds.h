#pragma once

// Registers every scene-object, attribute and modifier class of the program
// in its family's table by class name. Called once by CreateGlobalObjects.
void RegisterProgramKinds();
