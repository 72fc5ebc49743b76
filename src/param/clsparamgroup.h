#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/clsconflistcontainer.h"
#include "core/clsstrname.h"
#include "param/clsparam.h"
#include "param/clstimectrl.h"
#include "param/clstimelinerowcolors.h"

class LineSource;
class LuaHost;
struct luaL_Reg;

// A named, animated vector parameter ("Position" with the dims x, y, z): one
// key-framed channel per dim, evaluated on demand at a normalised time. A
// group may carry a Lua expression through which its keyed values pass; each
// group owns its own Lua state.
//
// The settings list and the name item sit in shared bases so that a larger
// settings-carrying class built on a group uses one list and one name.
class ParamGroup : public virtual ConfListContainer_cls, public virtual StrName_cls {
public:
    ParamGroup(const wxString& name, const wxArrayString& dimNames);
    // A copy for evaluation (attribute snapshots, worker threads): its own
    // settings list bound to its own items, no Lua state, and the time values
    // that expressions need taken now, on the main thread.
    ParamGroup(const ParamGroup& other);
    ParamGroup& operator=(const ParamGroup&) = delete;
    ~ParamGroup() override;

    // ---- lookups ----
    Param* FindParam(const wxString& dimName);
    wxString GetRevisionText() const;
    wxString GetDimNamesText() const;
    void AppendNameToPath(wxString& path) const;
    bool StripDimFromPath(wxString& path) const;
    bool IsLinked() const { return mLinked.GetInt() != 0; }
    bool IsTimeDependent() const;
    bool HasSelectedKey() const;
    int DimCount() const { return static_cast<int>(mDims.size()); }

    // ---- evaluation ----
    void CacheTangents();
    void ClearTangentCache();
    void CompileExpression();
    // The scene's "Data" and "This" tables that expressions may call, set by
    // the scene scripting layer when it is built (main thread); null removes
    // them and expressions compile without.
    static void SetExpressionModules(const luaL_Reg* data, const luaL_Reg* self);
    static bool HasExpressionModules();
    std::vector<double> RunExpression(std::vector<double> values, double t);
    std::vector<double> Evaluate(double t, bool useExpression);
    std::vector<float> EvaluateFloat(float t, bool useExpression);
    wxString EvaluateText(double t, bool useExpression);
    // The keyed values of every dim at t, without the expression.
    std::vector<double> KeyedValuesAt(double t) const;
    void SetInitialValues(double a, double b, double c, double d);
    // rows: n rows of five reals (time and the values of dims 0 to 3).
    void LoadKeyTable(int n, const double* rows);

    // ---- group-wide key edits (undoable) ----
    void SetNewKeyAsGroup(double v, double t, wxString path, int type, double ease);
    void InsertKeyAsGroup(double t, wxString path, int type, double ease);
    void DeleteKeyAsGroup(double t, wxString path);
    void DeleteSelectedKeys(wxString path);
    void SetSelectedKeysType(wxString path, int type, double ease);
    void MoveSelectedKeys(double dt, double dv, wxString path);
    void ScaleKeyTimes(double f, wxString path);
    bool ChangeKeyTypeGroup(wxString path, double t, int type);
    void DeselectKeysExcept(const wxString& groupName);
    void RotateDims();

    // ---- commands and text ----
    bool ExecuteCommand(const wxString& first, wxString rest);
    void WriteBlock(wxString& out);
    // One line of a group block (the owner reads the lines and stops after
    // the "ReadParamGroup" end line).
    bool ReadBlock(LineSource& lines, const wxString& first, const wxString& rest);
    // Reads the lines after a "ReadParamGroup::<name>" line up to and including
    // its end line; stops there even when a channel's key count promised more.
    void ReadBlockLines(LineSource& lines);
    double CopySelectedKeys(wxString& out, wxString path) const;
    // Pastes one "dim" section (its lines up to "end"). A section that ends
    // without "end" stops at the first line that is no key text, which is
    // handed back in `leftover`.
    void PasteKeys(LineSource& lines, const wxString& first, const wxString& rest, double pasteTime,
                   double refTime, wxString path, wxString* leftover = nullptr);
    // Pastes the lines after a "CopyParamGroup::<path>" line up to and
    // including "EndCopyParamGroup".
    void PasteBlockLines(LineSource& lines, double pasteTime, double refTime, const wxString& path);

    TimelineRowColors mColors;
    std::unique_ptr<LuaHost> mExprHost;
    ConfItem mLinked{ConfItemKind_Bool};
    ConfItem mShy{ConfItemKind_Bool};
    ConfItem mUseExpr{ConfItemKind_Bool};
    ConfItem mExpression{ConfItemKind_Text};
    int32_t mExprDepth = 0;
    bool mSnap = false; // moved keys snap to 1/1024 instead of whole frames
    wxString mCompiledExpression;
    wxString mCompileError; // message of an expression text that did not compile
    std::vector<Param> mDims;

    // Copies evaluate with the time values taken when they were made.
    bool mHasTimeSnapshot = false;
    TimeSnapshot mTimeSnapshot;

    // A group that is a fixed part of its owner keeps its name whatever a
    // "Name=" line of its own settings says: a renamed group would be written
    // as a block that no group accepts on the next read.
    virtual bool HasFixedName() const { return true; }

protected:
    // Puts the group's name back, with a log record, when the lines read
    // during its lifetime renamed a group with a fixed name, or gave any
    // group a name that cannot head its block (empty, or holding "::": the
    // next read would find no block, and every key of the group is lost).
    class NameGuard {
    public:
        explicit NameGuard(ParamGroup& group);
        ~NameGuard();
        NameGuard(const NameGuard&) = delete;
        NameGuard& operator=(const NameGuard&) = delete;

    private:
        ParamGroup& mGroup;
        wxString mName;
        int32_t mCounter;
    };

private:
    void RegisterItems(const wxString& name, const wxString& expression);
    // Handles one line of a group block; a channel reader may hand back a line
    // it did not take, which is then handled as the next line.
    bool ReadBlockLineInner(LineSource& lines, wxString line, bool& ended);
    wxString DimPath(const wxString& groupPath, const Param& dim) const;
};
