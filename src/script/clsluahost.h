#pragma once
// One Lua 5.3 state owned by exactly one script user (a file sequence, a
// parameter expression, a particle script worker, the console). The state is
// made on the first DoString and lives until Close or destruction.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/clscommandids.h"

struct lua_State;
struct luaL_Reg;
struct LuaStateLimits;
class wxEvtHandler;

// A stored script may come from someone else: a project state stops a run
// (a chunk, or one call through LuaHost::PCall) after this many VM
// instructions, far more than any real expression needs. Memory that library
// functions allocate for the script counts as one instruction per 64 bytes,
// a step of the pattern matcher (find, match, gmatch, gsub) as one.
constexpr long long kScriptInstructionBudget = 20'000'000;
// ...and refuses to grow the state's memory beyond this. The console's state
// has the same cap.
constexpr size_t kScriptMemoryCap = size_t{256} << 20;
// A script that runs once per item (a particle, say) has one budget for the
// whole pass over the items: this many instructions, plus this many per item.
constexpr long long kScriptPassItemInstructions = 256;
inline long long ScriptPassBudget(long long items) {
    return kScriptInstructionBudget + kScriptPassItemInstructions * (items > 0 ? items : 0);
}

// Takes one line that a state's print wrote (its arguments each followed by a
// blank, then an end of line, as UTF-8). Called on the thread that runs the state.
using LuaPrintSink = std::function<void(const std::string& line)>;

// Called on the running thread every few dozen milliseconds while a run of the
// state goes on (between VM instructions), so that a window may keep drawing
// and take the key that stops the run. It must not run the same state.
using LuaRunPump = std::function<void()>;

// Which standard libraries a host's state opens.
enum class LuaLibs {
    // Scripts stored in a project may come from someone else: only the base
    // library (without dofile/loadfile, loading text chunks only, and no
    // finalisers), math, string, table, utf8 and the clock and date functions
    // of os; each run has an instruction budget and the state a memory cap.
    Project,
    // What the user types into the console: every standard library, no
    // instruction budget but the memory cap, and a run can be interrupted
    // (RequestInterrupt) whatever it does: message handlers, debug hooks set
    // by the script (on any coroutine) and their hook functions, finalisers
    // (whenever their function was put into the metatable), readers of load,
    // coroutines and the pattern functions all stay within reach of the
    // stop, and none of pcall, xpcall, load and coroutine.resume can catch
    // it. A run that the user stopped drops the script's debug hooks.
    // Closing the state runs its finalisers on a thread of its own, within
    // half a second of that thread's processor time together and out of
    // reach of the registered modules; Close waits a second at most and
    // leaves a state that is not closed by then open (a finaliser blocked in
    // a system call, or a machine too busy to finish them in time).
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

    // Makes the state as DoString does, then compiles `body` as a text chunk
    // of its own and stores it as the global function `name`. The chunk binds
    // its arguments to the comma-separated Lua names in `params` as locals
    // (`local a, b = ...`), so the body cannot close a wrapper around it and
    // nothing runs at compile time. The body starts on line 2 of the chunk.
    // On failure (syntax error, a parameter that is not a Lua name) returns
    // false, leaves the message on the stack and the global as it was.
    bool DefineFunction(const char* name, const wxString& params, const wxString& body, int moduleCount = 0,
                        const wxArrayString& moduleNames = wxArrayString(),
                        const luaL_Reg* const* moduleTables = nullptr);

    // Makes the state as DoString does, then compiles `body` as it stands as
    // a text chunk named `chunkName` (Lua's convention: "=name" shows as
    // "name" in messages, so line 1 is the body's first line) and stores it
    // as the global function `name`, which takes any arguments as `...`. On
    // a syntax error returns false with the message on the stack.
    bool DefineChunk(const char* name, const wxString& body, const char* chunkName, int moduleCount = 0,
                     const wxArrayString& moduleNames = wxArrayString(),
                     const luaL_Reg* const* moduleTables = nullptr);

    // lua_pcall of the function below its `nargs` arguments, with a fresh
    // instruction budget and the memory cap in force (Project states). A
    // spent budget, the cap and an interrupt give an error with a message
    // that says so. Every call of a stored script goes through here.
    int PCall(int nargs, int nresults);

    // Where print writes: standard output while no sink is set. The console
    // gives its own, so its output never passes through the process's stream.
    void SetPrintSink(LuaPrintSink sink);

    // Called between instructions while a run goes on (at most every 40 ms).
    void SetRunPump(LuaRunPump pump);

    // Until EndPass, the runs of a project state draw on `budget` (which may
    // be shared by the states of other threads) instead of a fresh budget
    // each: the first run that finds it spent is stopped, and so is every
    // later one. Interrupt requests stay in force until the pass ends.
    void BeginPass(std::atomic<long long>* budget);
    void EndPass();

    // Project states: the budget of a run and the memory cap (the defaults are
    // kScriptInstructionBudget and kScriptMemoryCap). Set before the state is made.
    void SetLimits(long long instructions, size_t bytes);

    // Stops the run in progress (a chunk or a PCall) with an error at its
    // next instruction check; a run that starts later clears the request
    // (outside a pass).
    // Callable from any thread while the host exists.
    void RequestInterrupt();

    // Closes the state and forgets every global defined in it. An interrupt
    // requested before is done with.
    void Close();

    // The state, or null before the first DoString (or when Lua could not make one).
    lua_State* GetState() const { return mState; }
    bool IsOpen() const { return mState != nullptr; }
    LuaLibs GetLibs() const { return mLibs; }

private:
    void Open(int moduleCount, const wxArrayString& moduleNames, const luaL_Reg* const* moduleTables);
    void AfterFailedRun(int status);

    // The allocator's and the hook's bookkeeping; it outlives the state.
    std::unique_ptr<LuaStateLimits> mLimits;
    lua_State* mState = nullptr;
    LuaLibs mLibs;
};

// Command id of the event that carries a Lua error text to the main window.
constexpr int kLuaErrorCommandId = CommandId::kLuaError;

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
