#pragma once
#include <cstdint>

#include <wx/string.h>

// Runs a file sequence's index script "function script(index) ... end" in a
// fresh project Lua state; on success number becomes the result truncated
// toward zero. Errors are posted with the tag "FileSequence" and leave number
// as it was. Installed as the file sequences' index-script runner.
bool RunLuaIndexScript(const wxString& script, int32_t index, int64_t& number);
