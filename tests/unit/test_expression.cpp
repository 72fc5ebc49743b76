// Parameter-group expressions in Lua: results, errors, reference loops.
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include "common/paramworld.h"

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
        {"return os == nil and 1 or 0, io == nil and 1 or 0, dofile == nil and 1 or 0", {1, 1, 1}},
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

} // namespace
