#pragma once

// Registers every class of the program that is created by class name in its
// family's factory (scene objects, modifiers, filters). Called once by CreateGlobalObjects.
void RegisterProgramKinds();
