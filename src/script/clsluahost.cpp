#include "script/clsluahost.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <wx/event.h>
#include <wx/log.h>
#include <wx/thread.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "core/clsapphooks.h"
#include "core/clsnumtext.h"
#include "core/clstokenizer.h"
#include "script/clsluapattern.h"

// What the allocator and the count hook of one state keep. Both reach it
// through the allocator's user pointer; it is touched only by the thread
// that runs the state, except `interrupt`.
struct LuaStateLimits {
    explicit LuaStateLimits(bool budgeted) : budgeted(budgeted) {}
    const bool budgeted;                         // a project state: instruction budget
    long long budget = kScriptInstructionBudget; // instructions a run may spend
    size_t cap = kScriptMemoryCap;               // bytes the state may hold
    size_t used = 0;                             // bytes the state holds
    int runDepth = 0;                            // runs (chunks, PCalls) in progress
    bool capActive = false;                      // the cap binds the script only, not the host's own pushes
    bool capRefused = false;                     // the cap refused an allocation in this run
    bool budgetRefused = false;                  // an allocation found the budget spent in this run
    long long instructionsLeft = 0;              // of the outermost run in progress
    std::atomic<bool> interrupt{false};
    bool closing = false;   // the state is being closed: its finalisers run on a budget of their own
    bool userHooks = false; // a console script has set a debug hook of its own on some thread
    // While a pass is open, every run of the state draws on this shared
    // budget instead of a fresh one of its own (null: no pass).
    std::atomic<long long>* pass = nullptr;
    LuaPrintSink print; // where print writes; standard output when empty
    LuaRunPump pump;    // called between instructions while a run goes on
    std::chrono::steady_clock::time_point lastPump{};

    // Takes n instructions from the run's budget; returns what is left.
    long long Charge(long long n) {
        if (pass) return pass->fetch_sub(n, std::memory_order_relaxed) - n;
        return instructionsLeft -= n;
    }
    long long Left() const { return pass ? pass->load(std::memory_order_relaxed) : instructionsLeft; }
};

namespace {

std::atomic<wxEvtHandler*> gLuaErrorReceiver{nullptr};

// VM instructions between two checks of the budget and the interrupt flag.
constexpr int kHookInterval = 1000;
// A run pump is called at most this often.
constexpr std::chrono::milliseconds kPumpInterval{40};
// Library functions (string.rep, table.concat, ...) work without VM
// instructions; the bytes they allocate are charged to the budget instead.
constexpr size_t kBytesPerInstruction = 64;
// What an allocation refused at the cap costs, as a share of the budget.
constexpr long long kRefusedAllocationShare = 1000;

// The text of a spent budget, in a caller's buffer: a stop leaves through
// lua_error, past every C++ destructor, so it must own no heap memory.
const char* BudgetMessage(const LuaStateLimits& lim, char (&text)[128]) {
    if (lim.pass)
        std::snprintf(text, sizeof text,
                      "stopped: the script spent the instructions of its whole pass (an endless loop?)");
    else
        std::snprintf(text, sizeof text,
                      "stopped: the script ran more than %lld million instructions (an endless loop?)",
                      lim.budget / 1000000);
    return text;
}

LuaStateLimits& LimitsOf(lua_State* L) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return *static_cast<LuaStateLimits*>(ud);
}

// The standard allocator with a count of the bytes held; growth beyond the
// cap or past the budget fails while a script runs (Lua then collects
// garbage, retries once and raises a memory error). Freeing and shrinking
// never fail.
void* LimitedAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
    LuaStateLimits& lim = *static_cast<LuaStateLimits*>(ud);
    const size_t old = ptr ? osize : 0;
    if (nsize == 0) {
        std::free(ptr);
        lim.used -= std::min(old, lim.used);
        return nullptr;
    }
    if (lim.capActive && nsize > old) {
        if (nsize - old > lim.cap - std::min(lim.used, lim.cap)) {
            // Lua collects all garbage before it gives up; a script that keeps
            // asking at the cap pays for that work.
            lim.capRefused = true;
            if (lim.budgeted) lim.Charge(lim.budget / kRefusedAllocationShare);
            return nullptr;
        }
        if (lim.budgeted && lim.Charge(static_cast<long long>((nsize - old) / kBytesPerInstruction)) <= 0) {
            lim.budgetRefused = true;
            return nullptr;
        }
    }
    void* p = std::realloc(ptr, nsize);
    if (p) lim.used = lim.used - std::min(old, lim.used) + nsize;
    return p;
}

// Raises "<where>text" as a Lua error; `where` is the script's line at that
// call level (0: the running function).
[[noreturn]] void RaiseStop(lua_State* L, const char* text, int level = 0) {
    luaL_where(L, level);
    lua_pushstring(L, text);
    lua_concat(L, 2);
    lua_error(L);
    std::abort(); // lua_error does not return
}

void LimitHook(lua_State* L, lua_Debug* ar);

// Calls the run pump when it is due.
void PumpIfDue(LuaStateLimits& lim) {
    if (!lim.pump || lim.runDepth == 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lim.lastPump < kPumpInterval) return;
    lim.lastPump = now;
    lim.pump();
}

// Whether a stop is under way: a run that catches it (pcall, xpcall) must
// not go on, and a message handler must not run the script's code again.
bool StopPending(const LuaStateLimits& lim) {
    if (lim.interrupt.load(std::memory_order_acquire)) return true;
    if (lim.closing) return lim.instructionsLeft <= 0;
    return lim.budgeted && lim.runDepth > 0 && lim.Left() <= 0;
}

// A debug hook that a console script sets with debug.sethook. The program's
// hook stays on every thread; it passes the events the script asked for on
// to the script's hook (the debug library's own dispatcher), so the script
// cannot switch the interrupt off by setting or clearing a hook.
struct UserHook {
    lua_Hook fn = nullptr;
    int mask = 0;
    int count = 0;         // the script's count, when its mask has LUA_MASKCOUNT
    long long counted = 0; // instructions towards the script's next count event
};

// Address of the registry field that holds the threads' UserHooks (weak keys).
const char kUserHooksKey = 0;

// The UserHook of the thread at `threadIndex` in L, or null; it lives as
// long as the thread does.
UserHook* FindUserHook(lua_State* L, int threadIndex) {
    threadIndex = lua_absindex(L, threadIndex);
    UserHook* u = nullptr;
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kUserHooksKey) == LUA_TTABLE) {
        lua_pushvalue(L, threadIndex);
        lua_rawget(L, -2);
        u = static_cast<UserHook*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return u;
}

// Keeps `hook` as the UserHook of the thread at `threadIndex` (none when it has no function).
void StoreUserHook(lua_State* L, int threadIndex, const UserHook& hook) {
    threadIndex = lua_absindex(L, threadIndex);
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kUserHooksKey) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_createtable(L, 0, 1);
        lua_pushliteral(L, "k");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kUserHooksKey);
    }
    lua_pushvalue(L, threadIndex);
    if (hook.fn) {
        auto* u = static_cast<UserHook*>(lua_newuserdata(L, sizeof(UserHook)));
        *u = hook;
    } else {
        lua_pushnil(L);
    }
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// The program's hook on a thread, with the events of the script's hook added.
void InstallHook(lua_State* thread, const UserHook* user) {
    int mask = LUA_MASKCOUNT;
    int count = kHookInterval;
    if (user && user->fn) {
        mask |= user->mask & ~LUA_MASKCOUNT;
        if (user->mask & LUA_MASKCOUNT) count = std::min(count, user->count);
    }
    lua_sethook(thread, LimitHook, mask, count);
}

// Passes an event on to the script's own hook of the running thread.
void DispatchUserHook(lua_State* L, lua_Debug* ar) {
    lua_pushthread(L);
    UserHook* u = FindUserHook(L, -1);
    lua_pop(L, 1);
    if (!u || !u->fn) return;
    bool call = false;
    switch (ar->event) {
    case LUA_HOOKCOUNT:
        if (u->mask & LUA_MASKCOUNT) {
            u->counted += lua_gethookcount(L);
            if (u->counted >= u->count) {
                u->counted = 0;
                call = true;
            }
            // The next count event comes at the script's count or at the
            // next check, whichever is first.
            const int next = static_cast<int>(std::min<long long>(kHookInterval, u->count - u->counted));
            if (next != lua_gethookcount(L)) lua_sethook(L, LimitHook, lua_gethookmask(L), next);
        }
        break;
    case LUA_HOOKCALL:
    case LUA_HOOKTAILCALL:
        call = (u->mask & LUA_MASKCALL) != 0;
        break;
    case LUA_HOOKRET:
        call = (u->mask & LUA_MASKRET) != 0;
        break;
    case LUA_HOOKLINE:
        call = (u->mask & LUA_MASKLINE) != 0;
        break;
    default:
        break;
    }
    if (call) u->fn(L, ar);
}

// The stop hook of every thread: an interrupt request stops any state; a
// spent budget stops a project state's run, and a spent closing budget the
// finalisers of a state being closed. The budget stays spent, so a script
// that catches the error is stopped again at the next check.
void LimitHook(lua_State* L, lua_Debug* ar) {
    LuaStateLimits& lim = LimitsOf(L);
    PumpIfDue(lim);
    if (lim.interrupt.load(std::memory_order_acquire)) RaiseStop(L, "interrupted");
    if (ar->event == LUA_HOOKCOUNT) {
        char text[128];
        if (lim.closing) {
            lim.instructionsLeft -= lua_gethookcount(L);
            if (lim.instructionsLeft <= 0) {
                std::snprintf(text, sizeof text,
                              "stopped: the finalisers ran more than %lld million instructions while the "
                              "state closed",
                              kScriptInstructionBudget / 1000000);
                RaiseStop(L, text);
            }
        } else if (lim.budgeted && lim.runDepth > 0 && lim.Charge(lua_gethookcount(L)) <= 0) {
            RaiseStop(L, BudgetMessage(lim, text));
        }
    }
    if (lim.userHooks) DispatchUserHook(L, ar);
}

// The pattern functions' share of the budget: their matcher works in C,
// where the count hook never fires, and charges its steps here; the run
// pump and the interrupt are looked at here too.
void ChargePatternSteps(lua_State* L, long long steps) {
    LuaStateLimits& lim = LimitsOf(L);
    PumpIfDue(lim);
    if (lim.interrupt.load(std::memory_order_acquire)) RaiseStop(L, "interrupted", 1);
    if (!lim.budgeted || lim.runDepth == 0) return;
    char text[128];
    if (lim.Charge(steps) <= 0) RaiseStop(L, BudgetMessage(lim, text), 1);
}

const PatternStepCharge kPatternCharge = ChargePatternSteps;

// After pcall or xpcall returned: a stop goes on up, whatever the script
// called. Also the continuation of a protected call that yielded.
int AfterProtectedCall(lua_State* L, int, lua_KContext) {
    const LuaStateLimits& lim = LimitsOf(L);
    if (lim.interrupt.load(std::memory_order_acquire)) RaiseStop(L, "interrupted", 1);
    char text[128];
    if (lim.budgeted && lim.runDepth > 0 && lim.Left() <= 0) RaiseStop(L, BudgetMessage(lim, text), 1);
    return lua_gettop(L);
}

// pcall and xpcall that cannot catch a stop: after a spent budget or an
// interrupt request the stop goes on up. A coroutine may still yield inside.
int StopThroughPcall(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_callk(L, lua_gettop(L) - 1, LUA_MULTRET, 0, AfterProtectedCall);
    return AfterProtectedCall(L, LUA_OK, 0);
}

// The script's message handler, which does not run once a stop is under
// way. A stop raised by the hook calls the handler with the hooks off, so
// a handler that loops could not be stopped again.
int GuardedMessageHandler(lua_State* L) {
    if (StopPending(LimitsOf(L))) {
        lua_settop(L, 1);
        return 1;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

int StopThroughXpcall(lua_State* L) {
    if (lua_type(L, 2) == LUA_TFUNCTION) {
        lua_pushvalue(L, 2);
        lua_pushcclosure(L, GuardedMessageHandler, 1);
        lua_replace(L, 2);
    }
    return StopThroughPcall(L);
}

void GuardProtectedCalls(lua_State* L) {
    const struct {
        const char* name;
        lua_CFunction guard;
    } calls[] = {{"pcall", StopThroughPcall}, {"xpcall", StopThroughXpcall}};
    for (const auto& c : calls) {
        lua_getglobal(L, c.name);
        lua_pushcclosure(L, c.guard, 1);
        lua_setglobal(L, c.name);
    }
}

// debug.sethook of the console: the library's own sets the script's hook,
// then the program's hook goes back on the thread and carries the script's.
int GuardedSetHook(lua_State* L) {
    const bool threadArg = lua_type(L, 1) == LUA_TTHREAD;
    lua_State* thread = threadArg ? lua_tothread(L, 1) : L;
    const lua_CFunction original = lua_tocfunction(L, lua_upvalueindex(1));
    original(L); // raises its own argument errors before it changes anything
    UserHook hook;
    hook.fn = lua_gethook(thread);
    hook.mask = lua_gethookmask(thread);
    hook.count = lua_gethookcount(thread);
    if (threadArg)
        lua_pushvalue(L, 1);
    else
        lua_pushthread(L);
    StoreUserHook(L, -1, hook);
    lua_pop(L, 1);
    if (hook.fn) LimitsOf(L).userHooks = true;
    InstallHook(thread, hook.fn ? &hook : nullptr);
    return 0;
}

// debug.gethook of the console: answers with the script's hook, not the program's.
int GuardedGetHook(lua_State* L) {
    const bool threadArg = lua_type(L, 1) == LUA_TTHREAD;
    lua_State* thread = threadArg ? lua_tothread(L, 1) : L;
    if (threadArg)
        lua_pushvalue(L, 1);
    else
        lua_pushthread(L);
    const UserHook* found = FindUserHook(L, -1);
    lua_pop(L, 1);
    const UserHook hook = found ? *found : UserHook();
    const int nargs = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_sethook(thread, hook.fn, hook.mask, hook.count);
    const int status = lua_pcall(L, nargs, LUA_MULTRET, 0);
    InstallHook(thread, hook.fn ? &hook : nullptr);
    if (status != LUA_OK) return lua_error(L);
    return lua_gettop(L);
}

// Runs a console script's finaliser (its upvalue) in a thread of its own:
// Lua calls __gc with the hooks off, and only there the stop hook reaches
// it. Its error goes on as the finaliser's error.
int FinaliserInThread(lua_State* L) {
    const LuaStateLimits& lim = LimitsOf(L);
    if (lim.closing && lim.instructionsLeft <= 0) return 0; // the closing budget is spent
    lua_State* thread = lua_newthread(L);
    lua_sethook(thread, LimitHook, LUA_MASKCOUNT, kHookInterval);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_xmove(L, thread, 2);
    const int status = lua_resume(thread, L, 1);
    if (status == LUA_OK) return 0;
    if (status == LUA_YIELD) return luaL_error(L, "attempt to yield from a finaliser (__gc)");
    lua_xmove(thread, L, 1);
    return lua_error(L);
}

// A metatable's __gc (at `index`) becomes FinaliserInThread around it.
// What getmetatable(x).__gc gives is then the wrapper. A __gc put into the
// metatable after it was set is not wrapped.
void WrapFinaliser(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) return;
    index = lua_absindex(L, index);
    lua_pushliteral(L, "__gc");
    if (lua_rawget(L, index) == LUA_TNIL || lua_tocfunction(L, -1) == FinaliserInThread) {
        lua_pop(L, 1);
        return;
    }
    lua_pushcclosure(L, FinaliserInThread, 1);
    lua_pushliteral(L, "__gc");
    lua_insert(L, -2);
    lua_rawset(L, index);
}

// setmetatable and debug.setmetatable of the console.
int InterruptibleFinaliserSetMetatable(lua_State* L) {
    WrapFinaliser(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// The console's libraries, made so that every construct stays interruptible:
// the pattern functions are metered, debug hooks keep the stop hook on,
// message handlers do not run during a stop and finalisers run where the hook reaches them.
void GuardFullLibs(lua_State* L, const PatternStepCharge* charge) {
    lua_getglobal(L, LUA_STRLIBNAME);
    ReplacePatternFunctions(L, charge);
    lua_pop(L, 1);
    lua_getglobal(L, "setmetatable");
    lua_pushcclosure(L, InterruptibleFinaliserSetMetatable, 1);
    lua_setglobal(L, "setmetatable");
    if (lua_getglobal(L, LUA_DBLIBNAME) == LUA_TTABLE) {
        const struct {
            const char* name;
            lua_CFunction guard;
        } guards[] = {{"sethook", GuardedSetHook},
                      {"gethook", GuardedGetHook},
                      {"setmetatable", InterruptibleFinaliserSetMetatable}};
        for (const auto& g : guards) {
            lua_getfield(L, -1, g.name);
            lua_pushcclosure(L, g.guard, 1);
            lua_setfield(L, -2, g.name);
        }
    }
    lua_pop(L, 1);
}

// An error outside any protected call ends the process; say why first.
int Panic(lua_State* L) {
    const char* msg = lua_tostring(L, -1);
    std::fprintf(stderr, "Lua error outside a protected call: %s\n", msg ? msg : "(no message)");
    return 0;
}

// One run of a chunk or call: a fresh budget (unless a pass holds the
// budget), the cap in force, earlier interrupt requests forgotten. A run
// nested in another keeps the outer one's budget, so a script cannot renew
// it by calling back into its host.
class RunScope {
public:
    explicit RunScope(LuaStateLimits& lim) : mLim(lim) {
        if (mLim.runDepth++ > 0) return;
        mLim.instructionsLeft = mLim.budget;
        if (!mLim.pass) mLim.interrupt.store(false, std::memory_order_relaxed);
        mLim.capRefused = false;
        mLim.budgetRefused = false;
        mLim.capActive = true;
        mLim.lastPump = std::chrono::steady_clock::now();
    }
    ~RunScope() {
        if (--mLim.runDepth == 0) mLim.capActive = false;
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    LuaStateLimits& mLim;
};

// After a failed run: an error after the cap or the budget refused memory says so.
void ExplainFailure(lua_State* L, int status) {
    LuaStateLimits& lim = LimitsOf(L);
    // The library's own buffers report a refused allocation as a plain error.
    if (status == LUA_OK || !(lim.capRefused || lim.budgetRefused)) return;
    const bool active = lim.capActive;
    lim.capActive = false;
    char budgetText[128];
    const std::string text = lim.capRefused ? "stopped: the script needs more than " +
                                                  std::to_string(lim.cap >> 20) + " MiB of memory"
                                            : std::string(BudgetMessage(lim, budgetText));
    lua_pop(L, 1);
    lua_pushstring(L, text.c_str());
    // The library's buffers allocate without collecting first: free what the
    // failed run left, so the next run has its memory. A full state may hold
    // finalisers, whose errors must not leave an unprotected call.
    if (lim.capRefused) {
        lua_pushcfunction(L, [](lua_State* S) {
            lua_gc(S, LUA_GCCOLLECT, 0);
            return 0;
        });
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) lua_pop(L, 1);
    }
    lim.capActive = active;
}

bool IsLuaName(const std::string& s) {
    static const char* const kKeywords[] = {
        "and", "break", "do",  "else", "elseif", "end",    "false",  "for",  "function", "goto",  "if",
        "in",  "local", "nil", "not",  "or",     "repeat", "return", "then", "true",     "until", "while"};
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    for (const char* k : kKeywords)
        if (s == k) return false;
    return true;
}

// Writes each argument (strings and numbers only) followed by a blank, then an
// end of line, to the host's print sink, or to standard output without one.
int HostPrint(lua_State* L) {
    const int n = lua_gettop(L);
    // Checked before any C++ object lives: a wrong argument leaves through lua_error.
    for (int i = 1; i <= n; ++i)
        luaL_checklstring(L, i, nullptr);
    const LuaStateLimits& lim = LimitsOf(L);
    {
        std::string line;
        for (int i = 1; i <= n; ++i) {
            size_t len = 0;
            const char* s = lua_tolstring(L, i, &len);
            line.append(s, len);
            line += ' ';
        }
        line += '\n';
        if (lim.print) {
            lim.print(line);
        } else {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fflush(stdout);
        }
    }
    lua_settop(L, 0);
    return 0;
}

// Calls the library function a wrapper stands in front of (its upvalue) with
// the wrapper's arguments and returns all of its results.
int CallWrapped(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// load() restricted to text chunks: a precompiled chunk can break the
// interpreter's memory safety, and a project's script must not be able to.
int TextOnlyLoad(lua_State* L) {
    if (lua_gettop(L) < 3) lua_settop(L, 3);
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    return CallWrapped(L);
}

// setmetatable refusing finalisers: Lua runs __gc with its hooks switched
// off, so no budget could stop one that loops, and closing the state would
// hang. A metatable without __gc when it is set never finalises later.
int NoFinaliserSetMetatable(lua_State* L) {
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        if (lua_rawget(L, 2) != LUA_TNIL)
            return luaL_error(L, "setmetatable: finalisers (__gc) are not available to stored scripts");
        lua_pop(L, 1);
    }
    return CallWrapped(L);
}

// The side-effect-free part of os: the clock and the calendar.
void OpenClockAndDate(lua_State* L) {
    lua_pushcfunction(L, luaopen_os);
    lua_call(L, 0, 1);
    lua_createtable(L, 0, 4);
    for (const char* name : {"clock", "date", "difftime", "time"}) {
        lua_getfield(L, -2, name);
        lua_setfield(L, -2, name);
    }
    lua_setglobal(L, "os");
    lua_pop(L, 1);
}

struct OpenArgs {
    LuaLibs libs;
    int moduleCount;
    const wxArrayString* moduleNames;
    const luaL_Reg* const* moduleTables;
};

void OpenProjectLibs(lua_State* L) {
    static const luaL_Reg kLibs[] = {{"_G", luaopen_base},
                                     {LUA_MATHLIBNAME, luaopen_math},
                                     {LUA_STRLIBNAME, luaopen_string},
                                     {LUA_TABLIBNAME, luaopen_table},
                                     {LUA_UTF8LIBNAME, luaopen_utf8}};
    for (const luaL_Reg& lib : kLibs) {
        luaL_requiref(L, lib.name, lib.func, 1);
        lua_pop(L, 1);
    }
    lua_getglobal(L, LUA_STRLIBNAME);
    ReplacePatternFunctions(L, &kPatternCharge);
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setglobal(L, "dofile");
    lua_pushnil(L);
    lua_setglobal(L, "loadfile");
    lua_getglobal(L, "load");
    lua_pushcclosure(L, TextOnlyLoad, 1);
    lua_setglobal(L, "load");
    lua_getglobal(L, "setmetatable");
    lua_pushcclosure(L, NoFinaliserSetMetatable, 1);
    lua_setglobal(L, "setmetatable");
    OpenClockAndDate(L);
}

// Runs inside a protected call so that an allocation failure while opening
// becomes an error instead of a panic of the process.
int OpenProtected(lua_State* L) {
    const OpenArgs* a = static_cast<const OpenArgs*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    if (a->libs == LuaLibs::Full) {
        luaL_openlibs(L);
        GuardFullLibs(L, &kPatternCharge);
    } else
        OpenProjectLibs(L);

    for (int i = 0; i < a->moduleCount; ++i) {
        if (static_cast<size_t>(i) >= a->moduleNames->GetCount() || !a->moduleTables || !a->moduleTables[i])
            continue;
        wxString rest = (*a->moduleNames)[i];
        std::string head = NumText::ToAscii(TakeFirstToken(rest, "."));
        if (rest.empty()) {
            lua_newtable(L);
            luaL_setfuncs(L, a->moduleTables[i], 0);
            lua_setglobal(L, head.c_str());
            continue;
        }
        std::string field = NumText::ToAscii(rest);
        if (lua_getglobal(L, head.c_str()) != LUA_TTABLE) {
            // The head must be a module registered earlier in the list.
            lua_pop(L, 1);
            wxLogWarning("Lua module \"%s\" skipped: \"%s\" is not a module registered before it",
                         (*a->moduleNames)[i], wxString::FromUTF8(head.c_str()));
            continue;
        }
        lua_newtable(L);
        luaL_setfuncs(L, a->moduleTables[i], 0);
        lua_setfield(L, -2, field.c_str());
        lua_setglobal(L, head.c_str());
    }

    GuardProtectedCalls(L);
    lua_pushglobaltable(L);
    static const luaL_Reg kPrint[] = {{"print", HostPrint}, {nullptr, nullptr}};
    luaL_setfuncs(L, kPrint, 0);
    lua_pop(L, 1);
    return 0;
}

wxString TextFromLua(const char* s, size_t len) {
    if (!s) return wxString();
    wxString t = wxString::FromUTF8(s, len);
    if (t.empty() && len > 0) t = wxString::From8BitData(s, len);
    return t;
}

} // namespace

LuaHost::LuaHost(LuaLibs libs)
    : mLimits(std::make_unique<LuaStateLimits>(libs == LuaLibs::Project)), mLibs(libs) {}

void LuaHost::SetPrintSink(LuaPrintSink sink) {
    mLimits->print = std::move(sink);
}

void LuaHost::SetRunPump(LuaRunPump pump) {
    mLimits->pump = std::move(pump);
}

void LuaHost::BeginPass(std::atomic<long long>* budget) {
    mLimits->pass = budget;
}

void LuaHost::EndPass() {
    mLimits->pass = nullptr;
    mLimits->interrupt.store(false, std::memory_order_relaxed);
}

void LuaHost::SetLimits(long long instructions, size_t bytes) {
    mLimits->budget = std::max<long long>(instructions, kHookInterval);
    mLimits->cap = bytes;
}

LuaHost::~LuaHost() {
    Close();
}

void LuaHost::Close() {
    if (!mState) return;
    // Finalisers run now, on one budget for all of them: one that loops must
    // not keep the program from closing. An old interrupt request is done with.
    LuaStateLimits& lim = *mLimits;
    lim.interrupt.store(false, std::memory_order_relaxed);
    lim.closing = true;
    lim.instructionsLeft = kScriptInstructionBudget;
    lim.capActive = false;
    lua_close(mState);
    lim.closing = false;
    mState = nullptr;
}

void LuaHost::Open(int moduleCount, const wxArrayString& moduleNames, const luaL_Reg* const* moduleTables) {
    lua_State* L = lua_newstate(LimitedAlloc, mLimits.get());
    if (!L) {
        wxLogWarning("Lua could not create a state (out of memory); the script is not run");
        return;
    }
    OpenArgs args{mLibs, moduleCount, &moduleNames, moduleTables};
    lua_atpanic(L, Panic);
    lua_pushcfunction(L, OpenProtected);
    lua_pushlightuserdata(L, &args);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
        size_t len = 0;
        const char* msg = lua_tolstring(L, -1, &len);
        wxLogWarning("Lua could not open its libraries: %s", TextFromLua(msg, len));
        lua_close(L);
        return;
    }
    lua_sethook(L, LimitHook, LUA_MASKCOUNT, kHookInterval);
    mState = L;
}

void LuaHost::DoString(const wxString& chunk, int moduleCount, const wxArrayString& moduleNames,
                       const luaL_Reg* const* moduleTables) {
    if (!mState) Open(moduleCount, moduleNames, moduleTables);
    if (!mState) return;
    wxScopedCharBuffer utf8 = chunk.utf8_str();
    const char* text = utf8.data() ? utf8.data() : "";
    size_t len = utf8.data() ? utf8.length() : 0;
    // Text only: a precompiled chunk in a project would bypass the compiler's checks.
    int status = LUA_OK;
    {
        RunScope run(*mLimits);
        status = luaL_loadbufferx(mState, text, len, text, "t");
        if (status == LUA_OK) status = lua_pcall(mState, 0, LUA_MULTRET, 0);
    }
    if (status != LUA_OK) ExplainFailure(mState, status);
}

bool LuaHost::DefineFunction(const char* name, const wxString& params, const wxString& body, int moduleCount,
                             const wxArrayString& moduleNames, const luaL_Reg* const* moduleTables) {
    if (!mState) Open(moduleCount, moduleNames, moduleTables);
    if (!mState) return false;
    // The parameters become locals of the chunk, so they must be plain names:
    // anything else could end the statement and run code of its own.
    std::string head;
    if (!params.empty()) {
        for (wxString piece : wxSplit(params, ',', '\0')) {
            piece.Trim(true).Trim(false);
            const std::string nameText(piece.utf8_str());
            if (!IsLuaName(nameText)) {
                lua_pushfstring(mState, "'%s' is not a Lua name and cannot be a parameter", nameText.c_str());
                return false;
            }
            head += head.empty() ? "local " : ", ";
            head += nameText;
        }
    }
    if (!head.empty()) head += " = ...;";
    head += "\n";
    const wxScopedCharBuffer utf8 = body.utf8_str();
    const std::string chunk =
        head + std::string(utf8.data() ? utf8.data() : "", utf8.data() ? utf8.length() : 0);
    int status = LUA_OK;
    {
        RunScope run(*mLimits);
        status = luaL_loadbufferx(mState, chunk.data(), chunk.size(), chunk.c_str(), "t");
    }
    if (status != LUA_OK) {
        ExplainFailure(mState, status);
        return false;
    }
    lua_setglobal(mState, name);
    return true;
}

bool LuaHost::DefineChunk(const char* name, const wxString& body, const char* chunkName, int moduleCount,
                          const wxArrayString& moduleNames, const luaL_Reg* const* moduleTables) {
    if (!mState) Open(moduleCount, moduleNames, moduleTables);
    if (!mState) return false;
    const wxScopedCharBuffer utf8 = body.utf8_str();
    const char* text = utf8.data() ? utf8.data() : "";
    const size_t len = utf8.data() ? utf8.length() : 0;
    int status = LUA_OK;
    {
        RunScope run(*mLimits);
        status = luaL_loadbufferx(mState, text, len, chunkName, "t");
    }
    if (status != LUA_OK) {
        ExplainFailure(mState, status);
        return false;
    }
    lua_setglobal(mState, name);
    return true;
}

int LuaHost::PCall(int nargs, int nresults) {
    int status = LUA_OK;
    {
        RunScope run(*mLimits);
        status = lua_pcall(mState, nargs, nresults, 0);
    }
    if (status != LUA_OK) ExplainFailure(mState, status);
    return status;
}

void LuaHost::RequestInterrupt() {
    mLimits->interrupt.store(true, std::memory_order_release);
}

wxString LuaErrorMessage(lua_State* L) {
    if (!L || lua_gettop(L) == 0) return wxString();
    int t = lua_type(L, -1);
    if (t == LUA_TSTRING || t == LUA_TNUMBER) {
        // Convert a copy, so that a number on the stack stays a number.
        lua_pushvalue(L, -1);
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        wxString msg = TextFromLua(s, len);
        lua_pop(L, 1);
        return msg;
    }
    return wxString::Format("(error object is a %s value)", lua_typename(L, t));
}

void PostLuaError(lua_State* L, const wxString& tag) {
    wxString text = LuaErrorMessage(L) + "::" + tag;
    wxEvtHandler* receiver = gLuaErrorReceiver.load(std::memory_order_acquire);
    if (receiver) {
        auto* ev = new wxCommandEvent(wxEVT_MENU, kLuaErrorCommandId);
        ev->SetString(text.Clone());
        wxQueueEvent(receiver, ev);
        return;
    }
    if (wxThread::IsMain())
        LogLuaErrorText(text);
    else
        wxLogError("%s", text);
}

void LogLuaErrorText(const wxString& text) {
    wxLogError("%s", text);
    AppHooks::PostRequest("CONSOLE");
}

void SetLuaErrorReceiver(wxEvtHandler* receiver) {
    gLuaErrorReceiver.store(receiver, std::memory_order_release);
}

wxEvtHandler* GetLuaErrorReceiver() {
    return gLuaErrorReceiver.load(std::memory_order_acquire);
}
