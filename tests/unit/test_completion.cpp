// Word completion against the Lua and GLSL dictionaries, the word before the
// caret, and the bracket that a closing bracket matches.
#include <string>

#include <gtest/gtest.h>

#include "common/globalsfixture.h"
#include "sceneobj/clssceneobjctrl.h"
#include "widgetctrl/text/clscompletiontree.h"
#include "widgetctrl/text/clstextentrymarkup.h"

namespace {

std::string Join(const wxArrayString& a) {
    std::string out;
    for (size_t i = 0; i < a.size(); ++i)
        out += (i ? "|" : "") + a[i].utf8_string();
    return out;
}

TEST(CompletionWords, WordStartsBehindTheLastSeparator) {
    const struct {
        const char* line;
        const char* word;
    } cases[] = {
        {"x = Ops.Add", "Ops.Add"},
        {"Ops.DeleteObject(\"Bo", "Bo"},
        {"print(Data.Get", "print(Data.Get"},
        {"a(\"x\", \"B", "B"},            // three quotes: behind the last open one
        {"f(a b", "f(a b"},               // a blank inside brackets separates nothing
        {"if x then Ops.Act", "Ops.Act"}, // free blanks separate
        {"t = {Data.Obj", "Data.Obj"},
        {"\tOps", "Ops"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const wxString line = wxString::FromUTF8(c.line);
        EXPECT_EQ(line.Mid(FindWordStart(line, line.length())).utf8_string(), c.word) << c.line;
    }
}

class CompletionTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        gSceneObjCtrl->Clear();
    }
    void TearDown() override {
        gSceneObjCtrl->Clear();
        GlobalsFixture::TearDown();
    }
};

TEST_F(CompletionTest, LuaAndGlslWordsCompleteOneOrOfferSeveralOrNone) {
    gSceneObjCtrl->NewPrimitive(1, "Box");
    const struct {
        bool glsl;
        const char* line;
        const char* result;
        const char* candidates; // "*" followed by a count: only the count is checked
    } cases[] = {
        {false, "Ops.AddC", "Ops.AddCamera(", "AddCamera("},
        {false, "Ops.Act", "Ops.ActiveObj.", "ActiveObj."},
        {false, "Data.Obj", "Data.Object(", "Object("},
        {false, "Ops.Add", "Ops.Add", "*10"},
        {false, "Data.Object(o).", "Data.Object(o).", "*10"},
        {false, "Data.Object(o).GetAttrib(a).GetConfI", "Data.Object(o).GetAttrib(a).GetConfItem(",
         "GetConfItem("},
        {false, "x = ", "", "*37"},
        {false, "print", "print", "print"},
        {false, "Ops.Nothing", "", ""},
        {false, "math.mini", "math.mininterger", "mininterger"},
        {false, "Ops.DeleteObject(\"", "", "Box|Position|Rotation|Scale"},
        {false, "Ops.DeleteObject(\"B", "Box", "Box"},
        {true, "gl_Fo", "gl_Fog.", "gl_Fog."},
        {true, "gl_Fog.d", "gl_Fog.density", "density"},
        {true, "vec", "vec", "vec3|vec4"},
        {true, "nothing", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        wxArrayString candidates, items;
        wxString word;
        const wxString line = wxString::FromUTF8(c.line);
        const wxString result = BuildCompletion(c.glsl ? *gGlslCompletion : *gLuaCompletion, line,
                                                line.length(), candidates, items, word);
        EXPECT_EQ(result.utf8_string(), c.result);
        if (c.candidates[0] == '*')
            EXPECT_EQ(std::to_string(candidates.size()), c.candidates + 1);
        else
            EXPECT_EQ(Join(candidates), c.candidates);
        EXPECT_EQ(items.size(), candidates.size());
    }
}

TEST_F(CompletionTest, DisplayItemsCarryTheModulePath) {
    wxArrayString candidates, items;
    wxString word;
    BuildCompletion(*gLuaCompletion, "Ops.Add", 7, candidates, items, word);
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items[0], "Ops.AddPrimitive(");
    EXPECT_EQ(items[9], "Ops.AddHeightField(");
    EXPECT_EQ(word, "Ops.Add");
}

TEST(BracketMatch, ClosingBracketsFindTheirOpeningPartner) {
    const struct {
        const char* text;
        long caret;
        long match;
    } cases[] = {
        {"f(a[1])", 7, 1},
        {"f(a[1])", 6, 3},
        {"(]", 2, -1},   // no partner of that kind
        {"x)", 2, -1},   // nothing opens
        {"f(a)", 3, -1}, // the character before the caret is no closing bracket
        {"{a = (1), b = [2]}", 18, 0},
        {"([)]", 4, -1}, // crossed brackets match nothing
        {"", 0, -1},
        {"a\n(b)", 5, 2}, // positions count a line break as one character
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextEntryMarkup_cls::FindMatchingBracket(wxString::FromUTF8(c.text), c.caret), c.match)
            << c.text << " caret " << c.caret;
}

} // namespace
