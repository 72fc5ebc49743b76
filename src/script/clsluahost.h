#pragma once
// One Lua 5.3 state owned by exactly one script user (a file sequence, a
// parameter expression, a particle script worker, the console). The state is
// made on the first DoString and lives until Close or destruction.
#include <wx/arrstr.h>
#include <wx/string.h>

struct lua_State;
struct luaL_Reg;
class wxEvtHandler;

// Which standard libraries a host's state opens.
enum class LuaLibs {
    // Scripts stored in a project may come from someone else: only the base
    // library (without dofile/loadfile, and loading text chunks only), math,
    // string, table and utf8.
    Project,
    // What the user types into the console: every standard library.
    Full,
};

class LuaHost {
public:
    explicit LuaHost(LuaLibs libs = LuaLibs::Project);
    virtual ~LuaHost();
    LuaHost(const LuaHost&) = delete;
    LuaHost& operator=(const LuaHost&) = delete;

    // Makes the state if there is none (opening the libraries, registering the
    // modules given now and replacing print), then loads and runs the chunk.
    // A module name "A" becomes the global table A; "A.B" becomes field B of
    // the global table A registered earlier in the same list. Modules passed
    // while the state is already open are ignored. Load and run errors are not
    // reported: the message stays on the stack and earlier globals (above all
    // a function `script`) stay defined; the caller finds out when it calls.
    // The tables of the scene scripting functions come from the scripting API
    // and are passed here by the users that want them.
    void DoString(const wxString& chunk, int moduleCount = 0,
                  const wxArrayString& moduleNames = wxArrayString(),
                  const luaL_Reg* const* moduleTables = nullptr);

    // Closes the state and forgets every global defined in it.
    void Close();

    // The state, or null before the first DoString (or when Lua could not make one).
    lua_State* GetState() const { return mState; }
    bool IsOpen() const { return mState != nullptr; }
    LuaLibs GetLibs() const { return mLibs; }

private:
    void Open(int moduleCount, const wxArrayString& moduleNames, const luaL_Reg* const* moduleTables);

    lua_State* mState = nullptr;
    LuaLibs mLibs;
};

// Command id of the event that carries a Lua error text to the main window.
constexpr int kLuaErrorCommandId = 6184;

// Reports the error message on top of the state's stack as "message::tag"
// (the message stays on the stack). Callable from any thread: it only queues a
// command event 6184 for the receiver set below; without a receiver the text
// goes straight to the log.
void PostLuaError(lua_State* L, const wxString& tag);

// The main window registers itself here as the receiver of event 6184 (and
// clears it with null when it goes away).
void SetLuaErrorReceiver(wxEvtHandler* receiver);
wxEvtHandler* GetLuaErrorReceiver();

// What the receiver does with the text of event 6184: an error record in the
// log and a refresh of the console.
void LogLuaErrorText(const wxString& text);

// The error message on top of the state's stack as text (left on the stack).
wxString LuaErrorMessage(lua_State* L);
