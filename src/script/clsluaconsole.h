#pragma once
// What the console panel does with a typed command, apart from its window:
// each command runs as the body of a function `script` in one full-library
// Lua state that lives as long as the console, so globals stay from one
// command to the next. The state has the memory cap of stored scripts and no
// instruction budget: a long command is stopped by the user (RequestInterrupt).
// What the command prints, and its error, are collected through the state's
// own print sink; the process's standard output is never touched, so other
// threads may write to it meanwhile.
#include <string>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "script/clsluahost.h"

struct luaL_Reg;

class LuaConsole {
public:
    LuaConsole();
    // Closes the state first (LuaHost::Close): its finalisers must not print
    // into an output that is gone.
    ~LuaConsole();
    LuaConsole(const LuaConsole&) = delete;
    LuaConsole& operator=(const LuaConsole&) = delete;

    // The modules registered when the state is made (by the first command).
    void SetModules(const wxArrayString& names, std::vector<const luaL_Reg*> tables);

    // Runs one command; returns what it printed, then its load or run error
    // followed by an end of line. The command joins the history. What a
    // command prints is kept up to kOutputLimit bytes (UTF-8); the rest is
    // dropped and kOutputCutNote follows the kept part on a line of its own.
    wxString Run(const wxString& command);
    static constexpr size_t kOutputLimit = size_t{1} << 20;
    static const char* const kOutputCutNote;
    bool IsRunning() const { return mRunning; }

    // The history, oldest first; the same command twice in a row is kept once.
    void Remember(const wxString& command);
    // Moves the history cursor by delta (not below the oldest entry) and
    // returns the entry there, or empty text past the newest.
    wxString HistoryMove(int delta);
    const std::vector<wxString>& GetHistory() const { return mHistory; }
    int GetHistoryCursor() const { return mHistoryCursor; }

    // The Lua lines run before every command: the wrapper constructors
    // Data.ParamGroup and Data.Object over the scene modules.
    static wxString Prelude();

    // Stops a running command at its next instruction check (any thread).
    void RequestInterrupt() { mHost.RequestInterrupt(); }
    // Called every few dozen milliseconds while a command runs (LuaHost::SetRunPump).
    void SetRunPump(LuaRunPump pump) { mHost.SetRunPump(std::move(pump)); }

private:
    void Collect(const std::string& line);

    LuaHost mHost{LuaLibs::Full};
    wxArrayString mModuleNames;
    std::vector<const luaL_Reg*> mModuleTables;
    wxString mOutput; // filled by the print sink while a command runs
    size_t mOutputBytes = 0;
    bool mOutputCut = false;
    bool mRunning = false;
    std::vector<wxString> mHistory;
    int mHistoryCursor = 0;
};
