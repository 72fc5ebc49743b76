/*
 * Carries an attribute's settings items and value groups through look-ups, snapshots, block text,
 * panel edits and key edits. Groups are found by name in mGroups first, then among a colour
 * curve's own channels, which mGroups does not hold; a loop over mGroups alone therefore leaves
 * those channels out. Panel edits of group values end in WriteDims, which compares them with the
 * values at the current time and sets only the dims that differ. Target look-ups and object names
 * depend on the functions installed through SetSceneNaming.
 */
#include "param/clsattribute.h"

#include "core/clsrequire.h"
#include <algorithm>
#include <cmath>

#include "core/clslinesource.h"
#include "core/clstokenizer.h"
#include "param/clsattributesnapshot.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

Attribute_cls::Attribute_cls(const wxString& className, const wxString& name) {
    mClassNameItem.SetKeyAndValue("AttributeName=", className);
    mNameItem.SetKeyAndValue("Name=", name);
    // Only "Shy=" is registered in the settings list here. The class name and the name travel in
    // the header line that WriteBlock builds, and ReadBlock matches against them.
    AddItem(&mShy, "Shy=", "0", "TIMELINE");
}

// Both bases are virtual, so the initialisers named here count only when a plain Attribute_cls is
// built; a derived class's copy constructor initialises them itself. The body puts only "Shy="
// into the list, so further items are the derived class's to add.
Attribute_cls::Attribute_cls(const Attribute_cls& other) : ConfListContainer_cls(), StrName_cls() {
    CopyConfItem(mClassNameItem, other.mClassNameItem);
    CopyConfItem(mNameItem, other.mNameItem);
    CopyConfItem(mShy, other.mShy);
    // The copy's "Shy=" belongs to the copy's own list.
    mShy.mOwner = this;
    mItems.push_back(&mShy);
}

Attribute_cls::~Attribute_cls() {
    mGroups.clear();
    // The items are members; the list must not point at them once they go.
    ClearItems();
}

bool Attribute_cls::IsValidClass(const wxString& className) const {
    return IsClass(className) && IsSwitchedOn();
}

bool Attribute_cls::IsSwitchedOn() const {
    ConfItem* validity = FindItem("Validity=");
    return validity && validity->GetInt() != 0;
}

namespace {
Attribute_cls::SceneNaming gSceneNaming;
} // namespace

void Attribute_cls::SetSceneNaming(SceneNaming naming) {
    gSceneNaming = naming;
}

bool Attribute_cls::HasSceneNaming() {
    return gSceneNaming.find && gSceneNaming.nameOf;
}

// The target is kept as a name and looked up anew on each call, so no object pointer is stored
// here that could outlive its object.
SceneObj_cls* Attribute_cls::GetTargetObject() const {
    ConfItem* target = FindItem("Target=");
    if (!target || !gSceneNaming.find) return nullptr;
    return gSceneNaming.find(target->mValue);
}

// A curve's channel group bears the attribute's own name, hence the second test. A group in
// mGroups with that same name is found first and hides the channels. The attribute keeps ownership
// of the result.
ParamGroup* Attribute_cls::FindParamGroup(const wxString& groupName) {
    for (auto& g : mGroups)
        if (g->GetName() == groupName) return g.get();
    if (groupName == GetName()) return GetOwnChannelGroup();
    return nullptr;
}

// With prefix "P", attribute "Noise", group "Scale" and dim "X" the entry is "P::Noise::Scale::X".
// A colour curve's own channels are not listed.
void Attribute_cls::CollectDimPaths(const wxString& prefix, wxArrayString& out) const {
    for (const auto& g : mGroups)
        for (const Param& dim : g->mDims)
            out.Add(prefix + "::" + GetName() + "::" + g->GetName() + "::" + dim.GetName());
}

// The path is fixed text made from the names at the time of the call, so renaming the object or
// the attribute calls for setting it again.
void Attribute_cls::SetPropPath(const wxString& attributeName, const wxString& objectName) {
    SetListName("SceneObj::" + objectName + "::" + attributeName);
}

// Empty names are left out rather than kept as gaps: with d2 empty and d3 given, d3 becomes the
// second dim.
std::unique_ptr<ParamGroup> CreateParamGroup(const wxString& groupName, const wxString& d1,
                                             const wxString& d2, const wxString& d3) {
    wxArrayString dims;
    dims.Add(d1);
    if (!d2.empty()) dims.Add(d2);
    if (!d3.empty()) dims.Add(d3);
    return std::make_unique<ParamGroup>(groupName, dims);
}

// The group must not be null. Names are not checked for duplicates; FindParamGroup would return
// the one added first.
void Attribute_cls::AddParamGroup(std::unique_ptr<ParamGroup> group, double a, double b, double c) {
    group->SetInitialValues(a, b, c, 0.0);
    mGroups.push_back(std::move(group));
}

void Attribute_cls::AddScalarParamGroup(const wxString& groupName, const wxString& dimName, double value) {
    AddParamGroup(CreateParamGroup(groupName, dimName), value, 0.0, 0.0);
}

// An unknown group leaves the item's old value in place.
void Attribute_cls::StoreGroupText(double t, const wxString& groupName, ConfItem& item) {
    ParamGroup* group = FindParamGroup(groupName);
    if (group) item.SetValue(group->EvaluateText(t, true));
}

// Asks the groups in mGroups only; keys on a colour curve's own channels do not make this true.
bool Attribute_cls::HasTimeDependentGroup() const {
    for (const auto& g : mGroups)
        if (g->IsTimeDependent()) return true;
    return false;
}

// ---------------------------------------------------------------- snapshot

void Attribute_cls::MakeSnapshot(AttributeSnapshot& snapshot) {
    snapshot.mSettings.CopyFrom(*this);
    // Clearing first lets the same snapshot be filled repeatedly without keeping groups of an
    // earlier fill.
    snapshot.mGroups.clear();
    auto addCopy = [&snapshot](const ParamGroup& g) {
        auto copy = std::make_unique<ParamGroup>(g);
        // Compiled expression states are never shared: the copy builds its own.
        copy->mCompiledExpression.clear();
        snapshot.mGroups.push_back(std::move(copy));
    };
    for (const auto& g : mGroups)
        addCopy(*g);
    // The channels become one more plain group at the end, so the snapshot's look-up needs no
    // special case for them and still meets the mGroups entries first.
    if (ParamGroup* own = GetOwnChannelGroup()) addCopy(*own);
    CopyConfItem(snapshot.mClassName, mClassNameItem);
    CopyConfItem(snapshot.mName, mNameItem);
}

bool AttributeSnapshot::IsValidClass(const wxString& className) const {
    if (!IsClass(className)) return false;
    ConfItem* validity = mSettings.FindItem("Validity=");
    return validity && validity->GetInt() != 0;
}

// The pointer belongs to the snapshot and ends when MakeSnapshot fills it again.
ParamGroup* AttributeSnapshot::FindParamGroup(const wxString& groupName) const {
    for (const auto& g : mGroups)
        if (g->GetName() == groupName) return g.get();
    return nullptr;
}

wxString AttributeSnapshot::GetSignature() const {
    wxString s = mSettings.GetChangeStamp();
    for (const auto& g : mGroups)
        for (const Param& dim : g->mDims)
            s << dim.EditCount();
    return s;
}

// ---------------------------------------------------------------- text block

void Attribute_cls::WriteBlock(wxString& out) {
    // For class "Noise" and name "N1" the header is "ReadAttribute::Noise::N1::Begin". The
    // settings precede the groups, and a colour curve's own channels are not written by this form.
    out << "ReadAttribute::" << GetClassName() << "::" << GetName() << "::Begin\n";
    ConfListContainer_cls::WriteBlock(out);
    for (auto& g : mGroups)
        g->WriteBlock(out);
    out << "ReadAttribute::End\n";
}

void Attribute_cls::WriteInObjectBlock(wxString& out) {
    WriteBlock(out);
}

bool Attribute_cls::ReadInObjectBlock(LineSource& lines, const wxString& first, const wxString& rest) {
    return ReadBlock(lines, first, rest);
}

// This default and the three after it do nothing, so a caller can use them without testing the
// class first.
void Attribute_cls::ApplyPanelCopy(SceneObj_cls&) {}

void Attribute_cls::AppendCopyItems(SceneObj_cls&, std::vector<DrawItem>&, int) {}

void Attribute_cls::TransformRotation(Matrix44d_cls&, const Matrix44d_cls&) {}

void Attribute_cls::ApplyTextureTransform(const std::vector<double>&) {}

// The line is offered to the settings list first, then tried as the block's header. From the rest
// "Noise::N1::Begin" the two tokens are "Noise" and "N1"; if either differs, false lets the caller
// offer the line to another attribute. Once the header matches the result is true, even when the
// source ends before the end line.
bool Attribute_cls::ReadBlock(LineSource& lines, const wxString& first, const wxString& rest) {
    if (ReadBlockLine(lines, first, rest)) return true;
    if (first != "ReadAttribute") return false;
    wxString r = rest;
    const wxString className = TakeFirstToken(r, "::");
    const wxString name = TakeFirstToken(r, "::");
    if (className != GetClassName() || name != GetName()) return false;
    wxString line;
    while (lines.ReadLine(line)) {
        wxString lineRest = line;
        const wxString field = TakeFirstToken(lineRest, "::");
        if (ReadBlockLine(lines, field, lineRest)) continue;
        if (field == "ReadParamGroup") {
            // A group this attribute lacks is skipped: its lines pass through
            // this loop, where nothing takes them.
            if (ParamGroup* group = FindParamGroup(TakeFirstToken(lineRest, "::")))
                group->ReadBlockLines(lines);
            continue;
        }
        if (field == "ReadAttribute") break;
    }
    return true;
}

bool Attribute_cls::TakeUnreadableBlock(LineSource& lines, const wxString& className, const wxString& name,
                                        wxString& raw, int& count) {
    // The position is kept so that a line that is not the expected header can be given back to the
    // caller.
    const size_t start = lines.Tell();
    wxString line;
    if (!lines.ReadLine(line) || line != "ReadAttribute::" + className + "::" + name + "::Begin") {
        lines.Seek(start);
        return false;
    }
    raw << line << "\n";
    ++count;
    // The position before each line is remembered, because the stop line is recognised only after
    // it was read and must then be returned to the source.
    for (size_t before = lines.Tell(); lines.ReadLine(line); before = lines.Tell()) {
        // A damaged block without its end line must not swallow the lines of
        // the object or of the project around it.
        if (line == "ReadProperties::End" || line.StartsWith("SceneObjCtrl::") ||
            line.StartsWith("FilterCtrl::")) {
            lines.Seek(before);
            break;
        }
        raw << line << "\n";
        ++count;
        // Tested after the line was appended, so the end line is part of raw and of the count: a
        // header, two inner lines and the end line give 4.
        if (line.StartsWith("ReadAttribute::")) break;
    }
    return true;
}

// ---------------------------------------------------------------- panel edits

void Attribute_cls::WriteDims(const wxString& groupPath, ParamGroup* group, const std::vector<float>& values,
                              bool listVariant) {
    if (!group || !gTimeCtrl) return;
    double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    // ShowGroupAsReals and ShowGroupDimText evaluate at the single-precision time, so the
    // comparison has to use that same moment; 0.1 becomes about 0.1000000015.
    if (listVariant) t = static_cast<float>(t);
    int type = -1;
    double ease = 1.0;
    // The item variants take the key type and ease from the time control; the list variants pass
    // on -1 and 1.0.
    if (!listVariant) REQUIRE_GLOBAL(gTimeCtrl).GetDefaultKey(type, ease);
    // Surplus values are ignored and dims without a value stay untouched: three values for a
    // two-dim group set two dims.
    const size_t n = std::min(values.size(), group->mDims.size());
    for (size_t i = 0; i < n; ++i) {
        Param& dim = group->mDims[i];
        const double current = dim.ValueAt(t);
        const double wanted = values[i];
        // The panel's values are rounded, so an exact comparison would set dims nobody edited. One
        // third shown as 0.333333 is off by about 3e-7, below 5e-7, and counts as unchanged.
        const bool same = listVariant ? std::fabs(wanted - current) < 5e-7
                                      : static_cast<float>(current) == static_cast<float>(wanted);
        if (same) continue;
        dim.SetValueAtTime(t, wanted, groupPath + "::" + dim.GetName(), type, ease);
    }
}

static wxString ObjectAttributePath(const wxString& objectName, const wxString& attributeName,
                                    const wxString& groupName) {
    return "SceneObjCtrl::Obj::" + objectName + "::" + attributeName + "::" + groupName;
}

void Attribute_cls::SetValuesFromFilterPanel(const wxString& groupName, const std::vector<float>& values) {
    WriteDims("FilterCtrl::" + GetName() + "::" + groupName, FindParamGroup(groupName), values, true);
}

void Attribute_cls::SetValuesFromObjectPanel(const wxString& groupName, const std::vector<float>& values,
                                             const SceneObj_cls& object) {
    // Without nameOf the name part of the path is empty, but the values still reach the group,
    // which is found through this attribute and not through the path.
    const wxString objectName = gSceneNaming.nameOf ? gSceneNaming.nameOf(object) : wxString();
    WriteDims(ObjectAttributePath(objectName, GetName(), groupName), FindParamGroup(groupName), values, true);
}

void Attribute_cls::SetVector3FromPanel(const wxString& objectName, const wxString& groupName,
                                        const ConfItem& item) {
    std::vector<float> v = item.GetFloatVector();
    // Brings the list to exactly three values: "1, 2" is applied as 1, 2, 0, so a missing number
    // sets the third dim to zero, and numbers after the third are dropped.
    v.resize(3, 0.0f);
    WriteDims(ObjectAttributePath(objectName, GetName(), groupName), FindParamGroup(groupName), v, false);
}

void Attribute_cls::SetPairFromPanel(const wxString& objectName, const wxString& groupName,
                                     const ConfItem& first, const ConfItem& second) {
    std::vector<float> v{static_cast<float>(first.GetDouble()), static_cast<float>(second.GetDouble())};
    WriteDims(ObjectAttributePath(objectName, GetName(), groupName), FindParamGroup(groupName), v, false);
}

void Attribute_cls::SetScalarFromPanel(const wxString& objectName, const wxString& groupName,
                                       const ConfItem& item) {
    std::vector<float> v{static_cast<float>(item.GetDouble())};
    WriteDims(ObjectAttributePath(objectName, GetName(), groupName), FindParamGroup(groupName), v, false);
}

// ---------------------------------------------------------------- key operations

void Attribute_cls::DeselectKeysExcept(wxString path) {
    // The path starts at the attribute's name, with no prefix. "Noise::Scale::X" leaves "Scale::X"
    // for the groups; if the first part names another attribute, the groups get an empty path.
    const wxString first = TakeFirstToken(path, "::");
    if (first != GetName()) path.clear();
    for (auto& g : mGroups)
        g->DeselectKeysExcept(path);
    // The channel group is named like the attribute, so it gets the first part, which is the level
    // its own name stands at.
    if (ParamGroup* own = GetOwnChannelGroup()) own->DeselectKeysExcept(first);
}

bool Attribute_cls::HasSelectedKey() {
    return FindGroupWithSelectedKey() != nullptr;
}

// When several groups have selected keys only the first is returned, with a colour curve's own
// channels asked last.
ParamGroup* Attribute_cls::FindGroupWithSelectedKey() {
    for (auto& g : mGroups)
        if (g->HasSelectedKey()) return g.get();
    ParamGroup* own = GetOwnChannelGroup();
    if (own && own->HasSelectedKey()) return own;
    return nullptr;
}

double Attribute_cls::CopySelectedKeys(wxString& out, const wxString& prefix) const {
    // A colour curve's channel keys are copied by the curve editor in its own form.
    const wxString path = prefix + "::" + GetName();
    // Starting at 1.0 caps the result: group results 0.4 and 0.7 give 0.4, while results above
    // 1.0, or no groups, give 1.0.
    double earliest = 1.0;
    for (const auto& g : mGroups)
        earliest = std::min(earliest, g->CopySelectedKeys(out, path));
    return earliest;
}

void Attribute_cls::DeleteSelectedKeys(const wxString& prefix) {
    const wxString path = prefix + "::" + GetName();
    for (auto& g : mGroups)
        g->DeleteSelectedKeys(path);
    if (ParamGroup* own = GetOwnChannelGroup()) own->DeleteSelectedKeys(path);
}

void Attribute_cls::SetSelectedKeysType(const wxString& prefix, int type, double ease) {
    const wxString path = prefix + "::" + GetName();
    for (auto& g : mGroups)
        g->SetSelectedKeysType(path, type, ease);
    if (ParamGroup* own = GetOwnChannelGroup()) own->SetSelectedKeysType(path, type, ease);
}

// The same dt and dv go to the groups and to the own channels, so a selection spread over several
// of them moves together.
void Attribute_cls::MoveSelectedKeys(const wxString& prefix, double dt, double dv) {
    const wxString path = prefix + "::" + GetName();
    for (auto& g : mGroups)
        g->MoveSelectedKeys(dt, dv, path);
    if (ParamGroup* own = GetOwnChannelGroup()) own->MoveSelectedKeys(dt, dv, path);
}

// Unlike MoveSelectedKeys, this makes no call for a colour curve's own channels.
void Attribute_cls::ScaleKeyTimes(const wxString& prefix, double factor) {
    const wxString path = prefix + "::" + GetName();
    for (auto& g : mGroups)
        g->ScaleKeyTimes(factor, path);
}
