#pragma once
// Installs the Lua runner of file-index scripts for one test, as the program
// does with its program-wide objects, and puts the previous one back.
#include "core/clsfsbase.h"
#include "script/clsluaindexscript.h"

namespace testutil {

struct ScopedIndexScriptRunner {
    ScopedIndexScriptRunner() : before(FSBase_cls::SetIndexScriptRunner(RunLuaIndexScript)) {}
    ~ScopedIndexScriptRunner() { FSBase_cls::SetIndexScriptRunner(before); }
    ScopedIndexScriptRunner(const ScopedIndexScriptRunner&) = delete;
    ScopedIndexScriptRunner& operator=(const ScopedIndexScriptRunner&) = delete;
    FSBase_cls::IndexScriptRunner before;
};

} // namespace testutil
