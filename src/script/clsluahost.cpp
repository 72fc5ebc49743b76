#include "script/clsluahost.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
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

// Every stop and every error of a script leaves the host's C functions (the
// count hook, the guarded pcall and load, print, ...) through the Lua
// library's longjmp, which the system's build of the library makes the
// checked __longjmp_chk. The thread checker follows setjmp and longjmp to
// keep its own call stack of each thread, but not that entry: each jump left
// the frames it skipped on that stack for good. Every later allocation of
// the thread then recorded the whole, ever longer stack (a test after a few
// thousand stops grew by gigabytes while it made the program-wide objects),
// and past its fixed size of 64 Ki frames the checker wrote beyond its end.
// In a thread-checked build the checked entry is the plain one, which the
// checker watches; what it gives up is the check that a jump goes to a frame
// that still exists, which the library's own jumps always do.
#if defined(__SANITIZE_THREAD__)
#define MORVALEN_LUA_JUMPS_WATCHED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MORVALEN_LUA_JUMPS_WATCHED 1
#endif
#endif
#if defined(MORVALEN_LUA_JUMPS_WATCHED) && defined(__GLIBC__)
extern "C" {
struct __jmp_buf_tag;
// The plain entry under its own symbol: a fortified build of this file would
// turn a call of `longjmp` into one of the checked entry, that is, of itself.
[[noreturn]] void MorvalenPlainLongjmp(__jmp_buf_tag* env, int value) noexcept __asm__("longjmp");
[[noreturn]] void __longjmp_chk(__jmp_buf_tag* env, int value) noexcept {
    MorvalenPlainLongjmp(env, value);
}
}
#endif
#undef MORVALEN_LUA_JUMPS_WATCHED

// What the allocator and the count hook of one state keep. Both reach it
// through the allocator's user pointer; it is touched only by the thread
// that runs the state, except `interrupt`. A console state that closes
// takes a copy of its own to the thread that closes it.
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
    bool closing = false;                // the state is being closed: its finalisers share a time limit
    std::chrono::nanoseconds closeEnd{}; // ...which ends at this processor time of the closing thread
    bool userHooks = false;              // a console script has set a debug hook of its own on some thread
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
// A console state that closes gives the finalisers still registered this
// much work together, counted as the processor time of the thread that
// closes it (so that a busy machine does not cut their work short); the
// finalisers after are not run.
constexpr std::chrono::milliseconds kCloseFinaliserTime{500};
// Closing waits this long for the state: a finaliser that the stop cannot
// reach (one blocked in a system call) leaves it open, so that a closing
// window or program never waits on a script.
constexpr std::chrono::milliseconds kCloseWait{1000};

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

// The processor time the calling thread has used.
std::chrono::nanoseconds ThreadTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Whether the finalisers of a closing state have spent their time (asked
// on the thread that closes it).
bool CloseTimeSpent(const LuaStateLimits& lim) {
    return lim.closing && ThreadTime() >= lim.closeEnd;
}

// Whether a stop is under way: a run that catches it (pcall, xpcall, load)
// must not go on, and a message handler must not run the script's code again.
bool StopPending(const LuaStateLimits& lim) {
    if (lim.interrupt.load(std::memory_order_acquire)) return true;
    if (lim.closing) return CloseTimeSpent(lim);
    return lim.budgeted && lim.runDepth > 0 && lim.Left() <= 0;
}

// A debug hook that a console script sets with debug.sethook. The program's
// hook stays on every thread; it passes the events the script asked for on
// to the script's hook function, so the script cannot switch the interrupt
// off by setting or clearing a hook.
struct UserHook {
    lua_Hook fn = nullptr; // the debug library's dispatcher, which debug.gethook reports
    int mask = 0;
    int count = 0;         // the script's count, when its mask has LUA_MASKCOUNT
    long long counted = 0; // instructions towards the script's next count event
};

// Address of the registry field that holds the threads' UserHooks (weak
// keys); each one carries the script's hook function as its user value.
const char kUserHooksKey = 0;
// Address of the registry field that maps a thread running a script's hook
// function to the thread whose hook it is, while the hook runs.
const char kHookThreadsKey = 0;

// The UserHook of the thread at `threadIndex` in L, or null; it lives as
// long as the thread does, or until the thread's hook is set again.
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

// Pushes the hook function of the running thread's UserHook (nil without one).
void PushUserHookFunction(lua_State* L) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kUserHooksKey) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    lua_pushthread(L);
    if (lua_rawget(L, -2) == LUA_TUSERDATA)
        lua_getuservalue(L, -1);
    else
        lua_pushnil(L);
    lua_replace(L, -3);
    lua_pop(L, 1);
}

// Pushes the table with weak keys that the registry holds at `key`, made on
// first use.
void PushWeakKeyedTable(lua_State* L, const void* key) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, key) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, key);
}

// Keeps `hook` with the function at `fnIndex` as the UserHook of the thread
// at `threadIndex` (none when it has no function).
void StoreUserHook(lua_State* L, int threadIndex, const UserHook& hook, int fnIndex) {
    threadIndex = lua_absindex(L, threadIndex);
    fnIndex = lua_absindex(L, fnIndex);
    PushWeakKeyedTable(L, &kUserHooksKey);
    lua_pushvalue(L, threadIndex);
    if (hook.fn) {
        auto* u = static_cast<UserHook*>(lua_newuserdata(L, sizeof(UserHook)));
        *u = hook;
        lua_pushvalue(L, fnIndex);
        lua_setuservalue(L, -2);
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

// Forgets every hook the script has set; the main thread keeps the
// program's hook alone.
void DropUserHooks(lua_State* L) {
    LuaStateLimits& lim = LimitsOf(L);
    if (!lim.userHooks) return;
    lua_pushnil(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kUserHooksKey);
    lim.userHooks = false;
    InstallHook(L, nullptr);
}

// When L runs a script's hook function, pushes the thread whose hook it is
// and returns true; otherwise pushes nothing.
bool PushHookedThread(lua_State* L) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kHookThreadsKey) != LUA_TTABLE) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushthread(L);
    if (lua_rawget(L, -2) != LUA_TTHREAD) {
        lua_pop(L, 2);
        return false;
    }
    lua_remove(L, -2);
    return true;
}

// Notes (or, with `hooked` false, forgets) that the thread at `threadIndex`
// runs the hook function of the running thread L.
void MarkHookThread(lua_State* L, int threadIndex, bool hooked) {
    threadIndex = lua_absindex(L, threadIndex);
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kHookThreadsKey) != LUA_TTABLE) {
        lua_pop(L, 1);
        if (!hooked) return;
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kHookThreadsKey);
    }
    lua_pushvalue(L, threadIndex);
    if (hooked)
        lua_pushthread(L);
    else
        lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Calls the hook function on top of L's stack for the event, as the debug
// library would (event name, and the line for a line event), but on a thread
// of its own: Lua runs a hook with further hooks off, so on the hooked
// thread nothing could stop a hook function that loops, nor pump the
// windows. Its error goes on as an error of the hooked code. Inside, the
// debug functions that take a level reach on into the hooked thread.
void RunUserHook(lua_State* L, lua_Debug* ar) {
    static const char* const kEvents[] = {"call", "return", "line", "count", "tail call"};
    lua_checkstack(L, 8);
    lua_State* thread = lua_newthread(L);
    lua_sethook(thread, LimitHook, LUA_MASKCOUNT, kHookInterval);
    lua_insert(L, -2);
    const int event = ar->event >= 0 && ar->event <= LUA_HOOKTAILCALL ? ar->event : LUA_HOOKCOUNT;
    lua_pushstring(L, kEvents[event]);
    if (ar->currentline >= 0)
        lua_pushinteger(L, ar->currentline);
    else
        lua_pushnil(L);
    lua_xmove(L, thread, 3);
    MarkHookThread(L, -1, true);
    const int status = lua_resume(thread, L, 2);
    MarkHookThread(L, -1, false);
    if (status == LUA_OK) {
        lua_pop(L, 1);
        return;
    }
    if (status == LUA_YIELD) {
        lua_pop(L, 1);
        luaL_error(L, "attempt to yield from a debug hook");
    }
    lua_xmove(thread, L, 1);
    lua_error(L);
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
    if (!call) return;
    // The hook may set a new hook for this thread, which frees `u`.
    PushUserHookFunction(L);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    RunUserHook(L, ar);
}

// What a closing state's finaliser is stopped with once their time is spent.
constexpr const char* kCloseTimeText = "stopped: the finalisers ran out of their time while the state closed";

// The stop hook of every thread: an interrupt request stops any state; a
// spent budget stops a project state's run, and the end of their time the
// finalisers of a state being closed. The budget stays spent, so a script
// that catches the error is stopped again at the next check.
void LimitHook(lua_State* L, lua_Debug* ar) {
    LuaStateLimits& lim = LimitsOf(L);
    PumpIfDue(lim);
    if (lim.interrupt.load(std::memory_order_acquire)) RaiseStop(L, "interrupted");
    if (CloseTimeSpent(lim)) RaiseStop(L, kCloseTimeText);
    if (ar->event == LUA_HOOKCOUNT && !lim.closing && lim.budgeted && lim.runDepth > 0 &&
        lim.Charge(lua_gethookcount(L)) <= 0) {
        char text[128];
        RaiseStop(L, BudgetMessage(lim, text));
    }
    if (lim.userHooks) DispatchUserHook(L, ar);
}

// The pattern functions' share of the budget: their matcher works in C,
// where the count hook never fires, and charges its steps here; the run
// pump, the interrupt and the closing time are looked at here too.
void ChargePatternSteps(lua_State* L, long long steps) {
    LuaStateLimits& lim = LimitsOf(L);
    PumpIfDue(lim);
    if (lim.interrupt.load(std::memory_order_acquire)) RaiseStop(L, "interrupted", 1);
    if (CloseTimeSpent(lim)) RaiseStop(L, kCloseTimeText, 1);
    if (!lim.budgeted || lim.runDepth == 0) return;
    char text[128];
    if (lim.Charge(steps) <= 0) RaiseStop(L, BudgetMessage(lim, text), 1);
}

const PatternStepCharge kPatternCharge = ChargePatternSteps;

// Calls the library function a wrapper stands in front of (its upvalue) with
// the wrapper's arguments and returns all of its results.
int CallWrapped(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// After a library function that catches errors (pcall, xpcall, load with a
// reader function, coroutine.resume) returned: a stop goes on up, whatever
// the script called. Also the continuation of a protected call that yielded.
int AfterProtectedCall(lua_State* L, int, lua_KContext) {
    const LuaStateLimits& lim = LimitsOf(L);
    if (lim.interrupt.load(std::memory_order_acquire)) RaiseStop(L, "interrupted", 1);
    if (CloseTimeSpent(lim)) RaiseStop(L, kCloseTimeText, 1);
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

// load() and coroutine.resume turn an error of the code they run (a reader
// function, a coroutine) into a result; a stop goes on up. Neither lets the
// caller yield through it.
int StopThroughCatcher(lua_State* L) {
    CallWrapped(L);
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

// Inside a script's hook function (which runs on a thread of its own) a
// debug function called without a thread acts on the hooked thread, as it
// would inside the library's own dispatcher: the hooked thread goes in as
// argument 1.
void ActOnHookedThread(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTHREAD && PushHookedThread(L)) lua_insert(L, 1);
}

// debug.sethook of the console: the library's own sets the script's hook,
// then the program's hook goes back on the thread and carries the script's.
int GuardedSetHook(lua_State* L) {
    ActOnHookedThread(L);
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
    // The library leaves its arguments where they were: the function is
    // the first after the thread.
    StoreUserHook(L, -1, hook, threadArg ? 2 : 1);
    lua_pop(L, 1);
    if (hook.fn) LimitsOf(L).userHooks = true;
    InstallHook(thread, hook.fn ? &hook : nullptr);
    return 0;
}

// debug.gethook of the console: answers with the script's hook, not the program's.
int GuardedGetHook(lua_State* L) {
    ActOnHookedThread(L);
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

// debug.getinfo, debug.getlocal and debug.setlocal of the console. Inside a
// script's hook function a level without a thread that lies beyond the hook
// thread's own levels counts on into the hooked thread: level 2 of the hook
// function is the hooked function, as the library has it.
int HookLevelGuard(lua_State* L) {
    const lua_CFunction original = lua_tocfunction(L, lua_upvalueindex(1));
    int isLevel = 0;
    const lua_Integer level = lua_type(L, 1) == LUA_TNUMBER ? lua_tointegerx(L, 1, &isLevel) : 0;
    lua_Debug ar;
    // Level 0 is this function, which stands for the library's own.
    if (isLevel && level >= 0 && level <= INT_MAX && !lua_getstack(L, static_cast<int>(level), &ar) &&
        PushHookedThread(L)) {
        int depth = 0;
        while (lua_getstack(L, depth, &ar))
            ++depth;
        lua_pushinteger(L, level - depth);
        lua_replace(L, 1);
        lua_insert(L, 1);
    }
    return original(L);
}

// Address of the registry field that holds each finalised object's
// companion (weak keys), and of the companions' shared metatable.
const char kCompanionsKey = 0;
const char kCompanionMetaKey = 0;

// Pushes the table of companions, made on first use.
void PushCompanions(lua_State* L) {
    PushWeakKeyedTable(L, &kCompanionsKey);
}

// The finaliser of a companion (argument 1), which holds its object: runs
// the __gc that the object's metatable holds now, on a thread of its own
// (Lua calls finalisers with hooks off; only on another thread does the stop
// hook reach one). Its error goes on as the finaliser's error. A closing
// state whose finalisers spent their time runs no more of them.
int RunCompanionFinaliser(lua_State* L) {
    lua_settop(L, 1);
    if (lua_rawgeti(L, 1, 1) == LUA_TNIL) return 0; // 2: the object
    // Once finalised, the object is marked again only by a new setmetatable.
    PushCompanions(L);
    lua_pushvalue(L, 2);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    if (CloseTimeSpent(LimitsOf(L)) || !lua_getmetatable(L, 2)) return 0;
    lua_pushliteral(L, "__gc");
    // Lua 5.3 calls a finaliser only when it is a function.
    if (lua_rawget(L, -2) != LUA_TFUNCTION) return 0;
    lua_State* thread = lua_newthread(L);
    lua_sethook(thread, LimitHook, LUA_MASKCOUNT, kHookInterval);
    lua_pushvalue(L, -2);
    lua_pushvalue(L, 2);
    lua_xmove(L, thread, 2);
    const int status = lua_resume(thread, L, 1);
    if (status == LUA_OK) return 0;
    if (status == LUA_YIELD) return luaL_error(L, "attempt to yield from a finaliser (__gc)");
    lua_xmove(thread, L, 1);
    return lua_error(L);
}

// Makes the companion of the object at `index` unless one is waiting: a
// table that holds the object and has a finaliser of the program's. An
// object that dies takes its companion with it (weak keys), and the
// companion's finaliser runs the object's.
void AddCompanion(lua_State* L, int index) {
    index = lua_absindex(L, index);
    PushCompanions(L);
    lua_pushvalue(L, index);
    if (lua_rawget(L, -2) != LUA_TNIL) {
        lua_pop(L, 2);
        return;
    }
    lua_pop(L, 1);
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, index);
    lua_rawseti(L, -2, 1);
    lua_pushvalue(L, index);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4); // the companion is known before it is marked
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kCompanionMetaKey) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, RunCompanionFinaliser);
        lua_setfield(L, -2, "__gc");
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &kCompanionMetaKey);
    }
    lua_setmetatable(L, -2);
    lua_pop(L, 2);
}

// setmetatable (upvalue 2 true) and debug.setmetatable of the console
// (upvalue 1: the library's own). Lua marks an object for finalisation when
// the metatable it gets has a __gc field, and later calls whatever that
// field holds then, with hooks off: a placeholder replaced by a function
// that loops could never be stopped. So the object is set its metatable
// with the field hidden for that moment, and a companion carries the
// finalisation instead. The metatable is the script's own, unchanged.
int FinaliserSafeSetMetatable(lua_State* L) {
    const lua_CFunction original = lua_tocfunction(L, lua_upvalueindex(1));
    const bool base = lua_toboolean(L, lua_upvalueindex(2));
    const int kind = lua_type(L, 1);
    if (!(kind == LUA_TTABLE || (!base && kind == LUA_TUSERDATA)) || lua_type(L, 2) != LUA_TTABLE)
        return original(L);
    lua_settop(L, 2);
    lua_pushliteral(L, "__gc"); // 3: the key
    lua_pushvalue(L, 3);
    lua_rawget(L, 2); // 4: the field
    if (lua_isnil(L, 4)) return original(L);
    // The cases the library refuses: let it say so.
    if (base && luaL_getmetafield(L, 1, "__metatable") != LUA_TNIL) {
        lua_settop(L, 2);
        return original(L);
    }
    AddCompanion(L, 1);
    // Nothing below allocates, so no collection can see the field hidden.
    lua_pushvalue(L, 3);
    lua_pushnil(L);
    lua_rawset(L, 2);
    lua_pushvalue(L, 2);
    lua_setmetatable(L, 1);
    lua_pushvalue(L, 3);
    lua_pushvalue(L, 4);
    lua_rawset(L, 2);
    lua_settop(L, 1);
    return 1;
}

// The console's libraries, made so that every construct stays
// interruptible: the pattern functions are metered, debug hooks keep the
// stop hook on and run where it reaches them, message handlers do not run
// during a stop, load and coroutine.resume do not swallow one, and
// finalisers run where the hook reaches them.
void GuardFullLibs(lua_State* L, const PatternStepCharge* charge) {
    lua_getglobal(L, LUA_STRLIBNAME);
    ReplacePatternFunctions(L, charge);
    lua_pop(L, 1);
    lua_getglobal(L, "setmetatable");
    lua_pushboolean(L, 1);
    lua_pushcclosure(L, FinaliserSafeSetMetatable, 2);
    lua_setglobal(L, "setmetatable");
    lua_getglobal(L, "load");
    lua_pushcclosure(L, StopThroughCatcher, 1);
    lua_setglobal(L, "load");
    if (lua_getglobal(L, LUA_COLIBNAME) == LUA_TTABLE) {
        lua_getfield(L, -1, "resume");
        lua_pushcclosure(L, StopThroughCatcher, 1);
        lua_setfield(L, -2, "resume");
    }
    lua_pop(L, 1);
    if (lua_getglobal(L, LUA_DBLIBNAME) == LUA_TTABLE) {
        const struct {
            const char* name;
            lua_CFunction guard;
        } guards[] = {{"sethook", GuardedSetHook},  {"gethook", GuardedGetHook},
                      {"getinfo", HookLevelGuard},  {"getlocal", HookLevelGuard},
                      {"setlocal", HookLevelGuard}, {"setmetatable", FinaliserSafeSetMetatable}};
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

// load() restricted to text chunks: a precompiled chunk can break the
// interpreter's memory safety, and a project's script must not be able to.
// A spent budget in a reader function goes on up.
int TextOnlyLoad(lua_State* L) {
    if (lua_gettop(L) < 3) lua_settop(L, 3);
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    return StopThroughCatcher(L);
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

// A module function of a console state (its upvalue): the modules reach
// into the program, which belongs to the main thread, so they are out of
// reach of the finalisers that run while the state closes on a thread of
// its own.
int ModuleGate(lua_State* L) {
    if (LimitsOf(L).closing) return luaL_error(L, "the program is out of reach while the console closes");
    return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

// Registers a module's functions into the table on top; those of a console
// state go through ModuleGate.
void SetModuleFunctions(lua_State* L, const luaL_Reg* table, bool gated) {
    if (!gated) {
        luaL_setfuncs(L, table, 0);
        return;
    }
    for (const luaL_Reg* f = table; f->name; ++f) {
        if (!f->func) continue;
        lua_pushcfunction(L, f->func);
        lua_pushcclosure(L, ModuleGate, 1);
        lua_setfield(L, -2, f->name);
    }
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
        const bool gated = a->libs == LuaLibs::Full;
        if (rest.empty()) {
            lua_newtable(L);
            SetModuleFunctions(L, a->moduleTables[i], gated);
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
        SetModuleFunctions(L, a->moduleTables[i], gated);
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

// A console state being closed on a thread of its own, with the limits its
// allocator and hook read there. Whichever of the closing thread and the
// host lets go last frees it.
struct ClosingState {
    lua_State* state = nullptr;
    LuaStateLimits limits{false};
    std::mutex mutex;
    std::condition_variable closed;
    bool done = false;
};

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
    lua_State* L = mState;
    mState = nullptr;
    LuaStateLimits& lim = *mLimits;
    lim.capActive = false;
    lim.userHooks = false;
    // An interrupt request (one that stopped the last command, or came
    // after it) is done with; the finalisers below run on limits that start
    // without one.
    lim.interrupt.store(false, std::memory_order_relaxed);
    if (mLibs == LuaLibs::Project) {
        // No script code runs here: a project state has no finalisers.
        lua_close(L);
        lim.used = 0;
        return;
    }
    // The finalisers still registered run now, on a thread of their own and
    // within a time limit together; the state takes limits of its own there,
    // and the host is ready for a new state at once.
    auto closing = std::make_shared<ClosingState>();
    closing->state = L;
    LuaStateLimits& c = closing->limits;
    c.cap = lim.cap;
    c.used = lim.used;
    c.closing = true;
    // Whoever took the state's output may be gone when a finaliser prints.
    if (lim.print) c.print = [](const std::string&) {};
    lua_setallocf(L, LimitedAlloc, &c);
    lim.used = 0;
    try {
        std::thread([closing] {
            closing->limits.closeEnd = ThreadTime() + kCloseFinaliserTime;
            lua_close(closing->state);
            std::lock_guard<std::mutex> lock(closing->mutex);
            closing->done = true;
            closing->closed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        c.closeEnd = ThreadTime() + kCloseFinaliserTime; // no thread to be had: here, within the same limit
        lua_close(L);
        return;
    }
    std::unique_lock<std::mutex> lock(closing->mutex);
    if (!closing->closed.wait_for(lock, kCloseWait, [&closing] { return closing->done; }))
        wxLogWarning("A console Lua state was left open: its finalisers did not end within %d ms",
                     static_cast<int>(kCloseWait.count()));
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
    if (status != LUA_OK) AfterFailedRun(status);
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
    if (status != LUA_OK) AfterFailedRun(status);
    return status;
}

void LuaHost::AfterFailedRun(int status) {
    // A debug hook that loops or fails would stop every later command before
    // its first line: a run that the user stopped drops the script's hooks.
    if (mLibs == LuaLibs::Full && mLimits->interrupt.load(std::memory_order_acquire)) DropUserHooks(mState);
    ExplainFailure(mState, status);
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
