// Settings values in the two kinds of text: what Morvalen writes begins with
// the marker line and escapes reversibly; every other text (hand-written, or
// in the documented format) keeps each backslash of a value except "\n",
// which is a line feed. A settings list in a slot of the project reader's
// owner table reads both through the real text parser.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/wxstringprint.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "core/clsconflistcontainer.h"
#include "core/clsconftextformat.h"
#include "fileio/clsprojectreader.h"
#include "fileio/clsprojectwriter.h"

namespace {

class SettingTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mList.SetListName("TextCases");
        mList.AddItem(&mTexture, "TexturePath0=", "", "");
        mList.AddItem(&mScript, "Expression=", "", "");
        mPath.mFilePath = true;
        mList.AddItem(&mPath, "LastFile=", "", "");
        mList.AddItem(&mCount, "Count=", "0", "");
        mNames.mStringList = &mStrings;
        mList.AddItem(&mNames, "Names=", "", "");
        ProjectReader_cls::SetOwnerList(ProjectOwner_TextDataCtrl, &mList);
    }
    void TearDown() override { ProjectReader_cls::ClearOwner(ProjectOwner_TextDataCtrl); }

    // One settings line in a block, with the marker line at the head or not.
    static wxString Text(const wxString& line, bool marked) {
        wxString text;
        if (marked) text << kConfTextMarker << "\n";
        text << "ConfItemList::Begin::TextCases\n" << line << "\nConfItemList::End\n";
        return text;
    }
    ConfItem* Item(const wxString& key) { return mList.FindItem(key); }
    wxString Joined() const {
        wxString out;
        for (size_t i = 0; i < mStrings.size(); ++i)
            out << (i ? "|" : "") << mStrings[i];
        return out;
    }

    static bool CompilesAsLua(const wxString& code) {
        std::unique_ptr<lua_State, void (*)(lua_State*)> L(luaL_newstate(), lua_close);
        return luaL_loadstring(L.get(), code.utf8_str().data()) == LUA_OK;
    }

    ConfListContainer_cls mList;
    ConfItem mTexture{ConfItemKind_Text};
    ConfItem mScript{ConfItemKind_Text};
    ConfItem mPath{ConfItemKind_Text};
    ConfItem mCount{ConfItemKind_Int};
    ConfItem mNames{ConfItemKind_StringList};
    wxArrayString mStrings;
};

struct LineCase {
    const char* what;
    bool marked;
    const char* line;     // as it stands in the file
    const char* key;      // the item that takes it
    const char* expected; // its value after reading
};

// clang-format off
const LineCase kLineCases[] = {
    {"hand-written Windows path keeps its backslashes", false,
     "TexturePath0=D:\\render\\rock.png", "TexturePath0", "D:\\render\\rock.png"},
    {"the same path as Morvalen writes it", true,
     "TexturePath0=D:\\\\render\\\\rock.png", "TexturePath0", "D:\\render\\rock.png"},
    {"hand-written double backslash stays double", false,
     "TexturePath0=\\\\server\\share", "TexturePath0", "\\\\server\\share"},
    {"hand-written backslash-n is a line feed, even inside a path", false,
     "TexturePath0=C:\\new\\dir", "TexturePath0", "C:\new\\dir"},
    {"hand-written Lua keeps \\r in its strings", false,
     "Expression=return string.gsub('a\\rb','\\r','')", "Expression", "return string.gsub('a\\rb','\\r','')"},
    {"hand-written \\n in a Lua string becomes a line feed", false,
     "Expression=x = 1\\nreturn x", "Expression", "x = 1\nreturn x"},
    {"Morvalen's Lua keeps \\n and \\r inside its strings", true,
     "Expression=return ('a\\\\nb'):gsub('\\\\r','')\\nreturn 1", "Expression", "return ('a\\nb'):gsub('\\r','')\nreturn 1"},
    {"Morvalen's line feeds and carriage returns", true,
     "Expression=first\\r\\nsecond\\\\", "Expression", "first\r\nsecond\\"},
    {"Morvalen's backslash before another letter stays", true,
     "Expression=a\\tb", "Expression", "a\\tb"},
    {"hand-written path item is taken as it stands", false,
     "LastFile=/data/run\\new\\\\x.vdb", "LastFile", "/data/run\\new\\\\x.vdb"},
    {"Morvalen's path item is unescaped", true,
     "LastFile=/data/run\\\\new\\nx.vdb", "LastFile", "/data/run\\new\nx.vdb"},
    {"hand-written plain value: backslash-n only", false,
     "Count=12\\n\\t", "Count", "12\n\\t"},
};
// clang-format on

TEST_F(SettingTextsTest, EachLineReadsAsItsTextSays) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.what);
        ProjectReader_cls::ParseText(Text(wxString::FromUTF8(c.line), c.marked));
        ConfItem* item = Item(c.key);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->mValue, wxString::FromUTF8(c.expected));
    }
}

TEST_F(SettingTextsTest, StoredLuaCompilesInBothKinds) {
    const wxString gsub = "return string.gsub('a\\rb','\\r','')";
    // The hand-written line, and the line Morvalen writes for the same value.
    ProjectReader_cls::ParseText(Text("Expression=" + gsub, false));
    EXPECT_EQ(mScript.mValue, gsub);
    EXPECT_TRUE(CompilesAsLua(mScript.mValue));
    wxString line;
    mScript.WriteLine(line);
    EXPECT_EQ(line, "Expression=return string.gsub('a\\\\rb','\\\\r','')\n");
    mScript.mValue.clear();
    ProjectReader_cls::ParseText(Text(line.BeforeLast('\n'), true));
    EXPECT_EQ(mScript.mValue, gsub);
    EXPECT_TRUE(CompilesAsLua(mScript.mValue));

    const wxString print = "local s = 'a\\nb'\nreturn s";
    mScript.mValue = print;
    ProjectReader_cls::ParseText(BuildProjectText());
    EXPECT_EQ(mScript.mValue, print);
    EXPECT_TRUE(CompilesAsLua(mScript.mValue));
}

TEST_F(SettingTextsTest, StringListsReadInBothKinds) {
    ProjectReader_cls::ParseText(Text("Names=a\\nb::##::C:\\dir\\x", false));
    EXPECT_EQ(Joined(), "a\nb|C:\\dir\\x");
    ProjectReader_cls::ParseText(Text("Names=a\\nb::##::C:\\\\dir\\\\x::##::", true));
    EXPECT_EQ(Joined(), "a\nb|C:\\dir\\x");
}

// Values with every character the escaping touches, in every kind of item:
// written, read and written again, the text is the same byte for byte and
// the values are the ones set.
TEST_F(SettingTextsTest, WhatMorvalenWritesRoundTripsByteForByte) {
    const wxString texture = "D:\\render\\rock.png";
    const wxString script =
        wxString::FromUTF8("-- \xc3\xa9t\xc3\xa9\r\nreturn ('a\\nb\\r'):gsub('\\\\', '/')\n\\n\\\\n\\");
    const wxString path = "/data/odd \\ name\nwith line feed/x.vdb";
    mTexture.mValue = texture;
    mScript.mValue = script;
    mPath.mValue = path;
    mCount.mValue = "7\\n";
    for (const char* s : {"one\\two", "three\nfour\r", "::#"})
        mStrings.Add(s);

    const wxString first = BuildProjectText();
    EXPECT_TRUE(first.StartsWith(wxString(kConfTextMarker) + "\n")) << first;
    EXPECT_EQ(first.Freq('\n'), 8) << "every value stays on its own line";

    mTexture.mValue = mScript.mValue = mPath.mValue = mCount.mValue = "changed";
    mStrings.clear();
    ProjectReader_cls::ParseText(first);
    EXPECT_EQ(mTexture.mValue, texture);
    EXPECT_EQ(mScript.mValue, script);
    EXPECT_EQ(mPath.mValue, path);
    EXPECT_EQ(mCount.mValue, "7\\n");
    EXPECT_EQ(Joined(), "one\\two|three\nfour\r|::#");
    EXPECT_EQ(BuildProjectText(), first);
}

TEST_F(SettingTextsTest, TheMarkerCountsOnlyOnTheFirstLine) {
    EXPECT_TRUE(IsConfTextMarker(kConfTextMarker));
    EXPECT_TRUE(IsConfTextMarker(wxString(kConfTextMarker) + "\r"));
    EXPECT_TRUE(IsConfTextMarker(wxString(wxUniChar(0xFEFF)) + kConfTextMarker));
    EXPECT_FALSE(IsConfTextMarker(wxString(" ") + kConfTextMarker));
    // Further down it is only a comment: the text reads as hand-written.
    ProjectReader_cls::ParseText("-- a note\n" + Text("TexturePath0=D:\\\\render", true));
    EXPECT_EQ(mTexture.mValue, "D:\\\\render");
    // The marker line itself is no settings line and reaches no owner.
    ProjectReader_cls::ParseText(Text("TexturePath0=D:\\\\render", true));
    EXPECT_EQ(mTexture.mValue, "D:\\render");
    // Settings read outside any text (undo records, copies) are Morvalen's own.
    EXPECT_EQ(CurrentConfTextFormat(), ConfTextFormat::Escaped);
}

} // namespace
