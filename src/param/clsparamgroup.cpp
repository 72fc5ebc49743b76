/*
 * Keeps several key-framed channels together as one value with a component per dim, and lets a Lua
 * expression compute the final components from the keyed ones. Evaluation collects the channels'
 * values in dim order, compiles the expression if its text changed, and runs it with the time and
 * those values as arguments. Group-wide key edits go through the channels' recorded operations,
 * bracketed as undo blocks, while text loading, key tables and initial values change keys
 * directly. Commands and saved text are offered to the group's own settings first and then to the
 * channel they name. The readers hand back a line they cannot use, so a block that is cut short
 * does not swallow what follows it.
 */
#include "param/clsparamgroup.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <wx/log.h>

extern "C" {
#include <lua.h>
}

#include "core/clslinesource.h"
#include "core/clsnumtext.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "param/clstimectrl.h"
#include "script/clsluahost.h"
#include "script/clsscriptpass.h"

namespace {

wxString G(double v) {
    return wxString(NumText::FormatG(v));
}

// A key line starts with its time, so the first token has to read as a number: "0.5::0::2" passes,
// "dim::1" does not. The line is copied because taking a token shortens the text.
bool LooksLikeKeyText(const wxString& line) {
    wxString rest = line;
    double t;
    return ParseKeyReal(TakeFirstToken(rest, "::"), t);
}

// Must be paired with a CloseBlock of the same name; a return added between the two would leave
// the undo block open.
void OpenBlock(const char* name) {
    REQUIRE_GLOBAL(gUndoHistory).OpenBlock(name);
}
void CloseBlock(const char* name) {
    REQUIRE_GLOBAL(gUndoHistory).CloseBlock(name);
}

} // namespace

// ---------------------------------------------------------------- lifecycle

ParamGroup::ParamGroup(const wxString& name, const wxArrayString& dimNames) {
    mColors.SetDefaults();
    // The default expression hands the keyed values through unchanged: dims X and Y give "return
    // X,Y", the same names that CompileExpression declares as the script's parameters.
    wxString expression = "return ";
    for (size_t i = 0; i < dimNames.size(); ++i) {
        if (i) expression << ",";
        expression << dimNames[i];
    }
    RegisterItems(name, expression);
    // Room is made first so that adding a dim does not move the earlier ones; a watch on a moved
    // channel reads null.
    mDims.reserve(dimNames.size());
    for (size_t i = 0; i < dimNames.size(); ++i)
        mDims.emplace_back(this, dimNames[i], static_cast<int>(i));
}

// The container gets pointers to the group's own member items, so a copied group has to register
// its own items and cannot take over the source's list.
void ParamGroup::RegisterItems(const wxString& name, const wxString& expression) {
    SetListName(name);
    AddItem(&mNameItem, "Name=", name, "");
    AddItem(&mLinked, "Linked=", "1", "");
    AddItem(&mShy, "Shy=", "0", "");
    AddItem(&mUseExpr, "UseExpr=", "0", "");
    AddItem(&mExpression, "Expression=", expression, "TEXT_EDITOR");
}

ParamGroup::ParamGroup(const ParamGroup& o)
    : ConfListContainer_cls(), StrName_cls(), mColors(o.mColors), mExprDepth(o.mExprDepth), mSnap(o.mSnap),
      mCompiledExpression(o.mCompiledExpression), mDims(o.mDims) {
    SetListName(o.GetListName());
    // Both arrays must name the items in the same order, which is also the order of registration
    // in RegisterItems. A new setting has to be added to all three places, and to the loop's
    // count.
    ConfItem* mine[] = {&mNameItem, &mLinked, &mShy, &mUseExpr, &mExpression};
    const ConfItem* theirs[] = {&o.mNameItem, &o.mLinked, &o.mShy, &o.mUseExpr, &o.mExpression};
    for (int i = 0; i < 5; ++i) {
        CopyConfItem(*mine[i], *theirs[i]);
        // CopyConfItem copies the owner too, so the owner is set after it; otherwise the copied
        // item would still point at the source group.
        mine[i]->mOwner = this;
        mItems.push_back(mine[i]);
    }
    // The copy evaluates on its own: its dims answer to it, not to the live group.
    for (Param& d : mDims)
        d.mOwner = this;
    // A copy of a copy keeps the time its source was frozen at; only a copy of a group without a
    // snapshot takes the present time. RunExpression then reads the snapshot instead of the live
    // time control.
    if (o.mHasTimeSnapshot) {
        mTimeSnapshot = o.mTimeSnapshot;
        mHasTimeSnapshot = true;
    } else {
        mTimeSnapshot = REQUIRE_GLOBAL(gTimeCtrl).TakeSnapshot();
        mHasTimeSnapshot = true;
    }
}

ParamGroup::~ParamGroup() = default;

// ---------------------------------------------------------------- lookups

Param* ParamGroup::FindParam(const wxString& dimName) {
    // Names are compared exactly and the first match wins. The pointer leads into the dim list, so
    // it must not be kept across a change of that list.
    for (Param& d : mDims)
        if (d.GetName() == dimName) return &d;
    return nullptr;
}

wxString ParamGroup::GetRevisionText() const {
    wxString s;
    for (const Param& d : mDims)
        s << d.EditCount();
    return s;
}

wxString ParamGroup::GetDimNamesText() const {
    wxString s;
    for (size_t i = 0; i < mDims.size(); ++i) {
        if (i) s << ",";
        s << mDims[i].GetName();
    }
    return s;
}

// Does nothing when the path already ends in the group's name, so callers may pass either the
// parent's path or the group's own.
void ParamGroup::AppendNameToPath(wxString& path) const {
    if (GetLastToken(path, "::") != GetName()) path << "::" << GetName();
}

// Brings a dim's path back to its group's path and tells whether a token was removed. In a group
// named Pos, "A::Pos::X" becomes "A::Pos" with true, while "A::Pos" stays as it is with false.
bool ParamGroup::StripDimFromPath(wxString& path) const {
    if (GetLastToken(path, "::") == GetName()) return false;
    TakeLastToken(path, "::");
    return true;
}

wxString ParamGroup::DimPath(const wxString& groupPath, const Param& dim) const {
    return groupPath + "::" + dim.GetName();
}

bool ParamGroup::IsTimeDependent() const {
    // An expression receives the time as an argument, so it counts as time-dependent whatever its
    // text says and even if no channel is.
    if (mUseExpr.GetInt() != 0) return true;
    for (const Param& d : mDims)
        if (d.IsTimeDependent()) return true;
    return false;
}

bool ParamGroup::HasSelectedKey() const {
    for (const Param& d : mDims)
        if (d.HasSelectedKey()) return true;
    return false;
}

// ---------------------------------------------------------------- evaluation

void ParamGroup::CacheTangents() {
    for (Param& d : mDims)
        d.CacheTangents();
}

void ParamGroup::ClearTangentCache() {
    for (Param& d : mDims)
        d.ClearTangentCache();
}

namespace {
const luaL_Reg* gExpressionData = nullptr;
const luaL_Reg* gExpressionThis = nullptr;
} // namespace

// The tables are shared by every group, and only their pointers are kept: they must stay valid for
// as long as expressions may be compiled. A group compiled earlier is not compiled again by this
// call.
void ParamGroup::SetExpressionModules(const luaL_Reg* data, const luaL_Reg* self) {
    gExpressionData = data;
    gExpressionThis = self;
}

bool ParamGroup::HasExpressionModules() {
    return gExpressionData && gExpressionThis;
}

void ParamGroup::CompileExpression() {
    if (mExprHost) mExprHost->Close();
    mExprDepth = 0;
    mCompileError.clear();
    // Noted before compiling, so a text that fails is not compiled again at each evaluation; only
    // a different text brings Evaluate back here.
    mCompiledExpression = mExpression.mValue;
    if (!mExprHost) mExprHost = std::make_unique<LuaHost>(LuaLibs::Project);
    wxArrayString modules;
    modules.Add("Data");
    modules.Add("This");
    // The tables go by position: the first belongs to "Data", the second to "This", in the order
    // the module names were added.
    const luaL_Reg* tables[2] = {gExpressionData, gExpressionThis};
    // The text compiles as a chunk of its own (its arguments arrive as
    // varargs), so it cannot end the function around it and run at compile time.
    mExprHost->DefineFunction("script", "nt, seq, sub, frame, " + GetDimNamesText(), mExpression.mValue, 2,
                              modules, tables);
    lua_State* L = mExprHost->GetState();
    if (!L) return;
    // A text that does not compile leaves its message on the stack; it is
    // reported (instead of the failed call) at the first evaluation.
    if (lua_gettop(L) > 0) {
        mCompileError = LuaErrorMessage(L);
        lua_settop(L, 0);
    }
    // The script state gets the group's bare address, which Lua neither owns nor frees. It has to
    // be set again after each compile, as the state was closed at the start.
    lua_pushlightuserdata(L, this);
    lua_setglobal(L, "ParamGroup");
}

// Gives one result per dim, or the keyed values when the script cannot run. The exception is a
// self-reference, which gives an empty list, so callers must not index the result unchecked. Each
// way out has to undo the depth count taken below, or later evaluations would be mistaken for
// loops.
std::vector<double> ParamGroup::RunExpression(std::vector<double> values, double t) {
    lua_State* L = mExprHost ? mExprHost->GetState() : nullptr;
    if (!L) return values;
    // The outer call raises the depth from 0 to 1; a call from inside its own script raises it to
    // 2 and is refused, which puts it back to 1 for the outer call to finish.
    if (++mExprDepth >= 2) {
        // The expression asked, through a scripting function, for its own value.
        if (lua_checkstack(L, 1)) {
            lua_pushliteral(L, "Reference Loop");
            PostLuaError(L, GetName());
            lua_pop(L, 1);
        }
        --mExprDepth;
        return {};
    }
    if (ScriptPass* pass = ScriptPass::Current(); pass && pass->Spent()) {
        // The frame's scripts have spent their budget: the keyed values, at once.
        pass->NoteSkipped();
        --mExprDepth;
        return values;
    }
    int frame = 0, sub = 0, current = 0;
    // A copied group splits the time with its frozen snapshot, so its result does not depend on
    // the live time control.
    if (mHasTimeSnapshot) {
        mTimeSnapshot.SplitTime(t, frame, sub);
        current = mTimeSnapshot.mCurrentSubFrameIndex;
    } else {
        const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
        time.SplitTime(t, frame, sub);
        current = time.GetCurrentSubFrameIndex();
    }
    const int n = static_cast<int>(values.size());
    // The stack may already hold values of an outer call, so the results are found relative to
    // this height and the stack is cut back to it afterwards.
    const int top = lua_gettop(L);
    // The call needs the function, four time arguments and n values, n + 5 slots; one more is kept
    // spare. Three dims need 8 slots and ask for 9.
    if (!lua_checkstack(L, n + 6)) {
        --mExprDepth;
        return values;
    }
    // The push order must match the parameter list in CompileExpression: t arrives as nt, the
    // split frame as seq, the split sub as sub, the current sub-frame index as frame, then the
    // dims in order.
    lua_getglobal(L, "script");
    lua_pushnumber(L, t);
    lua_pushnumber(L, frame);
    lua_pushnumber(L, sub);
    lua_pushnumber(L, current);
    for (double v : values)
        lua_pushnumber(L, v);
    // Inside a frame pass every expression draws on the pass's one budget.
    ScriptPass* pass = ScriptPass::Current();
    if (pass) mExprHost->BeginPass(pass->Budget());
    const int status = mExprHost->PCall(4 + n, n);
    if (pass) mExprHost->EndPass();
    // A pending compile error rules this case out: then the failure is the expression's own, even
    // if the pass has run out of budget as well.
    if (status != LUA_OK && pass && pass->Spent() && mCompileError.empty()) {
        // Stopped by the pass, which may have been spent by other
        // expressions: no fault of this one, which stays on for the next pass.
        pass->NoteStopped(GetName(), LuaErrorMessage(L));
        lua_settop(L, top);
        --mExprDepth;
        return values;
    }
    if (status != LUA_OK) {
        // With a text that did not compile, the call's own error says little, so it is swapped for
        // the stored compile message before reporting.
        if (!mCompileError.empty()) {
            lua_pop(L, 1);
            const wxScopedCharBuffer utf8 = mCompileError.utf8_str();
            lua_pushlstring(L, utf8.data(), utf8.length());
        }
        // The error has to be reported before the host is closed below, because the message lives
        // on that host's stack.
        PostLuaError(L, GetName());
        mExprDepth = 0;
        mExprHost->Close(); // until "Expression=" changes the group evaluates to its keyed values
        return values;
    }
    std::vector<double> results(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        int isNumber = 0;
        // A missing result or one that is no number counts as 0, while a numeric string is
        // converted. With three dims, "return 1,\"2\"" gives 1, 2, 0; results beyond the dim count
        // are not read.
        const double v = lua_tonumberx(L, top + 1 + i, &isNumber);
        results[static_cast<size_t>(i)] = isNumber ? v : 0.0;
    }
    lua_settop(L, top);
    --mExprDepth;
    return results;
}

// The values stand in dim order, and both the script's arguments and its results rely on that
// order.
std::vector<double> ParamGroup::KeyedValuesAt(double t) const {
    std::vector<double> values;
    values.reserve(mDims.size());
    for (const Param& d : mDims)
        values.push_back(d.ValueAt(t));
    return values;
}

std::vector<double> ParamGroup::Evaluate(double t, bool useExpression) {
    std::vector<double> values = KeyedValuesAt(t);
    if (!useExpression || mUseExpr.GetInt() == 0) return values;
    // Compiling waits until a value is asked for with the expression switched on, so edits of the
    // text cost nothing until then.
    if (mCompiledExpression != mExpression.mValue) CompileExpression();
    return RunExpression(values, t);
}

std::vector<float> ParamGroup::EvaluateFloat(float t, bool useExpression) {
    const std::vector<double> v = Evaluate(t, useExpression);
    return std::vector<float>(v.begin(), v.end());
}

// The components are joined by single spaces, such as "1 2.5"; an evaluation that ends in a
// reference loop gives an empty text.
wxString ParamGroup::EvaluateText(double t, bool useExpression) {
    const std::vector<double> v = Evaluate(t, useExpression);
    wxString s;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) s << " ";
        s << G(v[i]);
    }
    return s;
}

void ParamGroup::SetInitialValues(double a, double b, double c, double d) {
    const double v[4] = {a, b, c, d};
    // Only the first key is changed, without an undo record. A group of two dims uses a and b and
    // ignores the rest; a dim without a key is passed over.
    for (size_t i = 0; i < 4 && i < mDims.size(); ++i)
        if (mDims[i].KeyCount() > 0) mDims[i].EditKey(0, [&](Key& k) { k.mValue = v[i]; });
}

void ParamGroup::LoadKeyTable(int n, const double* rows) {
    // A negative count or a missing table is read as an empty one, which still resets the first
    // four dims to a single default key.
    if (n < 0 || (n > 0 && !rows)) n = 0;
    // A row has a value column for dims 0 to 3 only; further dims keep their keys.
    for (size_t j = 0; j < mDims.size() && j < 4; ++j) {
        Param& d = mDims[j];
        d.mTimeDepend.SetValue("1");
        std::vector<Key> keys;
        for (int k = 0; k < n; ++k) {
            // A row is five numbers, the time and then the values of dims 0 to 3. For row 2 and
            // dim 1 the time is rows[10] and the value rows[12].
            const double* row = rows + 5 * k;
            wxString text;
            // The key is built through its text form, so the numbers it holds are those that G's
            // text reads back as.
            text << G(row[0]) << "::0::" << G(row[j + 1]) << "::1::1";
            keys.push_back(Key::FromText(text));
        }
        // A channel that is not time-dependent takes its value from its first key, so the list is
        // not left empty.
        if (keys.empty()) keys.push_back(Key());
        d.SetKeys(std::move(keys));
    }
}

// ---------------------------------------------------------------- group-wide key edits

void ParamGroup::SetNewKeyAsGroup(double v, double t, wxString path, int type, double ease) {
    // The last token has to be read before StripDimFromPath removes it from the path.
    const wxString last = GetLastToken(path, "::");
    const bool named = StripDimFromPath(path);
    OpenBlock("SetNewKeyAsGroup");
    for (Param& d : mDims) {
        if (d.HasKeyAt(t)) continue;
        // With a path that names a dim, only that dim gets v and the others are keyed at their
        // present value, which leaves their value at t unchanged. With v = 5 and a path ending in
        // X, X gets 5 and Y its own value at t. A path that ends at the group gives v to every dim
        // keyed here.
        const double value = (named && d.GetName() != last) ? d.ValueAt(t) : v;
        d.InsertKey(value, t, DimPath(path, d), type, ease, true);
    }
    CloseBlock("SetNewKeyAsGroup");
}

void ParamGroup::InsertKeyAsGroup(double t, wxString path, int type, double ease) {
    StripDimFromPath(path);
    OpenBlock("InsertKeyAsGroup");
    // Every dim is made time-dependent before the first key goes in. The switch is recorded as an
    // undo text and a redo text, in that order, so undoing the block also brings back the constant
    // channels.
    for (Param& d : mDims) {
        if (d.IsTimeDependent()) continue;
        const wxString dimPath = DimPath(path, d);
        REQUIRE_GLOBAL(gUndoHistory).RecordAndDo(dimPath + "::TimeDepend=0", dimPath + "::TimeDepend=1");
    }
    for (Param& d : mDims)
        if (!d.HasKeyAt(t)) d.InsertKeyAtTime(t, DimPath(path, d), type, ease, true);
    CloseBlock("InsertKeyAsGroup");
}

void ParamGroup::DeleteKeyAsGroup(double t, wxString path) {
    StripDimFromPath(path);
    OpenBlock("DeleteKeyAsGroup");
    // A constant channel keeps its key, since that key holds its value.
    for (Param& d : mDims)
        if (d.HasKeyAt(t) && d.IsTimeDependent()) d.DeleteKeyAt(t, DimPath(path, d), true);
    CloseBlock("DeleteKeyAsGroup");
}

void ParamGroup::DeleteSelectedKeys(wxString path) {
    AppendNameToPath(path);
    int n = 0;
    for (const Param& d : mDims)
        n += d.CountSelectedKeys();
    if (n == 0) return;
    // The selection is counted beforehand so that an empty one leaves no trace in the undo
    // history, and a lone key is not wrapped in a block.
    if (n > 1) OpenBlock("DeleteSelectedKeys");
    for (Param& d : mDims) {
        if (!d.HasSelectedKey()) continue;
        wxString dimPath = path;
        d.AppendNameToPath(dimPath);
        // Going from the last key down keeps the indexes still to be visited valid after a
        // deletion.
        for (int k = d.KeyCount() - 1; k >= 0; --k) {
            // The deletion is replayed through the project dispatcher and changes the list under
            // this loop, so the index is checked anew each time.
            if (k >= d.KeyCount() || !d.GetKey(k).mSelected) continue;
            d.DeleteKeyAt(d.GetKey(k).mTime, dimPath, true);
        }
    }
    if (n > 1) CloseBlock("DeleteSelectedKeys");
}

void ParamGroup::SetSelectedKeysType(wxString path, int type, double ease) {
    AppendNameToPath(path);
    int n = 0;
    for (const Param& d : mDims)
        n += d.CountSelectedKeys();
    if (n == 0) return;
    if (n > 1) OpenBlock("SetSelectedKeysType");
    for (Param& d : mDims) {
        if (!d.HasSelectedKey()) continue;
        wxString dimPath = path;
        d.AppendNameToPath(dimPath);
        // A change of type or ease does not alter the time order, so unlike in DeleteSelectedKeys
        // the indexes hold while going forward.
        for (int k = 0; k < d.KeyCount(); ++k) {
            if (!d.GetKey(k).mSelected) continue;
            d.SetKeyType(k, type, dimPath);
            d.SetKeyEaseFactor(k, ease, dimPath);
        }
    }
    if (n > 1) CloseBlock("SetSelectedKeysType");
}

void ParamGroup::MoveSelectedKeys(double dt, double dv, wxString path) {
    // The name is appended without a check, so the caller must pass the parent's path: "A" becomes
    // "A::Pos", but "A::Pos" would become "A::Pos::Pos".
    path << "::" << GetName();
    for (Param& d : mDims)
        d.MoveSelectedKeys(dt, dv, path);
}

void ParamGroup::ScaleKeyTimes(double f, wxString path) {
    // As in MoveSelectedKeys, the path must be the parent's, not one that already ends in this
    // group's name.
    path << "::" << GetName();
    for (Param& d : mDims)
        d.ScaleKeyTimes(f, path);
}

bool ParamGroup::ChangeKeyTypeGroup(wxString path, double t, int type) {
    StripDimFromPath(path);
    OpenBlock("ChangeKeyTypeGroup");
    bool changed = false;
    for (Param& d : mDims) {
        const int i = d.FindKeyAt(t);
        // Dims without a key at t, or whose key already has the type, are left alone and record
        // nothing; the result is true only if at least one key was changed.
        if (i < 0 || d.GetKey(i).mType == type) continue;
        d.SetKeyType(i, type, DimPath(path, d));
        changed = true;
    }
    CloseBlock("ChangeKeyTypeGroup");
    return changed;
}

void ParamGroup::DeselectKeysExcept(const wxString& groupName) {
    // Meant to be called on several groups with the same name: the group that bears it keeps its
    // selection, the others lose theirs.
    if (groupName == GetName()) return;
    for (Param& d : mDims)
        d.DeselectAllKeys();
}

void ParamGroup::RotateDims() {
    // Dim 0's settings and keys go to dim 1, dim 1's to dim 2 and dim 2's to dim 0. Dims from the
    // fourth on stay as they are, and a group with fewer than three is not changed.
    if (mDims.size() < 3) return;
    wxString texts[3];
    // All three texts are taken before the first dim is overwritten; otherwise dim 1 would pass on
    // what it had just received from dim 0.
    for (int i = 0; i < 3; ++i)
        mDims[static_cast<size_t>(i)].WriteBlock(texts[i]);
    for (int i = 0; i < 3; ++i) {
        Param& target = mDims[static_cast<size_t>((i + 1) % 3)];
        LineSource lines(texts[i]);
        wxString line;
        while (lines.ReadLine(line)) {
            wxString leftover;
            // "Name=" lines belong to no item, so every dim keeps its name.
            while (target.ReadBlock(lines, line, &leftover) && !leftover.empty())
                line = leftover;
        }
    }
}

// ---------------------------------------------------------------- commands and text

bool ParamGroup::ExecuteCommand(const wxString& first, wxString rest) {
    // A settings line keeps its whole value, "::" included (an expression may hold one).
    wxString line = first;
    if (first.Contains("=") && !rest.empty()) line << "::" << rest;
    // Lives until the function returns, so a rename that the settings reader accepts is judged
    // after the line has been applied.
    const NameGuard name(*this);
    if (ConfListContainer_cls::ReadLine(line)) return true;
    // What is no setting must name a dim, and the next token is that dim's command: "X" with the
    // rest "TimeDepend=1" reaches channel X as "TimeDepend=1". False tells the caller that nobody
    // here took the command.
    Param* d = FindParam(first);
    if (!d) return false;
    const wxString word = TakeFirstToken(rest, "::");
    return d->ExecuteCommand(word, rest);
}

void ParamGroup::WriteBlock(wxString& out) {
    out << "ReadParamGroup::" << GetName() << "\n";
    ConfListContainer_cls::WriteBlock(out);
    for (const Param& d : mDims)
        d.WriteBlock(out);
    // The reader ends the block at the first token "ReadParamGroup", whatever follows it, so this
    // line closes the block just as the header of another group would.
    out << "ReadParamGroup::End\n";
}

ParamGroup::NameGuard::NameGuard(ParamGroup& group)
    : mGroup(group), mName(group.mNameItem.mValue), mCounter(group.mNameItem.mChangeCounter) {}

// Lets a rename stand only if the group's name is not fixed and the new one is neither empty nor
// holds "::", which would split into two tokens in a path.
ParamGroup::NameGuard::~NameGuard() {
    ConfItem& item = mGroup.mNameItem;
    if (item.mValue == mName) return;
    if (mGroup.HasFixedName())
        wxLogWarning("Parameter group \"%s\" keeps its name: the line \"Name=%s\" is ignored", mName,
                     item.mValue);
    else if (item.mValue.empty() || item.mValue.Contains("::"))
        wxLogWarning("Parameter group \"%s\" keeps its name: \"%s\" cannot name it", mName, item.mValue);
    else
        return;
    item.mValue = mName;
    // The change counter goes back as well, so code that compares counters does not see a change
    // that was turned down.
    item.mChangeCounter = mCounter;
}

bool ParamGroup::ReadBlockLineInner(LineSource& lines, wxString line, bool& ended) {
    // Each round handles one line. A channel's reader may hand back the line that stopped it, for
    // example the next channel's "Name=", and that line goes round again, so a single call can
    // consume several channels.
    for (;;) {
        wxString rest = line;
        const wxString first = TakeFirstToken(rest, "::");
        if (first == "ReadParamGroup") {
            // Tells ReadBlockLines to stop; the line itself is consumed.
            ended = true;
            return true;
        }
        const NameGuard name(*this);
        if (ReadBlockLine(lines, first, rest)) return true;
        // A throwaway item, used only to recognise a "Name=" line and take the channel name from
        // it without touching the group's own settings.
        ConfItem nameLine(ConfItemKind_Text);
        nameLine.SetKeyAndValue("Name=", "");
        if (!nameLine.ReadLine(line)) return true; // unknown lines are ignored
        Param* d = FindParam(nameLine.mValue);
        if (!d) return true; // a channel this group lacks: its lines match nothing
        wxString next;
        if (!lines.ReadLine(next)) return true;
        wxString leftover;
        if (!d->ReadBlock(lines, next, &leftover)) {
            line = next; // nothing of the channel: the line is the group's again
            continue;
        }
        if (leftover.empty()) return true;
        line = leftover;
    }
}

bool ParamGroup::ReadBlock(LineSource& lines, const wxString& first, const wxString& rest) {
    bool ended = false;
    wxString line = first;
    // The caller has split the line at its first "::", so it is joined again here. The block mark
    // gets its separator even when nothing follows it.
    if (!rest.empty() || first == "ReadParamGroup") line << "::" << rest;
    return ReadBlockLineInner(lines, line, ended);
}

void ParamGroup::ReadBlockLines(LineSource& lines) {
    wxString line;
    bool ended = false;
    // The caller must have consumed the header line already, because it would be taken for the end
    // of the block.
    while (!ended && lines.ReadLine(line))
        ReadBlockLineInner(lines, line, ended);
}

double ParamGroup::CopySelectedKeys(wxString& out, wxString path) const {
    if (!HasSelectedKey()) return 1.0;
    AppendNameToPath(path);
    out << "CopyParamGroup::" << path << "\n";
    // Times are normalised, so 1 serves as the upper bound: selected keys at 0.25 and 0.5 give
    // 0.25, while keys that all lie beyond 1 still give 1. The comparison runs in float, so the
    // result carries float precision.
    float earliest = 1.0f;
    for (size_t i = 0; i < mDims.size(); ++i) {
        // A dim without selected keys still gets its empty section, and on pasting that section
        // clears the selection of the dim with the same index.
        out << "dim::" << static_cast<int>(i) << "\n";
        for (const Key& k : mDims[i].GetKeys()) {
            if (!k.mSelected) continue;
            k.WriteText(out);
            out << "\n";
            earliest = std::min(earliest, static_cast<float>(k.mTime));
        }
        out << "end\n";
    }
    out << "EndCopyParamGroup\n";
    return earliest;
}

void ParamGroup::PasteKeys(LineSource& lines, const wxString& first, const wxString& rest, double pasteTime,
                           double refTime, wxString path, wxString* leftover) {
    if (leftover) leftover->clear();
    if (first != "dim") return;
    long long index = -1;
    // With a bad index the section is still read to its end, only without storing its keys, so the
    // sections after it stay in step.
    const bool valid = ParseKeyInt(rest, index) && index >= 0 && index < DimCount();
    if (!valid)
        wxLogWarning("Pasted keys for dim '%s' skipped: group '%s' has %d dims", rest, GetName(), DimCount());
    Param* d = valid ? &mDims[static_cast<size_t>(index)] : nullptr;
    if (d) d->DeselectAllKeys();
    wxString line;
    while (lines.ReadLine(line)) {
        wxString keyRest = line;
        const wxString keyFirst = TakeFirstToken(keyRest, "::");
        if (keyFirst == "end") break;
        // Covers a section whose "end" is missing: the line that stopped it, perhaps the next
        // "dim::1", is handed back for the caller to read. Without a `leftover` to put it in, the
        // line is lost.
        if (!LooksLikeKeyText(line)) {
            if (leftover) *leftover = line;
            break;
        }
        if (d) d->PasteKey(keyFirst, keyRest, pasteTime, refTime, path);
    }
    // Lookups and evaluation rely on the time order, so it is put right once the whole section is
    // in.
    if (d) d->SortKeys();
}

void ParamGroup::PasteBlockLines(LineSource& lines, double pasteTime, double refTime, const wxString& path) {
    wxString line;
    bool pending = false;
    // A handed-back line is processed before a new one is read. This cannot go on forever: a line
    // other than "dim" is dropped by PasteKeys, and a "dim" line reads further into the source.
    while (pending || lines.ReadLine(line)) {
        pending = false;
        if (line == "EndCopyParamGroup") return;
        wxString rest = line;
        const wxString first = TakeFirstToken(rest, "::");
        wxString leftover;
        PasteKeys(lines, first, rest, pasteTime, refTime, path, &leftover);
        if (!leftover.empty()) {
            line = leftover;
            pending = true;
        }
    }
}
