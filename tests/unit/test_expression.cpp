// Parameter-group expressions in Lua: results, errors, reference loops,
// hostile expressions in a project.
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include "common/logcapture.h"
#include "common/paramworld.h"
#include "common/tempdir.h"
#include "fileio/clsprojectreader.h"
#include "script/clsscriptpass.h"

namespace {

using testutil::ParamWorld;

class ExpressionTest : public ParamWorld {
protected:
    void SetUp() override {
        ParamWorld::SetUp();
        g = &AddGroup("Box", "Position", Dims({"x", "y", "z"}));
        g->SetInitialValues(1, 2, 3, 0);
        g->mUseExpr.SetValue("1");
    }
    void Expr(const char* text) { g->mExpression.SetValue(text); }
    ParamGroup* g = nullptr;
};

TEST_F(ExpressionTest, ResultsAndArguments) {
    Expr("return x*2, y, z+nt");
    EXPECT_EQ(g->Evaluate(0.5, true), (std::vector<double>{2, 2, 3.5}));
    EXPECT_EQ(g->Evaluate(0.5, false), (std::vector<double>{1, 2, 3}));
    g->mUseExpr.SetValue("0");
    EXPECT_EQ(g->Evaluate(0.5, true), (std::vector<double>{1, 2, 3}));
    g->mUseExpr.SetValue("1");
    EXPECT_EQ(g->EvaluateText(0.5, true), "2 2 3.5");

    gTimeCtrl->mFrameCurrent.SetValue("7");
    gTimeCtrl->mSubFrameCurrent.SetValue("1");
    Expr("return seq, sub, frame");
    EXPECT_EQ(g->Evaluate(0.1049, true), (std::vector<double>{10, 1, 15}));

    struct Case {
        const char* text;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"return x", {1, 0, 0}},
        {"return {1}, 'abc', '4.5'", {0, 0, 4.5}},
        {"return nil, true, 7", {0, 0, 7}},
        {"return This.GetValueAt(nt)", {1, 2, 3}},
        {"return This.GetKeyNum(0), This.GetKeyNum(5), 1", {1, 0, 1}}, // no result for dim 5
        {"return os.execute == nil and 1 or 0, io == nil and 1 or 0, dofile == nil and 1 or 0", {1, 1, 1}},
        {"return os.difftime(5, 2), os.date('!%Y', 0) == '1970' and 1 or 0, os.clock() >= 0 and 1 or 0",
         {3, 1, 1}},
        {"return math.floor(2.7), string.len('abc'), Data.GetName('q') == 'q' and 1 or 0", {2, 3, 1}},
    };
    for (const Case& c : cases) {
        Expr(c.text);
        EXPECT_EQ(g->Evaluate(0.5, true), c.values) << c.text;
    }
    EXPECT_TRUE(errors.Drain().empty());
}

TEST_F(ExpressionTest, SyntaxErrorPostsOnceUntilTheTextChanges) {
    Expr("return x +* 2");
    EXPECT_EQ(g->Evaluate(0.5, true), (std::vector<double>{1, 2, 3})); // keyed values
    EXPECT_EQ(g->Evaluate(0.6, true), (std::vector<double>{1, 2, 3}));
    const auto& texts = errors.Drain();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].Contains("unexpected symbol")) << texts[0];
    EXPECT_TRUE(texts[0].EndsWith("::Position")) << texts[0];

    Expr("return x*3, y, z"); // a new text compiles on the next evaluation
    EXPECT_EQ(g->Evaluate(0.5, true), (std::vector<double>{3, 2, 3}));
    Expr("error({})"); // an error object that is not a string
    EXPECT_EQ(g->Evaluate(0.5, true), (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(errors.Drain().size(), 2u);
    EXPECT_TRUE(errors.texts[1].EndsWith("::Position")) << errors.texts[1];
}

// Nested evaluation of the group from inside its own expression, as the
// scene functions that read a group's value do.
int EvaluateGroupAgain(lua_State* L) {
    auto* group = static_cast<ParamGroup*>(lua_touserdata(L, lua_upvalueindex(1)));
    const std::vector<double> v = group->Evaluate(0.5, true);
    for (double x : v)
        lua_pushnumber(L, x);
    return static_cast<int>(v.size());
}

TEST_F(ExpressionTest, ReferenceLoopPostsOneEventPerNestedAttempt) {
    Expr("local n = select('#', Again()) return n, y, z");
    g->CompileExpression();
    lua_State* L = g->mExprHost->GetState();
    ASSERT_NE(L, nullptr);
    lua_pushlightuserdata(L, g);
    lua_pushcclosure(L, EvaluateGroupAgain, 1);
    lua_setglobal(L, "Again");

    EXPECT_EQ(g->Evaluate(0.5, true), (std::vector<double>{0, 2, 3})); // the nested call gave no values
    const auto& texts = errors.Drain();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Reference Loop::Position");
    EXPECT_EQ(g->mExprDepth, 0);
    EXPECT_EQ(g->Evaluate(0.5, true), (std::vector<double>{0, 2, 3}));
    EXPECT_EQ(errors.Drain().size(), 2u); // once per nested attempt
}

TEST_F(ExpressionTest, CopiesCompileTheirOwnState) {
    Expr("return x + frame, y, z");
    gTimeCtrl->mFrameCurrent.SetValue("3");
    EXPECT_EQ(g->Evaluate(0.5, true), (std::vector<double>{1 + 6, 2, 3}));
    ParamGroup copy(*g);
    copy.mCompiledExpression.clear();
    EXPECT_EQ(copy.mExprHost, nullptr);
    gTimeCtrl->mFrameCurrent.SetValue("4"); // the copy keeps the time values taken with it
    EXPECT_EQ(copy.Evaluate(0.5, true), (std::vector<double>{1 + 6, 2, 3}));
    EXPECT_EQ(g->Evaluate(0.5, true), (std::vector<double>{1 + 8, 2, 3}));
    EXPECT_NE(copy.mExprHost->GetState(), g->mExprHost->GetState());
}

TEST_F(ExpressionTest, HostileExpressionsInAProjectStopAndTheProjectOpensAndCloses) {
    struct Case {
        const char* group;
        const char* expression;
        const char* message;
    };
    const Case cases[] = {
        {"Loop", "while true do end", "million instructions (an endless loop?)"},
        {"Finaliser", "setmetatable({}, {__gc = function() while true do end end}) return x, y, z",
         "finalisers (__gc) are not available to stored scripts"},
        {"Growth", "local t = {} local i = 0 while true do i = i + 1 t[i] = string.rep(i % 10, 1 << 24) end",
         "needs more than 256 MiB of memory"},
        // Closing the function around the text would run code while compiling.
        {"Wrapper", "end x = 99 function dummy()", "<eof> expected near 'end'"},
    };
    std::string project;
    for (const Case& c : cases) {
        AddGroup("Box", c.group, Dims({"x", "y", "z"})).SetInitialValues(1, 2, 3, 0);
        const std::string path = std::string("Obj::Box::") + c.group + "::";
        project += path + "UseExpr=1\n" + path + "Expression=" + c.expression + "\n";
    }
    testutil::TempDir dir;
    ASSERT_TRUE(testutil::WriteFile(dir.Path("hostile.mvx"), project));
    auto buffer = ProjectReader_cls::GetPBuffer(dir.Path("hostile.mvx"));
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(ProjectReader_cls::ParseBuffer(std::move(buffer)));

    size_t posted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        ParamGroup& h = *groups[std::string("Box::") + c.group];
        ASSERT_EQ(h.mExpression.GetValue(), c.expression);
        // Stopped with one message; the group shows its keyed values, now and later.
        EXPECT_EQ(h.Evaluate(0.5, true), (std::vector<double>{1, 2, 3}));
        EXPECT_EQ(h.Evaluate(0.6, true), (std::vector<double>{1, 2, 3}));
        const auto& texts = errors.Drain();
        ASSERT_EQ(texts.size(), ++posted);
        EXPECT_TRUE(texts.back().Contains(c.message)) << texts.back();
        EXPECT_TRUE(texts.back().EndsWith(wxString("::") + c.group)) << texts.back();
    }
    // The program goes on: another group's expression still evaluates.
    Expr("return x * 2, y, z");
    EXPECT_EQ(g->Evaluate(0.5, true), (std::vector<double>{2, 2, 3}));

    // Closing the project closes every state, the finaliser's too.
    g = nullptr;
    groups.clear();
    EXPECT_EQ(errors.Drain().size(), posted);
}

// The expressions of many objects in one frame pass share one budget:
// expressions that loop spend it once together, every group still gets its
// keyed values, an expression that ends in time before the budget is spent
// gives its own, and one record tells of it once however many frames stop
// the same way. No group is switched off by a stop that other groups may
// have caused.
TEST_F(ExpressionTest, ExpressionsOfOneFramePassShareOneBudget) {
    const int kObjects = 200;
    const struct {
        const char* name;
        const char* evenText; // the expression of objects 0, 2, 4, ...
        const char* oddText;  // the expression of objects 1, 3, 5, ...
        int stopped;          // runs the spent budget stopped
        int ranToTheEnd;      // groups whose expression gave its own values
    } cases[] = {
        {"every expression loops", "while true do end", "while true do end", 1, 0},
        {"every other one loops", "return x + 100, y, z", "while true do end", 1, 1},
        {"every one loops inside pcall", "pcall(function() while true do end end) return 0, 0, 0",
         "pcall(function() while true do end end) return 0, 0, 0", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ParamGroup*> groups;
        for (int i = 0; i < kObjects; ++i) {
            ParamGroup& group = AddGroup("Box" + std::to_string(i), "Position", Dims({"x", "y", "z"}));
            group.SetInitialValues(i, 2 * i, 3 * i, 0);
            group.mUseExpr.SetValue("1");
            group.mExpression.SetValue(i % 2 ? c.oddText : c.evenText);
            groups.push_back(&group);
        }
        testutil::LogCapture log;
        const size_t errorsBefore = errors.Drain().size();
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            ScriptPass pass;
            int own = 0;
            for (int i = 0; i < kObjects; ++i) {
                const std::vector<double> keyed{double(i), 2.0 * i, 3.0 * i};
                const std::vector<double> v = groups[size_t(i)]->Evaluate(0.5, true);
                if (v == keyed) continue;
                EXPECT_EQ(v, (std::vector<double>{i + 100.0, 2.0 * i, 3.0 * i})) << i;
                ++own;
            }
            // Only the budget of the one pass was spent: a single run was
            // stopped, every later one was not started.
            EXPECT_EQ(pass.StoppedCount(), c.stopped);
            EXPECT_EQ(pass.StoppedCount() + pass.SkippedCount() + own, kObjects);
            EXPECT_EQ(own, c.ranToTheEnd);
            EXPECT_TRUE(pass.Spent());
        }
        EXPECT_EQ(log.Count("shared budget"), 1);
        EXPECT_EQ(log.Count("\"Position\" was stopped"), 1);
        EXPECT_EQ(errors.Drain().size(), errorsBefore); // no record of its own for each group
        // Outside a pass each run has its budget again: a looping group is
        // stopped by itself and reported as its own error.
        EXPECT_EQ(groups[1]->Evaluate(0.5, true), (std::vector<double>{1, 2, 3}));
        EXPECT_EQ(errors.Drain().size(), errorsBefore + 1);
        for (int i = 0; i < kObjects; ++i)
            this->groups.erase("Box" + std::to_string(i) + "::Position");
    }
}

} // namespace
