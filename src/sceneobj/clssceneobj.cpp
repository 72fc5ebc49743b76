/*
 * Gives scene objects their shared state: a name, transform parameter groups, attributes and data
 * processors, from which matrices and draw items are built. A world matrix evaluates the groups at
 * one time, lets the modifiers change the result and joins it to the parent's world matrix,
 * walking up the chain of parents. Groups and list entries are addressed by name, so a rename
 * rewrites the paths stored in them. BeginCopyDraw and EndCopyDraw bracket the drawing of one
 * copy, because the matrix code reads the copy state from the object. InitCommonSettings must
 * follow construction, as the constructor leaves the name empty.
 */
#include "sceneobj/clssceneobj.h"

#include <cmath>

#include <GL/gl.h>

#include "core/clsapphooks.h"
#include "core/clsnumtext.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "param/clsattribute.h"
#include "param/clsmaterialkinds.h"
#include "param/clsmodifierfactory.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "simdata/clsdatasequence.h"

namespace {
// The caller takes ownership; the constructor hands the pointer straight to a unique_ptr. Four
// start values are passed whatever the number of dimensions, and groups of three pass 0 for the
// last.
ParamGroup* MakeGroup(const wxString& name, std::initializer_list<const char*> dims, double a, double b,
                      double c, double d) {
    wxArrayString names;
    for (const char* n : dims)
        names.Add(n);
    auto* group = new ParamGroup(name, names);
    group->SetInitialValues(a, b, c, d);
    return group;
}

void Broadcast(const wxString& name, const wxString& arg) {
    AppHooks::Broadcast(name, arg);
}
} // namespace

// The transform methods look these groups up by name and count on finding them, so the four names
// must stay as they are. The start values amount to no transform: no shift, no turn, the unit
// quaternion with w first, and a scale of 1.
SceneObj_cls::SceneObj_cls(ParentObj_cls* parent) : ParentObj_cls(1), mParent(parent) {
    mName.SetKeyAndValue("Name=", "");
    mGroups.emplace_back(MakeGroup("Position", {"x", "y", "z"}, 0, 0, 0, 0));
    mGroups.emplace_back(MakeGroup("RotationEuler", {"x", "y", "z"}, 0, 0, 0, 0));
    mGroups.emplace_back(MakeGroup("Quaternion", {"w", "x", "y", "z"}, 1, 0, 0, 0));
    mGroups.emplace_back(MakeGroup("Scale", {"x", "y", "z"}, 1, 1, 1, 0));
}

// The derived part of the object is already destroyed here, so a virtual call made on it while its
// parts are torn down runs the version of this class.
SceneObj_cls::~SceneObj_cls() {
    // Deleting the children below tells the windows, which must find this
    // object gone already.
    EndWatches();
    mGroups.clear();
    // Last first, each through its own virtual destructor.
    while (!mAttributes.empty())
        mAttributes.pop_back();
    while (!mDataProcs.empty())
        mDataProcs.pop_back();
    // The items are members: the list must not keep pointers to them.
    ClearItems();
    // The children go last, while this is still a scene object to them.
    DeleteChildren();
}

// ---------------------------------------------------------------- identity

const SceneObjKind& SceneObj_cls::GetKind() const {
    // Static because the method returns a reference, which must stay valid after the call.
    static const SceneObjKind unregistered;
    const SceneObjKind* kind = SceneObjFactory::FindFlags(GetClassName());
    return kind ? *kind : unregistered;
}

// mClassName has to be set before this call; otherwise the fallback goes into the object's name as
// well.
void SceneObj_cls::InitCommonSettings(wxString name) {
    if (mClassName.empty()) mClassName = "BaseSceneObj";
    // Objects are also made before the scene exists (the start-up thread,
    // free-standing copies); those take their class name.
    if (name.empty()) name = gSceneObjCtrl ? gSceneObjCtrl->MakeUniqueName(mClassName) : mClassName;
    // Written straight to mName: the tree revision and the name index, which SetName updates, are
    // not touched here.
    mName.SetKeyAndValue("Name=", name);
    AddItem(&mVisible, "Visible=", "1", "");
    AddItem(&mShy, "Shy=", "0", "TIMELINE");
    // Shown on the object and the format page; both follow an undo.
    AddItem(&mUseImageInterp, "UseImageInterp=", "1", "VIEW3D::PROPERTY_OBJECT::PROPERTY_FORMAT");
    AddItem(&mUseQuaternion, "UseQuaternion=", "0", "VIEW3D::PROPERTY_OBJECT");
    // Comes after the name is set, since the paths contain it.
    SetPropertyPaths();
}

void SceneObj_cls::SetName(const wxString& name) {
    // Must be a copy: GetName returns a reference to the very string that SetValue changes, and
    // the index needs the old name to find the entry. The new name is taken as given, without a
    // check that it is free.
    const wxString oldName = GetName();
    mName.SetValue(name);
    BumpTreeRevision();
    if (ParentObj_cls* root = IndexRoot()) root->IndexRename(this, oldName);
    SetPropertyPaths();
}

// Rebuilds each path that contains the object's name. It has to run again after a rename, or
// settings would go on naming the old object.
void SceneObj_cls::SetPropertyPaths() {
    SetListName("SceneObj::" + GetName());
    for (auto& a : mAttributes)
        a->SetPropPath(a->GetName(), GetName());
    for (auto& d : mDataProcs)
        d->SetPropPath(d->GetName(), GetName());
    SetClassPropertyPaths();
}

wxArrayString SceneObj_cls::GetAttributeNames() const {
    wxArrayString names;
    for (const auto& a : mAttributes)
        names.Add(a->GetName());
    return names;
}

// Lists paths such as "Cube1::Position::x" for the object's own groups, then those of its
// attributes. Data processors are left out.
void SceneObj_cls::CollectParamPaths(wxArrayString& out) const {
    for (const auto& g : mGroups)
        for (const Param& dim : g->mDims)
            out.Add(GetName() + "::" + g->GetName() + "::" + dim.GetName());
    for (const auto& a : mAttributes)
        a->CollectDimPaths(GetName(), out);
}

// Searches the object's own groups first, then attributes, then data processors, so an earlier
// match hides a later one of the same name. Both strings are taken by value because they are cut
// up here, while the caller's stay whole.
ParamGroup* SceneObj_cls::FindParamGroup(wxString name, wxString subPath) {
    for (auto& g : mGroups)
        if (g->GetName() == name) return g.get();
    // A combined name is split only if no separate path was given: "Mat1::Color" becomes name
    // "Mat1" and path "Color".
    if (subPath.empty() && name.Contains("::")) {
        const size_t p = name.find("::");
        subPath = name.Mid(p + 2);
        name = name.Left(p);
    }
    for (auto& a : mAttributes) {
        if (a->GetName() != name) continue;
        // An attribute may hold a group with its own name. That group is the answer when the next
        // part of the path names no group, as in "Twist::Amount", where "Amount" is a parameter.
        // The first attribute with the name decides, even if the result is null.
        ParamGroup* fallback = a->FindParamGroup(a->GetName());
        ParamGroup* named = a->FindParamGroup(TakeFirstToken(subPath, "::"));
        return named ? named : fallback;
    }
    for (auto& d : mDataProcs) {
        if (d->GetName() != name) continue;
        // Data processors have no such fallback: the path must name the group itself.
        return d->FindParamGroup(TakeFirstToken(subPath, "::"));
    }
    return nullptr;
}

// ---------------------------------------------------------------- transforms

void SceneObj_cls::ApplyPosition(Matrix44d_cls& m, double t) {
    std::vector<double> p = FindParamGroup("Position", "")->Evaluate(t, true);
    p.resize(3, 0.0);
    // Elements 12 to 14 hold the translation. Adding to them equals multiplying m by a translation
    // on the right, provided the last column of m is 0, 0, 0, 1.
    m.m[12] += p[0];
    m.m[13] += p[1];
    m.m[14] += p[2];
}

void SceneObj_cls::ApplyQuaternion(Matrix44d_cls& m, double t) {
    std::vector<double> q = FindParamGroup("Quaternion", "")->Evaluate(t, true);
    q.resize(4, 0.0);
    const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // A zero-length quaternion names no rotation: the matrix is left as it is.
    if (!(len > 0.0) || !std::isfinite(len)) return;
    // Dividing by the length lets keys hold quaternions of any non-zero length: (2, 0, 0, 0) gives
    // w = 1 and so the identity.
    const double w = q[0] / len, x = q[1] / len, y = q[2] / len, z = q[3] / len;
    // Laid out for row vectors, with the translation in the last row. A quarter turn about z has w
    // = z = 0.7071, which makes the first row 0, 1, 0, so the x axis turns onto y.
    const double rows[16] = {1 - 2 * y * y - 2 * z * z,
                             2 * x * y + 2 * w * z,
                             2 * x * z - 2 * w * y,
                             0,
                             2 * x * y - 2 * w * z,
                             1 - 2 * x * x - 2 * z * z,
                             2 * y * z + 2 * w * x,
                             0,
                             2 * x * z + 2 * w * y,
                             2 * y * z - 2 * w * x,
                             1 - 2 * x * x - 2 * y * y,
                             0,
                             0,
                             0,
                             0,
                             1};
    // MultiplyInto puts its receiver on the right: m becomes m x rotation, so this turn acts after
    // what m already holds.
    Matrix44d_cls(rows).MultiplyInto(m);
}

void SceneObj_cls::ApplyRotation(Matrix44d_cls& m, double t) {
    // The two rotation groups exclude each other: with the switch on, the Euler angles are not
    // read at all, and the other way round.
    if (mUseQuaternion.GetInt() != 0) {
        ApplyQuaternion(m, t);
        return;
    }
    std::vector<double> r = FindParamGroup("RotationEuler", "")->Evaluate(t, true);
    r.resize(3, 0.0);
    // The stored degrees have always been turned with this constant.
    const double toRad = 3.14159 / 180.0;
    // The order X, Y, Z is part of the meaning of the stored angles; the same three values turned
    // in another order give another orientation.
    m.RotateX(r[0] * toRad);
    m.RotateY(r[1] * toRad);
    m.RotateZ(r[2] * toRad);
}

// Lets the modifiers change the local and parent matrices in list order, each one seeing what the
// earlier ones left. Kinds other than "TransformRot" do nothing.
void SceneObj_cls::ApplyTransformModifiers(const wxString& kind, Matrix44d_cls& local,
                                           Matrix44d_cls& parent) {
    if (kind != "TransformRot") return;
    for (int pos = GetFirstModifierIndex(); pos < GetAttributeCount(); ++pos) {
        // The copy transform joins the parent at the place of the attribute that made the copy:
        // entries before it see the plain parent, that entry and later ones see copy x parent.
        // Outside a copy draw the transform is the identity, so the step changes nothing.
        if (pos == mCopyIndex) {
            Matrix44d_cls withCopy = mCopyTransform;
            parent.MultiplyInto(withCopy);
            parent = withCopy;
        }
        GetAttributeAt(pos)->TransformRotation(local, parent);
    }
}

// Composes scale x rotation x translation x parent for row vectors. With scale 2 and position x =
// 5, the point x = 1 goes to 2 and then to 7, before the parent acts. The offset is added to the
// position, so the object's own scale and rotation do not affect it.
Matrix44d_cls SceneObj_cls::GetWorldMatrix(double t, const double* offset) {
    Matrix44d_cls parent;
    // The parent is taken at the same time but without the offset, which belongs to this object
    // alone.
    if (mParent && mParent->IsSceneObject()) parent = static_cast<SceneObj_cls*>(mParent)->GetWorldMatrix(t);
    std::vector<double> s = FindParamGroup("Scale", "")->Evaluate(t, true);
    // Missing scale values become 1, not 0, which would flatten the object.
    s.resize(3, 1.0);
    Matrix44d_cls world;
    world.m[0] = s[0];
    world.m[5] = s[1];
    world.m[10] = s[2];
    Matrix44d_cls local;
    ApplyRotation(local, t);
    Matrix44d_cls translation;
    ApplyPosition(translation, t);
    if (offset) {
        translation.m[12] += offset[0];
        translation.m[13] += offset[1];
        translation.m[14] += offset[2];
    }
    translation.MultiplyInto(local); // local = R x T
    // Has to come before the products below, since modifiers may change both matrices and need
    // them separate.
    ApplyTransformModifiers("TransformRot", local, parent);
    local.MultiplyInto(world);  // S x M
    parent.MultiplyInto(world); // S x M x P
    return world;
}

// The last row of the world matrix is where the object's origin lands, so its own scale has no
// influence on the result.
void SceneObj_cls::GetWorldPosition(double t, double out[3], const double* offset) {
    const Matrix44d_cls w = GetWorldMatrix(t, offset);
    out[0] = w.m[12];
    out[1] = w.m[13];
    out[2] = w.m[14];
}

void SceneObj_cls::MultWorldMatrix() {
    const Matrix44d_cls w = GetWorldMatrix(SceneTimeNow());
    // The matrix goes to OpenGL as it is: row vectors with the translation in elements 12 to 14
    // have the same memory layout as OpenGL's column-major matrices.
    glMultMatrixd(w.m);
}

void SceneObj_cls::LoadTextureMatrix() {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    const std::vector<double> s = FindParamGroup("Scale", "")->Evaluate(SceneTimeNow(), true);
    // The two shifts make the attributes' transforms act about the texture centre 0.5 instead of
    // the corner. OpenGL applies the last call first: coordinates move by -0.5, pass the
    // attributes from last to first, then move back.
    glTranslated(0.5, 0.5, 0.5);
    for (auto& a : mAttributes)
        a->ApplyTextureTransform(s);
    glTranslated(-0.5, -0.5, -0.5);
    // Leaves the model-view matrix current, whatever mode was active before the call.
    glMatrixMode(GL_MODELVIEW);
}

int64_t SceneObj_cls::DataBytes() {
    const DataSequence_cls* sequence = GetDataSequence();
    return sequence ? sequence->DataBytes() : 0;
}

int64_t SceneObj_cls::DataStepBytes() {
    const DataSequence_cls* sequence = GetDataSequence();
    int64_t largest = 0;
    // The total returned is dropped; only the largest step, written through the pointer, matters.
    // Without a sequence it stays 0.
    if (sequence) sequence->DataBytes(&largest);
    return largest;
}

// Collects the copies the attributes ask for and puts the object itself last. An empty list means
// that nothing of the object is drawn.
std::vector<DrawItem> SceneObj_cls::BuildDrawItems() {
    std::vector<DrawItem> items;
    // Lights are kept even when hidden, so they still get an item.
    if (!HasRole(SceneObjRole_Light) && mVisible.GetInt() == 0) return items;
    // The position is passed along so that an item can tell which attribute made it; the modifiers
    // use that index during the copy draw.
    for (int pos = 0; pos < GetAttributeCount(); ++pos)
        GetAttributeAt(pos)->AppendCopyItems(*this, items, pos);
    DrawItem self;
    self.mObject = this;
    items.push_back(self);
    return items;
}

// From here until EndCopyDraw, GetWorldMatrix gives the matrix of this copy, so calls that want
// the plain object must stay outside the pair.
void SceneObj_cls::BeginCopyDraw(const DrawItem& item) {
    mCopyTransform = item.mCopyTransform;
    mCopyIndex = item.mCopyIndex;
}

void SceneObj_cls::EndCopyDraw() {
    mCopyTransform.SetIdentity();
    mCopyIndex = 0;
}

// ---------------------------------------------------------------- attribute lists

void SceneObj_cls::InsertOwnAttribute(std::unique_ptr<Attribute_cls> attribute, int position) {
    // A null attribute is ignored. Negative positions and those at or past the end append, so -1
    // and the current count do the same.
    if (!attribute) return;
    if (position < 0 || position >= GetAttributeCount())
        mAttributes.push_back(std::move(attribute));
    else
        mAttributes.insert(mAttributes.begin() + position, std::move(attribute));
}

// n counts matches from 0. It is lowered only on a match, because && skips the right side
// otherwise; n = 1 thus returns the second attribute of the class.
Attribute_cls* SceneObj_cls::FindAttributeByClass(const wxString& className, int n) const {
    for (const auto& a : mAttributes)
        if (a->IsClass(className) && n-- == 0) return a.get();
    return nullptr;
}

Attribute_cls* SceneObj_cls::FindAttributeByName(const wxString& name, int n) const {
    for (const auto& a : mAttributes)
        if (a->GetName() == name && n-- == 0) return a.get();
    return nullptr;
}

// Goes on past a disabled attribute, so a later enabled one of the same name is found. An
// attribute without a "Validity=" item does not count as enabled.
Attribute_cls* SceneObj_cls::FindEnabledAttribute(const wxString& name) const {
    for (const auto& a : mAttributes) {
        if (a->GetName() != name) continue;
        ConfItem* validity = a->FindItem("Validity=");
        if (validity && validity->GetInt() != 0) return a.get();
    }
    return nullptr;
}

Attribute_cls* SceneObj_cls::FindDataProcByName(const wxString& name) const {
    for (const auto& d : mDataProcs)
        if (d->GetName() == name) return d.get();
    return nullptr;
}

// Without a modifier this is the attribute count, so loops that start here do not run and a move
// to this place goes to the end.
int SceneObj_cls::GetFirstModifierIndex() const {
    for (int i = 0; i < GetAttributeCount(); ++i)
        if (GetAttributeAt(i)->GetFamily() == AttributeFamily::Modifier) return i;
    return GetAttributeCount();
}

int SceneObj_cls::IndexOfAttribute(const Attribute_cls* attribute) const {
    for (size_t i = 0; i < mAttributes.size(); ++i)
        if (mAttributes[i].get() == attribute) return static_cast<int>(i);
    return -1;
}

int SceneObj_cls::IndexOfDataProc(const Attribute_cls* dataProc) const {
    for (size_t i = 0; i < mDataProcs.size(); ++i)
        if (mDataProcs[i].get() == dataProc) return static_cast<int>(i);
    return -1;
}

int SceneObj_cls::CountAttributesOfClass(const wxString& className) const {
    int n = 0;
    for (const auto& a : mAttributes)
        if (a->IsClass(className)) ++n;
    return n;
}

// Looks at attributes and data processors only; keys on the object's own transform groups do not
// count.
bool SceneObj_cls::HasAnimatedAttributes() const {
    for (const auto& a : mAttributes)
        if (a->HasTimeDependentGroup()) return true;
    for (const auto& d : mDataProcs)
        if (d->HasTimeDependentGroup()) return true;
    return false;
}

bool SceneObj_cls::HasAttributeNamed(const wxString& name) const {
    return FindAttributeByName(name, 0) != nullptr;
}

bool SceneObj_cls::HasDataProcNamed(const wxString& name) const {
    return FindDataProcByName(name) != nullptr;
}

// Both lists are checked because FindParamGroup searches them under one name, where an attribute
// would hide a data processor. The test is repeated since a newly made name may be taken too.
wxString SceneObj_cls::MakeUniqueAttributeName(wxString name) const {
    while (HasAttributeNamed(name) || HasDataProcNamed(name))
        name = MakeUniqueName(name);
    return name;
}

// The notification follows the insertion, so listeners already find the new entry in the list.
bool SceneObj_cls::AppendModifier(std::unique_ptr<Attribute_cls> attribute) {
    mAttributes.push_back(std::move(attribute));
    Broadcast("ModifierChange", GetName());
    return true;
}

bool SceneObj_cls::AppendDataProc(std::unique_ptr<Attribute_cls> dataProc) {
    mDataProcs.push_back(std::move(dataProc));
    Broadcast("DataProcChange", GetName());
    return true;
}

// Registered modifiers and data processors are created by the factory, and only when the class
// belongs to the kind asked for. Other kinds go to the class of the object.
bool SceneObj_cls::NewAttribute(wxString kind, wxString rest) {
    if (kind == "Modifier" || kind == "DataProc") {
        const wxString className = TakeFirstToken(rest, "::");
        const bool wantDataProc = kind == "DataProc";
        const ModifierFlags* flags = ModifierFactory::FindFlags(className);
        if (flags && flags->dataProc == wantDataProc) {
            std::unique_ptr<Attribute_cls> created = ModifierFactory::Create(className, rest, GetName());
            if (!created) return false;
            created->SetPropPath(created->GetName(), GetName());
            return wantDataProc ? AppendDataProc(std::move(created)) : AppendModifier(std::move(created));
        }
        // Any other class text is a kind of its own.
        kind = className;
    }
    // Materials are saved as "New::Modifier::" lines, so "Modifier" with
    // "MaterialParticle_cls::m1" arrives here as kind "MaterialParticle_cls" and name "m1".
    if (kind == "ColorCurve" || TakesMaterialKind(GetClassName(), kind)) return NewOwnAttribute(kind, rest);
    return false;
}

bool SceneObj_cls::NewOwnAttribute(const wxString&, const wxString&) {
    return false;
}

// Removes the first entry with the name. Materials go without notifications; an unregistered kind
// or an unknown name returns false.
bool SceneObj_cls::RemoveAttribute(const wxString& kind, wxString rest) {
    const wxString name = TakeFirstToken(rest, "::");
    std::vector<std::unique_ptr<Attribute_cls>>* list = &mAttributes;
    wxString deleteNote, changeNote;
    if (kind == "Modifier") {
        deleteNote = "DeleteModifier";
        changeNote = "ModifierChange";
    } else if (kind == "DataProc") {
        list = &mDataProcs;
        deleteNote = "DeleteDataProc";
        changeNote = "DataProcChange";
    } else if (kind == "ColorCurve") {
        deleteNote = "DeleteColorCurve";
        changeNote = "ColorCurveChange";
    } else if (!MaterialKindFactory::IsRegistered(kind)) {
        return false;
    }
    for (auto it = list->begin(); it != list->end(); ++it) {
        if ((*it)->GetName() != name) continue;
        // Taken out of the list but kept alive during the first notification, so listeners no
        // longer find it by name while pointers to it still hold. The change note goes out once it
        // is destroyed.
        std::unique_ptr<Attribute_cls> attribute = std::move(*it);
        list->erase(it);
        if (!deleteNote.empty()) Broadcast(deleteNote, GetName() + "::" + name);
        attribute.reset();
        if (!changeNote.empty()) Broadcast(changeNote, GetName());
        return true;
    }
    return false;
}

bool SceneObj_cls::MoveAttribute(const wxString& kind, wxString rest) {
    std::vector<std::unique_ptr<Attribute_cls>>* list = nullptr;
    if (kind == "Modifier")
        list = &mAttributes;
    else if (kind == "DataProc")
        list = &mDataProcs;
    else
        return false;
    const wxString name = TakeFirstToken(rest, "::");
    TakeFirstToken(rest, "::"); // "To"
    // The target is an index in the list as it stands before the move.
    const long n = NumText::ParseLong(NumText::ToAscii(TakeFirstToken(rest, "::")).c_str());
    int d = -1;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i]->GetName() == name) {
            d = static_cast<int>(i);
            break;
        }
    if (d < 0) return false;
    const long size = static_cast<long>(list->size());
    // Being put in front of itself or of its follower leaves an entry where it is.
    if (n == d || n == d + 1) return true;
    // The item moves in front of the one that stood at n before the move.
    Attribute_cls* reference = (n >= 0 && n < size) ? (*list)[static_cast<size_t>(n)].get() : nullptr;
    // The reference was picked before this step because erasing shifts the indices. Moving A to 3
    // in A, B, C, D picks D, and the result is B, C, A, D.
    std::unique_ptr<Attribute_cls> moved = std::move((*list)[static_cast<size_t>(d)]);
    list->erase(list->begin() + d);
    // With no reference, as for an index at or past the end, nothing matches and the entry goes
    // last.
    auto at = list->end();
    for (auto it = list->begin(); it != list->end(); ++it)
        if (it->get() == reference) {
            at = it;
            break;
        }
    list->insert(at, std::move(moved));
    return true;
}
