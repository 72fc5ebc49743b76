// The pattern functions of stored-script states: the library's results and
// messages, and a step budget that stops patterns that backtrack without end.
#include <string>

#include <gtest/gtest.h>

#include "common/luarun.h"
#include "script/clsluahost.h"

namespace {

// Runs `body` as a stored script does and gives its first result as text,
// or "error: " and the message.
std::string RunStored(LuaHost& host, const std::string& body) {
    return testutil::CallDefined(host, "", body);
}

// Every result of `expr` (or its error) as one text.
std::string AllResults(LuaHost& host, const std::string& expr) {
    return RunStored(host, "local function all(...)\n"
                           "  local t = table.pack(...)\n"
                           "  for i = 1, t.n do t[i] = type(t[i]) .. ':' .. tostring(t[i]) end\n"
                           "  return t.n .. ' [' .. table.concat(t, '|') .. ']'\n"
                           "end\n"
                           "local ok, r = pcall(function() return all(" +
                               expr +
                               ") end)\n"
                               "return ok and r or 'error ' .. tostring(r)");
}

} // namespace

TEST(LuaPattern, StoredScriptsMatchAsTheStandardLibraryDoes) {
    // Each row runs in a stored-script state and in a console state (the
    // stock library); the two must give the same results and messages.
    const char* const cases[] = {
        // find: plain, with a start, negative starts, starts past the end
        "('hello world'):find('o w')",
        "('hello world'):find('o', 6)",
        "('hello world'):find('l', -3)",
        "('hello'):find('h', -100)",
        "('hello'):find('', 10)",
        "('hello'):find('', 6)",
        "('a.b'):find('.', 1, true)",
        "('a+b'):find('+', 1, true)",
        "('a\\0b'):find('\\0')",
        "('a\\0b%'):find('\\0b%', 1, true)",
        "('x'):find('')",
        // anchors and classes
        "('hello'):find('^h')",
        "('hello'):find('^e')",
        "('hello'):match('o$')",
        "('a$b'):match('a$b')",
        "('ab12 ;Z'):match('%a+%d+%s%p%u')",
        "('  x'):match('^%s*(.-)%s*$')",
        "('A1_b'):gsub('%W', '#')",
        "('tab\\tend'):find('%c')",
        "('0xFF'):match('%x+$')",
        "('a\\0b'):match('%z')",
        "('aBc'):gsub('%l', '.')",
        "('aBc'):gsub('%U', '.')",
        "('a b'):match('%g+')",
        // sets and ranges
        "('x-y]z'):match('[%]%-]+')",
        "('abc123'):match('[^%d]+')",
        "('m'):match('[a-z]')",
        "('-'):match('[a-]')",
        "('^'):match('[%^]')",
        "('b'):match('[^a]')",
        // quantifiers
        "('aaab'):match('a-b')",
        "('aaab'):match('a*')",
        "('aaab'):match('a+b')",
        "('b'):match('a?b')",
        "('<<a>>'):match('<(.-)>')",
        "('<<a>>'):match('<(.*)>')",
        // captures, positions, back references
        "('key = value'):match('(%w+)%s*=%s*(%w+)')",
        "('hello'):match('()ll()')",
        "('hello'):find('(l)(l)')",
        "('abcabc'):match('(abc)%1')",
        "('x \"quoted\" y'):match('([\"\\'])(.-)%1')",
        "('aaa'):match('((a)(a))')",
        // balance and frontier
        "('f(a(b)c)d'):match('%b()')",
        "('f(a(b'):match('%b()')",
        "('THE (quick) fox'):gsub('%f[%a]%a+', 'W')",
        "('THE quick'):find('%f[%l]')",
        // gmatch, empty matches and the literal '^'
        "(function() local t = {} for k, v in ('a=1, b=2'):gmatch('(%w+)=(%w+)') do t[#t + 1] = k .. v end "
        "return table.concat(t, ',') end)()",
        "(function() local t = {} for w in ('one two'):gmatch('%a*') do t[#t + 1] = '[' .. w .. ']' end "
        "return table.concat(t) end)()",
        "(function() local n = 0 for w in ('a^b'):gmatch('^b') do n = n + 1 end return n end)()",
        "(function() local t = {} for p in ('abc'):gmatch('()') do t[#t + 1] = p end "
        "return table.concat(t, ',') end)()",
        // gsub with strings, tables, functions, counts and anchors
        "('hello world'):gsub('o', '0')",
        "('hello world'):gsub('o', '0', 1)",
        "('hello world'):gsub('(%w+)', '<%1>')",
        "('hello'):gsub('', '-')",
        "('abc'):gsub('%w', '%0%0')",
        "('abc'):gsub('b', '%%')",
        "('abc'):gsub('b', 5)",
        "('abc'):gsub('^a', 'A')",
        "('aaa'):gsub('^a', 'A')",
        "('$name and $other'):gsub('%$(%w+)', {name = 'N', other = false})",
        "('1 2 3'):gsub('%d', function(d) return d * 2 end)",
        "('1 2 3'):gsub('%d', function(d) if d == '2' then return nil end return 'x' end)",
        "('abc'):gsub('()', '%1')",
        "('hello world'):gsub('%w+', '%0 %0', -1)",
        "string.gsub('abc', 'b', 'B', 0)",
        // errors
        "('a'):find('%')",
        "('a'):find('[a')",
        "('a'):find('[]')",
        "('a'):match('%b')",
        "('a'):match('%fa')",
        "('a'):match('(a)%2')",
        "('a'):match('a)')",
        "('a'):match('(a')",
        "('a'):find('(()')",
        "('abc'):gsub('b', '%2')",
        "('abc'):gsub('b', '%x')",
        "('abc'):gsub('b', {b = {}})",
        "('abc'):gsub('b', true)",
        "('a'):rep(40):match(('(a)'):rep(33))",
        "('a'):rep(300):match(('a?'):rep(300))",
        "string.find()",
        "string.match('a', {})",
        "string.gmatch(nil, 'a')",
    };
    LuaHost stored(LuaLibs::Project);
    LuaHost console(LuaLibs::Full);
    for (const char* c : cases)
        EXPECT_EQ(AllResults(stored, c), AllResults(console, c)) << c;
    // The rows above really ran: a sample of what they gave.
    EXPECT_EQ(AllResults(stored, "('hello world'):find('o w')"), "2 [number:5|number:7]");
    EXPECT_NE(AllResults(stored, "('a'):find('%')").find("error [string"), std::string::npos);
    EXPECT_NE(AllResults(stored, "('a'):find('%')").find("malformed pattern (ends with '%')"),
              std::string::npos);
}

TEST(LuaPattern, PatternsThatBacktrackWithoutEndStopAtTheBudget) {
    // Small limits and subjects keep the rows quick with or without a budget.
    constexpr long long kBudget = 1'000'000;
    const char* const bodies[] = {
        "return string.rep('a', 3000):find('.-b')",
        "return string.rep('a', 3000):match('.-b')",
        "for w in string.rep('a', 3000):gmatch('.-b') do end",
        "return (string.rep('a', 3000):gsub('.-b', ''))",
        "return string.rep('a', 14):find(('a*'):rep(12) .. 'b')",
        "return string.rep('a', 3000):find(string.rep('[ab]', 500) .. 'c')",
        "return string.rep('(', 6000):find('%b()')",
        // A plain search that compares long texts again and again.
        "return string.rep('a', 20000):find(string.rep('a', 10000) .. 'b', 1, true)",
        // Caught stops go on up.
        "local s = string.rep('a', 3000) for i = 1, 100 do pcall(string.find, s, '.-b') end return 1",
        // Steps of a gsub around a replacement function count with the function's own.
        "return (string.rep('a', 3000):gsub('a', function() return string.rep('a', 100):find('.-b') end))",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        LuaHost host;
        host.SetLimits(kBudget, kScriptMemoryCap);
        const std::string r = RunStored(host, body);
        ASSERT_EQ(r.rfind("error: ", 0), 0u) << r;
        ASSERT_NE(r.find("stopped: the script ran more than 1 million instructions (an endless loop?)"),
                  std::string::npos)
            << r;
        // The state goes on with a fresh budget.
        EXPECT_EQ(RunStored(host, "return ('key=value'):match('=(%w+)')"), "value");
    }
    // The console keeps the stock library and no budget.
    LuaHost console(LuaLibs::Full);
    EXPECT_EQ(RunStored(console, "return tostring(string.rep('a', 3000):find('.-b'))"), "nil");

    // The texts that froze the program, with the budget every stored script gets.
    for (const char* body : {"return string.rep('a', 300000):find('.-b')",
                             "return string.rep('a', 60):find(('a*'):rep(12) .. 'b')"}) {
        SCOPED_TRACE(body);
        LuaHost host;
        const std::string r = RunStored(host, body);
        EXPECT_NE(r.find("stopped: the script ran more than 20 million instructions"), std::string::npos)
            << r;
    }
}
