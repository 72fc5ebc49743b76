#include "script/clsluapattern.h"

#include <cctype>
#include <cstddef>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// A port of the matcher of Lua 5.3's lstrlib.c, step for step, so that every
// pattern means what the manual says and fails with the library's messages.
// Only the step counting is ours. Errors leave through luaL_error (a long
// jump), so nothing in these frames may own resources: plain C types only.
//
// The matcher is Lua's, under Lua's licence (also in the NOTICE file):
//
// Copyright (C) 1994-2020 Lua.org, PUC-Rio.
//
// Permission is hereby granted, free of charge, to any person obtaining a
// copy of this software and associated documentation files (the "Software"),
// to deal in the Software without restriction, including without limitation
// the rights to use, copy, modify, merge, publish, distribute, sublicense,
// and/or sell copies of the Software, and to permit persons to whom the
// Software is furnished to do so, subject to the following conditions:
//
// The above copyright notice and this permission notice shall be included in
// all copies or substantial portions of the Software.
//
// THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
// IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
// FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
// AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
// LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING
// FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER
// DEALINGS IN THE SOFTWARE.

namespace {

constexpr int kMaxCaptures = 32;    // LUA_MAXCAPTURES
constexpr int kMaxMatchDepth = 200; // MAXCCALLS of the library
constexpr int kCapUnfinished = -1;  // CAP_UNFINISHED
constexpr int kCapPosition = -2;    // CAP_POSITION
constexpr char kEsc = '%';          // L_ESC
const char* const kSpecials = "^$*+?.([%-";
// Steps gathered before the budget is charged: the call costs little then.
constexpr long long kChargeBatch = 4096;

struct MatchState {
    const char* srcInit; // init of source string
    const char* srcEnd;  // end ('\0') of source string
    const char* pEnd;    // end ('\0') of pattern
    lua_State* L;
    int matchDepth; // control for recursive depth (to avoid C stack overflow)
    unsigned char level;
    struct {
        const char* init;
        ptrdiff_t len;
    } capture[kMaxCaptures];
    const PatternStepCharge* charge;
    long long pending; // steps not yet charged
};

void ChargePending(MatchState* ms) {
    const long long n = ms->pending;
    ms->pending = 0;
    if (n > 0) (*ms->charge)(ms->L, n);
}

inline void Step(MatchState* ms, long long n) {
    ms->pending += n;
    if (ms->pending >= kChargeBatch) ChargePending(ms);
}

inline unsigned char Uchar(char c) {
    return static_cast<unsigned char>(c);
}

const char* Match(MatchState* ms, const char* s, const char* p);

int CheckCapture(MatchState* ms, int l) {
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished)
        return luaL_error(ms->L, "invalid capture index %%%d", l + 1);
    return l;
}

int CaptureToClose(MatchState* ms) {
    int level = ms->level;
    for (level--; level >= 0; level--)
        if (ms->capture[level].len == kCapUnfinished) return level;
    return luaL_error(ms->L, "invalid pattern capture");
}

const char* ClassEnd(MatchState* ms, const char* p) {
    switch (*p++) {
    case kEsc: {
        if (p == ms->pEnd) luaL_error(ms->L, "malformed pattern (ends with '%%')");
        return p + 1;
    }
    case '[': {
        const char* const first = p;
        if (*p == '^') p++;
        do { // look for a ']'
            if (p == ms->pEnd) luaL_error(ms->L, "malformed pattern (missing ']')");
            if (*(p++) == kEsc && p < ms->pEnd) p++; // skip escapes (e.g. '%]')
        } while (*p != ']');
        Step(ms, (p - first) >> 3);
        return p + 1;
    }
    default:
        return p;
    }
}

int MatchClass(int c, int cl) {
    int res;
    switch (std::tolower(cl)) {
    case 'a':
        res = std::isalpha(c);
        break;
    case 'c':
        res = std::iscntrl(c);
        break;
    case 'd':
        res = std::isdigit(c);
        break;
    case 'g':
        res = std::isgraph(c);
        break;
    case 'l':
        res = std::islower(c);
        break;
    case 'p':
        res = std::ispunct(c);
        break;
    case 's':
        res = std::isspace(c);
        break;
    case 'u':
        res = std::isupper(c);
        break;
    case 'w':
        res = std::isalnum(c);
        break;
    case 'x':
        res = std::isxdigit(c);
        break;
    case 'z': // deprecated option
        res = (c == 0);
        break;
    default:
        return (cl == c);
    }
    if (std::isupper(cl)) res = !res;
    return res;
}

int MatchBracketClass(MatchState* ms, int c, const char* p, const char* ec) {
    Step(ms, (ec - p) >> 3);
    int sig = 1;
    if (*(p + 1) == '^') {
        sig = 0;
        p++; // skip the '^'
    }
    while (++p < ec) {
        if (*p == kEsc) {
            p++;
            if (MatchClass(c, Uchar(*p))) return sig;
        } else if (*(p + 1) == '-' && (p + 2 < ec)) {
            p += 2;
            if (Uchar(*(p - 2)) <= c && c <= Uchar(*p)) return sig;
        } else if (Uchar(*p) == c) {
            return sig;
        }
    }
    return !sig;
}

int SingleMatch(MatchState* ms, const char* s, const char* p, const char* ep) {
    Step(ms, 1);
    if (s >= ms->srcEnd) return 0;
    const int c = Uchar(*s);
    switch (*p) {
    case '.':
        return 1; // matches any char
    case kEsc:
        return MatchClass(c, Uchar(*(p + 1)));
    case '[':
        return MatchBracketClass(ms, c, p, ep - 1);
    default:
        return (Uchar(*p) == c);
    }
}

const char* MatchBalance(MatchState* ms, const char* s, const char* p) {
    if (p >= ms->pEnd - 1) luaL_error(ms->L, "malformed pattern (missing arguments to '%%b')");
    if (*s != *p) return nullptr;
    const char* const first = s;
    const int b = *p;
    const int e = *(p + 1);
    int cont = 1;
    while (++s < ms->srcEnd) {
        if (*s == e) {
            if (--cont == 0) {
                Step(ms, (s - first) >> 3);
                return s + 1;
            }
        } else if (*s == b) {
            cont++;
        }
    }
    Step(ms, (s - first) >> 3);
    return nullptr; // string ends out of balance
}

const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    ptrdiff_t i = 0; // counts maximum expand for item
    while (SingleMatch(ms, s + i, p, ep))
        i++;
    // keeps trying to match with the maximum repetitions
    while (i >= 0) {
        const char* res = Match(ms, (s + i), ep + 1);
        if (res) return res;
        i--; // else didn't match; reduce 1 repetition to try again
    }
    return nullptr;
}

const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    for (;;) {
        const char* res = Match(ms, s, ep + 1);
        if (res != nullptr)
            return res;
        else if (SingleMatch(ms, s, p, ep))
            s++; // try with one more repetition
        else
            return nullptr;
    }
}

const char* StartCapture(MatchState* ms, const char* s, const char* p, int what) {
    const int level = ms->level;
    if (level >= kMaxCaptures) luaL_error(ms->L, "too many captures");
    ms->capture[level].init = s;
    ms->capture[level].len = what;
    ms->level = static_cast<unsigned char>(level + 1);
    const char* res = Match(ms, s, p);
    if (res == nullptr) ms->level--; // match failed: undo capture
    return res;
}

const char* EndCapture(MatchState* ms, const char* s, const char* p) {
    const int l = CaptureToClose(ms);
    ms->capture[l].len = s - ms->capture[l].init; // close capture
    const char* res = Match(ms, s, p);
    if (res == nullptr) ms->capture[l].len = kCapUnfinished; // match failed: undo capture
    return res;
}

const char* MatchCapture(MatchState* ms, const char* s, int l) {
    l = CheckCapture(ms, l);
    const size_t len = static_cast<size_t>(ms->capture[l].len);
    Step(ms, static_cast<long long>(len >> 4));
    if (static_cast<size_t>(ms->srcEnd - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0)
        return s + len;
    return nullptr;
}

const char* Match(MatchState* ms, const char* s, const char* p) {
    if (ms->matchDepth-- == 0) luaL_error(ms->L, "pattern too complex");
init: // using goto's to optimize tail recursion
    Step(ms, 1);
    if (p != ms->pEnd) { // end of pattern?
        switch (*p) {
        case '(': {              // start capture
            if (*(p + 1) == ')') // position capture?
                s = StartCapture(ms, s, p + 2, kCapPosition);
            else
                s = StartCapture(ms, s, p + 1, kCapUnfinished);
            break;
        }
        case ')': { // end capture
            s = EndCapture(ms, s, p + 1);
            break;
        }
        case '$': {
            if ((p + 1) != ms->pEnd)             // is the '$' the last char in pattern?
                goto dflt;                       // no; go to default
            s = (s == ms->srcEnd) ? s : nullptr; // check end of string
            break;
        }
        case kEsc: { // escaped sequences not in the format class[*+?-]?
            switch (*(p + 1)) {
            case 'b': { // balanced string?
                s = MatchBalance(ms, s, p + 2);
                if (s != nullptr) {
                    p += 4;
                    goto init; // return match(ms, s, p + 4);
                }              // else fail (s == NULL)
                break;
            }
            case 'f': { // frontier?
                p += 2;
                if (*p != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");
                const char* ep = ClassEnd(ms, p); // points to what is next
                const char previous = (s == ms->srcInit) ? '\0' : *(s - 1);
                if (!MatchBracketClass(ms, Uchar(previous), p, ep - 1) &&
                    MatchBracketClass(ms, Uchar(*s), p, ep - 1)) {
                    p = ep;
                    goto init; // return match(ms, s, ep);
                }
                s = nullptr; // match failed
                break;
            }
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9': { // capture results (%0-%9)?
                s = MatchCapture(ms, s, Uchar(*(p + 1)));
                if (s != nullptr) {
                    p += 2;
                    goto init; // return match(ms, s, p + 2)
                }
                break;
            }
            default:
                goto dflt;
            }
            break;
        }
        default:
        dflt : {                              // pattern class plus optional suffix
            const char* ep = ClassEnd(ms, p); // points to optional suffix
            // does not match at least once?
            if (!SingleMatch(ms, s, p, ep)) {
                if (*ep == '*' || *ep == '?' || *ep == '-') { // accept empty?
                    p = ep + 1;
                    goto init;   // return match(ms, s, ep + 1);
                } else {         // '+' or no suffix
                    s = nullptr; // fail
                }
            } else {           // matched once
                switch (*ep) { // handle optional suffix
                case '?': {    // optional
                    const char* res = Match(ms, s + 1, ep + 1);
                    if (res != nullptr) {
                        s = res;
                    } else {
                        p = ep + 1;
                        goto init; // else return match(ms, s, ep + 1);
                    }
                    break;
                }
                case '+': // 1 or more repetitions
                    s++;  // 1 match already done
                    s = MaxExpand(ms, s, p, ep);
                    break;
                case '*': // 0 or more repetitions
                    s = MaxExpand(ms, s, p, ep);
                    break;
                case '-': // 0 or more repetitions (minimum)
                    s = MinExpand(ms, s, p, ep);
                    break;
                default: // no suffix
                    s++;
                    p = ep;
                    goto init; // return match(ms, s + 1, ep);
                }
            }
            break;
        }
        }
    }
    ms->matchDepth++;
    return s;
}

const char* MemFind(MatchState* ms, const char* s1, size_t l1, const char* s2, size_t l2) {
    if (l2 == 0) return s1;      // empty strings are everywhere
    if (l2 > l1) return nullptr; // avoids a negative 'l1'
    const char* init;            // to search for a '*s2' inside 's1'
    l2--;                        // 1st char will be checked by 'memchr'
    l1 = l1 - l2;                // 's2' cannot be found after that
    while (l1 > 0 && (init = static_cast<const char*>(std::memchr(s1, *s2, l1))) != nullptr) {
        Step(ms, 1 + static_cast<long long>(((init - s1) >> 6) + (l2 >> 4)));
        init++; // 1st char is already checked
        if (std::memcmp(init, s2 + 1, l2) == 0) return init - 1;
        // correct 'l1' and 's1' to try again
        l1 -= static_cast<size_t>(init - s1);
        s1 = init;
    }
    Step(ms, static_cast<long long>(l1 >> 6));
    return nullptr; // not found
}

void PushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
    if (i >= ms->level) {
        if (i == 0)                                                // ms->level == 0, too
            lua_pushlstring(ms->L, s, static_cast<size_t>(e - s)); // add whole match
        else
            luaL_error(ms->L, "invalid capture index %%%d", i + 1);
    } else {
        const ptrdiff_t l = ms->capture[i].len;
        if (l == kCapUnfinished) luaL_error(ms->L, "unfinished capture");
        if (l == kCapPosition)
            lua_pushinteger(ms->L, (ms->capture[i].init - ms->srcInit) + 1);
        else
            lua_pushlstring(ms->L, ms->capture[i].init, static_cast<size_t>(l));
    }
}

int PushCaptures(MatchState* ms, const char* s, const char* e) {
    const int nlevels = (ms->level == 0 && s) ? 1 : ms->level;
    luaL_checkstack(ms->L, nlevels, "too many captures");
    for (int i = 0; i < nlevels; i++)
        PushOneCapture(ms, i, s, e);
    return nlevels; // number of strings pushed
}

// Whether the pattern has no special characters.
bool NoSpecials(const char* p, size_t l) {
    size_t upto = 0;
    do {
        if (std::strpbrk(p + upto, kSpecials)) return false; // pattern has a special character
        upto += std::strlen(p + upto) + 1;                   // may have more after \0
    } while (upto <= l);
    return true; // no special chars found
}

void PrepState(MatchState* ms, lua_State* L, const char* s, size_t ls, const char* p, size_t lp) {
    ms->L = L;
    ms->matchDepth = kMaxMatchDepth;
    ms->srcInit = s;
    ms->srcEnd = s + ls;
    ms->pEnd = p + lp;
    ms->level = 0;
    ms->charge = static_cast<const PatternStepCharge*>(lua_touserdata(L, lua_upvalueindex(1)));
    ms->pending = 0;
}

void RePrepState(MatchState* ms) {
    ms->level = 0;
}

// Relative string position: negative means back from end.
lua_Integer PosRelat(lua_Integer pos, size_t len) {
    if (pos >= 0) return pos;
    if (0u - static_cast<size_t>(pos) > len) return 0;
    return static_cast<lua_Integer>(len) + pos + 1;
}

int StrFindAux(lua_State* L, bool find) {
    size_t ls, lp;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    lua_Integer init = PosRelat(luaL_optinteger(L, 3, 1), ls);
    if (init < 1) {
        init = 1;
    } else if (init > static_cast<lua_Integer>(ls) + 1) { // start after string's end?
        lua_pushnil(L);                                   // cannot find anything
        return 1;
    }
    MatchState ms;
    PrepState(&ms, L, s, ls, p, lp);
    // explicit request or no special characters?
    if (find && (lua_toboolean(L, 4) || NoSpecials(p, lp))) {
        // do a plain search
        const char* s2 = MemFind(&ms, s + init - 1, ls - static_cast<size_t>(init) + 1, p, lp);
        ChargePending(&ms);
        if (s2) {
            lua_pushinteger(L, (s2 - s) + 1);
            lua_pushinteger(L, (s2 - s) + static_cast<lua_Integer>(lp));
            return 2;
        }
    } else {
        const char* s1 = s + init - 1;
        const bool anchor = (*p == '^');
        if (anchor) {
            p++;
            lp--; // skip anchor character
            PrepState(&ms, L, s, ls, p, lp);
        }
        do {
            RePrepState(&ms);
            const char* res = Match(&ms, s1, p);
            if (res != nullptr) {
                ChargePending(&ms);
                if (find) {
                    lua_pushinteger(L, (s1 - s) + 1); // start
                    lua_pushinteger(L, res - s);      // end
                    return PushCaptures(&ms, nullptr, nullptr) + 2;
                }
                return PushCaptures(&ms, s1, res);
            }
        } while (s1++ < ms.srcEnd && !anchor);
        ChargePending(&ms);
    }
    lua_pushnil(L); // not found
    return 1;
}

int StrFind(lua_State* L) {
    return StrFindAux(L, true);
}

int StrMatch(lua_State* L) {
    return StrFindAux(L, false);
}

// State of one gmatch iterator, kept in a full userdata.
struct GMatchState {
    const char* src;       // current position
    const char* p;         // pattern
    const char* lastMatch; // end of last match
    MatchState ms;         // match state
};

int GMatchAux(lua_State* L) {
    GMatchState* gm = static_cast<GMatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
    gm->ms.L = L;
    gm->ms.pending = 0;
    for (const char* src = gm->src; src <= gm->ms.srcEnd; src++) {
        RePrepState(&gm->ms);
        const char* e = Match(&gm->ms, src, gm->p);
        if (e != nullptr && e != gm->lastMatch) {
            gm->src = gm->lastMatch = e;
            ChargePending(&gm->ms);
            return PushCaptures(&gm->ms, src, e);
        }
    }
    ChargePending(&gm->ms);
    return 0; // not found
}

int GMatch(lua_State* L) {
    size_t ls, lp;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    lua_settop(L, 2); // keep them on closure to avoid being collected
    GMatchState* gm = static_cast<GMatchState*>(lua_newuserdata(L, sizeof(GMatchState)));
    PrepState(&gm->ms, L, s, ls, p, lp);
    gm->src = s;
    gm->p = p;
    gm->lastMatch = nullptr;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushcclosure(L, GMatchAux, 4);
    return 1;
}

void AddS(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
    size_t l;
    lua_State* L = ms->L;
    const char* news = lua_tolstring(L, 3, &l);
    Step(ms, static_cast<long long>(l >> 4));
    for (size_t i = 0; i < l; i++) {
        if (news[i] != kEsc) {
            luaL_addchar(b, news[i]);
        } else {
            i++; // skip ESC
            if (!std::isdigit(Uchar(news[i]))) {
                if (news[i] != kEsc) luaL_error(L, "invalid use of '%c' in replacement string", kEsc);
                luaL_addchar(b, news[i]);
            } else if (news[i] == '0') {
                luaL_addlstring(b, s, static_cast<size_t>(e - s));
            } else {
                PushOneCapture(ms, news[i] - '1', s, e);
                luaL_tolstring(L, -1, nullptr); // if number, convert it to string
                lua_remove(L, -2);              // remove original value
                luaL_addvalue(b);               // add capture to accumulated result
            }
        }
    }
}

void AddValue(MatchState* ms, luaL_Buffer* b, const char* s, const char* e, int tr) {
    lua_State* L = ms->L;
    switch (tr) {
    case LUA_TFUNCTION: {
        // The function runs Lua code: what the matcher took so far is charged first.
        ChargePending(ms);
        lua_pushvalue(L, 3);
        const int n = PushCaptures(ms, s, e);
        lua_call(L, n, 1);
        break;
    }
    case LUA_TTABLE: {
        PushOneCapture(ms, 0, s, e);
        lua_gettable(L, 3);
        break;
    }
    default: { // LUA_TNUMBER or LUA_TSTRING
        AddS(ms, b, s, e);
        return;
    }
    }
    if (!lua_toboolean(L, -1)) { // nil or false?
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<size_t>(e - s)); // keep original text
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b); // add result to accumulator
}

int StrGsub(lua_State* L) {
    size_t srcl, lp;
    const char* src = luaL_checklstring(L, 1, &srcl);                                   // subject
    const char* p = luaL_checklstring(L, 2, &lp);                                       // pattern
    const char* lastMatch = nullptr;                                                    // end of last match
    const int tr = lua_type(L, 3);                                                      // replacement type
    const lua_Integer maxS = luaL_optinteger(L, 4, static_cast<lua_Integer>(srcl) + 1); // max replacements
    const bool anchor = (*p == '^');
    lua_Integer n = 0; // replacement count
    MatchState ms;
    luaL_Buffer b;
    luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                  "string/function/table expected");
    luaL_buffinit(L, &b);
    if (anchor) {
        p++;
        lp--; // skip anchor character
    }
    PrepState(&ms, L, src, srcl, p, lp);
    while (n < maxS) {
        RePrepState(&ms); // (re)prepare state for new match
        const char* e = Match(&ms, src, p);
        if (e != nullptr && e != lastMatch) { // match?
            n++;
            AddValue(&ms, &b, src, e, tr); // add replacement to buffer
            src = lastMatch = e;
        } else if (src < ms.srcEnd) { // otherwise, skip one character
            luaL_addchar(&b, *src++);
        } else {
            break; // end of subject
        }
        if (anchor) break;
    }
    ChargePending(&ms);
    luaL_addlstring(&b, src, static_cast<size_t>(ms.srcEnd - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n); // number of substitutions
    return 2;
}

} // namespace

void ReplacePatternFunctions(lua_State* L, const PatternStepCharge* charge) {
    static const luaL_Reg kFunctions[] = {
        {"find", StrFind}, {"match", StrMatch}, {"gmatch", GMatch}, {"gsub", StrGsub}, {nullptr, nullptr}};
    lua_pushlightuserdata(L, const_cast<PatternStepCharge*>(charge));
    luaL_setfuncs(L, kFunctions, 1);
}
