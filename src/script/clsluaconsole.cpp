/*
 * Runs typed Lua commands in one lasting state and hands back their output as text. Each run first
 * executes the prelude, which also opens the state when there is none, then compiles the command
 * as the global `script` and calls it. Meanwhile the print sink gathers text in a buffer that the
 * run empties at its start and gives away at its end.
 */
#include "script/clsluaconsole.h"

#include <string>
#include <utility>

extern "C" {
#include <lua.h>
}

namespace {

wxString FromLuaText(const std::string& s) {
    wxString t = wxString::FromUTF8(s.c_str(), s.size());
    // An empty result from non-empty input means invalid UTF-8; reading it byte by byte keeps the
    // text visible.
    if (t.empty() && !s.empty()) t = wxString::From8BitData(s.c_str(), s.size());
    return t;
}

// One wrapper member per line: name = function(args) return call end.
void Member(wxString& out, const char* name, const char* args, const char* call) {
    // SetShy with "shy" becomes `SetShy = function(shy) return Object.SetShy(obj, shy) end,`. Lua
    // accepts the comma after a table's last field.
    out << "    " << name << " = function(" << args << ") return " << call << " end,\n";
}

} // namespace

const char* const LuaConsole::kOutputCutNote = "(output cut: a command shows at most 1 MiB of text)\n";

LuaConsole::LuaConsole() {
    mHost.SetPrintSink([this](const std::string& line) { Collect(line); });
}

LuaConsole::~LuaConsole() {
    // mHost is declared before the output members, so its own destructor would run only after
    // theirs.
    mHost.Close();
}

void LuaConsole::Collect(const std::string& line) {
    if (mOutputCut) return;
    // Cannot wrap below zero, as mOutputBytes never passes kOutputLimit. It counts the bytes Lua
    // printed, not wxString characters.
    const size_t room = kOutputLimit - mOutputBytes;
    if (line.size() <= room) {
        mOutput << FromLuaText(line);
        mOutputBytes += line.size();
        return;
    }
    // Cut at the start of a character, so the kept part stays valid UTF-8.
    size_t keep = room;
    // line[keep] is the first byte dropped. With room 5 and a three-byte character at bytes 3 to
    // 5, bytes 5 and 4 are continuation bytes, so keep falls to 3 and the whole character goes.
    while (keep > 0 && (static_cast<unsigned char>(line[keep]) & 0xC0) == 0x80)
        --keep;
    mOutput << FromLuaText(line.substr(0, keep)) << "\n" << kOutputCutNote;
    mOutputBytes = kOutputLimit;
    mOutputCut = true;
}

void LuaConsole::SetModules(const wxArrayString& names, std::vector<const luaL_Reg*> tables) {
    // Names and tables pair up by index. The tables are kept as pointers and must stay valid until
    // a run has opened the state.
    mModuleNames = names;
    mModuleTables = std::move(tables);
}

// The members close over obj and param, so scripts call them with a dot: g.GetValueAt(10) becomes
// ParamGroup.GetValueAt(obj, param, 10), while a colon would pass the wrapper itself as nt. The
// text needs a global table Data; without one it fails and Run reports that error.
wxString LuaConsole::Prelude() {
    wxString p;
    p << "function Data.ParamGroup(obj, param)\n"
      << "  return {\n"
      << "    obj = obj,\n"
      << "    param = param,\n";
    Member(p, "GetName", "", "Data.GetName(param)");
    Member(p, "GetDimension", "", "ParamGroup.GetDimension(obj, param)");
    Member(p, "GetValueAt", "nt", "ParamGroup.GetValueAt(obj, param, nt)");
    Member(p, "SetValueAt", "nt, ...", "ParamGroup.SetValueAt(obj, param, nt, ...)");
    Member(p, "GetLink", "", "ParamGroup.GetLink(obj, param)");
    Member(p, "SetLink", "link", "ParamGroup.SetLink(obj, param, link)");
    Member(p, "GetShy", "", "ParamGroup.GetShy(obj, param)");
    Member(p, "SetShy", "shy", "ParamGroup.SetShy(obj, param, shy)");
    Member(p, "GetUseExpression", "", "ParamGroup.GetUseExpression(obj, param)");
    Member(p, "SetUseExpression", "use", "ParamGroup.SetUseExpression(obj, param, use)");
    Member(p, "GetExpression", "", "ParamGroup.GetExpression(obj, param)");
    Member(p, "SetExpression", "expr", "ParamGroup.SetExpression(obj, param, expr)");
    Member(p, "GetTimeDependency", "", "ParamGroup.GetTimeDependency(obj, param)");
    Member(p, "SetTimeDependency", "...", "ParamGroup.SetTimeDependency(obj, param, ...)");
    p << "  }\n"
      << "end\n"
      << "function Data.Object(obj)\n"
      << "  return {\n"
      << "    obj = obj,\n";
    Member(p, "GetShy", "", "Object.GetShy(obj)");
    Member(p, "SetShy", "shy", "Object.SetShy(obj, shy)");
    Member(p, "GetVisibility", "", "Object.GetVisibility(obj)");
    Member(p, "SetVisibility", "visible", "Object.SetVisibility(obj, visible)");
    Member(p, "GetValidity", "", "Object.GetValid(obj)");
    Member(p, "SetValidity", "valid", "Object.SetValid(obj, valid)");
    Member(p, "GetConfList", "", "Object.GetConfList(obj)");
    Member(p, "GetConfItem", "tag", "Object.GetConfItem(obj, tag)");
    Member(p, "GetAttribList", "", "Object.GetAttribList(obj)");
    p << "    GetAttrib = function(attrib) return {\n"
      << "      attrib = attrib,\n"
      << "      GetConfList = function() return Object.GetAttribConfList(obj, attrib) end,\n"
      << "      GetConfItem = function(conf) return Object.GetAttribConfItem(obj, attrib, conf) end,\n"
      << "    } end,\n"
      << "  }\n"
      << "end\n";
    return p;
}

wxString LuaConsole::Run(const wxString& command) {
    mOutput.clear();
    mOutputBytes = 0;
    mOutputCut = false;
    mRunning = true;
    const int modules = static_cast<int>(mModuleTables.size());
    // Running the prelude every time restores wrappers that an earlier command replaced.
    mHost.DoString(Prelude(), modules, mModuleNames, mModuleTables.data());
    if (lua_State* L = mHost.GetState()) {
        // The command compiles as a chunk of its own, so the line numbers of
        // its messages are those of the text the user typed. A command that
        // does not compile leaves the `script` of an earlier one defined, and
        // that must not run again.
        if (lua_gettop(L) > 0 || !mHost.DefineChunk("script", command, "=console")) {
            mOutput << LuaErrorMessage(L) << "\n";
        } else {
            lua_getglobal(L, "script");
            // Results are discarded, so `return 1` shows nothing. The error bypasses Collect and
            // thus appears even after the output was cut.
            if (mHost.PCall(0, 0) != LUA_OK) mOutput << LuaErrorMessage(L) << "\n";
        }
        // A message left here would make the next run take its prelude for failed.
        lua_settop(L, 0);
    }
    mRunning = false;
    Remember(command);
    wxString out;
    out.swap(mOutput);
    return out;
}

void LuaConsole::Remember(const wxString& command) {
    if (mHistory.empty() || mHistory.back() != command) mHistory.push_back(command);
    // One past the newest entry, so that a move by -1 recalls the latest command, even a repeated
    // one.
    mHistoryCursor = static_cast<int>(mHistory.size());
}

// With three entries and the cursor at 3, -1 gives entry 2, a further -5 stops at entry 0, and +3
// from there returns empty text with the cursor back at 3.
wxString LuaConsole::HistoryMove(int delta) {
    mHistoryCursor += delta;
    if (mHistoryCursor < 0) mHistoryCursor = 0;
    if (mHistoryCursor < static_cast<int>(mHistory.size()))
        return mHistory[static_cast<size_t>(mHistoryCursor)];
    mHistoryCursor = static_cast<int>(mHistory.size());
    return wxString();
}
