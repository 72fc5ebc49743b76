#pragma once
// The pattern functions of Lua 5.3's string library (find, match, gmatch,
// gsub), matched by our own copy of the library's matcher that charges its
// steps to a budget. The stock matcher works in C, where the instruction
// hook never fires, so a pattern that backtracks without end would hold a
// stored script's thread for ever. Results and error messages are the
// library's.
struct lua_State;

// Takes `steps` matcher steps from the running script's budget; raises a Lua
// error (and does not return) when the budget is spent. The matcher calls it
// every few thousand steps and at the end of each function, with no C++
// object alive in its frames.
using PatternStepCharge = void (*)(lua_State* L, long long steps);

// Replaces find, match, gmatch and gsub in the table on top of the stack
// (the string library's table, which string values also use as their
// methods) by budgeted ones. `charge` lives as long as the state.
void ReplacePatternFunctions(lua_State* L, const PatternStepCharge* charge);
