/*
 * Supplies predictable attributes, a scene object and filters whose settings have fixed defaults,
 * so a test can create, save, read back and destroy them with known results. A Scope or
 * FilterScope has to be alive while the factories are asked for these kinds by class name. When a
 * box is saved or read, its class block is handed to its material, while each curve writes and
 * recognises a block carrying its own name. The readers take lines from a shared LineSource and
 * return false on a foreign header before consuming anything. The destructors that count add to
 * one process-wide counter, which shows whether objects were really freed.
 */
#pragma once
// Small test-only kinds of attributes and scene objects, registered in the
// program's factories exactly as the real classes are, and removed again when
// the scope ends.
#include <atomic>
#include <memory>
#include <vector>

#include "core/clslinesource.h"
#include "core/clstokenizer.h"
#include "core/clsmatrix44d.h"
#include "param/clsattribute.h"
#include "param/clsmodifierfactory.h"
#include "param/clsparamgroup.h"
#include "param/clsdrawitem.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjfactory.h"

namespace testkinds {

// The static inside an inline function is one object for the whole program, so every test source
// that includes this header sees the same count. Nothing here sets it back to zero: compare with a
// value taken beforehand. It is atomic, so objects may also be destroyed on other threads.
inline std::atomic<int>& DestroyedCount() {
    static std::atomic<int> count{0};
    return count;
}

// A modifier or data processor: "Validity=", "Level=", "Target=", a scalar
// group "Amount" and a vector group "Offset".
class TestModifier : public Attribute_cls {
public:
    TestModifier(const wxString& className, const wxString& name, const wxString& objectName)
        : Attribute_cls(className, name) {
        // The items are members and so are fully built before this body runs, which makes it valid
        // to pass their addresses here.
        AddItem(&mValidity, "Validity=", "1", "");
        AddItem(&mLevel, "Level=", "3", "VIEW3D");
        AddItem(&mTarget, "Target=", "None", "");
        AddScalarParamGroup("Amount", "v", 0.5);
        AddParamGroup(CreateParamGroup("Offset", "x", "y", "z"), 1, 2, 3);
        SetPropPath(name, objectName);
    }
    // TestCopies adds no count of its own, so destroying one still raises the counter by one,
    // through this destructor.
    ~TestModifier() override { ++DestroyedCount(); }

    ConfItem mValidity{ConfItemKind_Bool};
    ConfItem mLevel{ConfItemKind_Int};
    ConfItem mTarget{ConfItemKind_Text};
};

// An array-copy modifier: copies at x = 10 and x = 20.
class TestCopies : public TestModifier {
public:
    TestCopies(const wxString& name, const wxString& objectName)
        : TestModifier("TestCopies_cls", name, objectName) {}
    // Appends to the list and leaves the entries already there alone. Both copies carry the same
    // index, the position passed in: with position 2 the new items are x = 10 and x = 20, each
    // with mCopyIndex 2.
    void AppendCopyItems(SceneObj_cls& object, std::vector<DrawItem>& items, int position) override {
        for (double x : {10.0, 20.0}) {
            DrawItem item;
            item.mObject = &object;
            // Element 12 is the x translation of the 4x4 matrix; the other elements keep their
            // defaults.
            item.mCopyTransform.m[12] = x;
            item.mCopyIndex = position;
            items.push_back(item);
        }
    }
};

// A material: one colour group "Diffuse" and a setting "Shininess=".
class TestMaterial : public Attribute_cls {
public:
    TestMaterial(const wxString& name, const wxString& objectName) : Attribute_cls("TestMaterial_cls", name) {
        AddItem(&mShininess, "Shininess=", "20", "VIEW3D");
        AddParamGroup(CreateParamGroup("Diffuse", "R", "G", "B"), 0.8, 0.8, 0.8);
        SetPropPath(name, objectName);
    }
    ~TestMaterial() override { ++DestroyedCount(); }

    AttributeFamily GetFamily() const override { return AttributeFamily::Material; }
    bool IsWrittenByObject() const override { return true; }

    void WriteMaterialBlock(wxString& out) {
        out << "ReadMaterial::Begin\n";
        // The qualified name picks the container's version even if a class further down overrides
        // it; the parameter groups follow from the loop below.
        ConfListContainer_cls::WriteBlock(out);
        for (auto& g : mGroups)
            g->WriteBlock(out);
        out << "ReadMaterial::End\n";
    }
    // The caller has already split the header line: "ReadMaterial::Begin" arrives as first
    // "ReadMaterial" and rest "Begin". From there the method reads up to and including the closing
    // line, or to the end of the input, and returns true in both cases.
    bool ReadMaterialBlock(LineSource& lines, const wxString& first, const wxString& rest) {
        if (first != "ReadMaterial" || rest != "Begin") return false;
        wxString line;
        while (lines.ReadLine(line)) {
            wxString r = line;
            const wxString f = TakeFirstToken(r, "::");
            // "ReadMaterial::End" splits into "ReadMaterial" and "End"; the first token alone ends
            // the loop.
            if (f == "ReadMaterial") break;
            if (ReadBlockLine(lines, f, r)) continue;
            if (f == "ReadParamGroup")
                if (ParamGroup* g = FindParamGroup(TakeFirstToken(r, "::"))) g->ReadBlockLines(lines);
        }
        return true;
    }

    ConfItem mShininess{ConfItemKind_Real};
};

// A colour curve: an attribute that is also its own RGBA channel group.
class TestCurve : public Attribute_cls, public ParamGroup {
public:
    TestCurve(const wxString& name, const wxString& objectName)
        : Attribute_cls("TestCurve_cls", name), ParamGroup(name, Channels()) {
        mSnap = true;
        SetPropPath(name, objectName);
    }
    ~TestCurve() override { ++DestroyedCount(); }

    AttributeFamily GetFamily() const override { return AttributeFamily::ColorCurve; }
    // Lets callers that know only the attribute reach its ParamGroup base.
    ParamGroup* GetOwnChannelGroup() override { return this; }
    void WriteInObjectBlock(wxString& out) override {
        out << "ReadColorCurve::" << GetName() << "::Begin\n";
        // Both bases have a WriteBlock, so a plain call would be ambiguous. The qualified call
        // writes the settings, and the next line writes the channels through the other base.
        Attribute_cls::WriteBlock(out);
        GetOwnChannelGroup()->WriteBlock(out);
        out << "ReadColorCurve::End\n";
    }
    bool ReadInObjectBlock(LineSource& lines, const wxString& first, const wxString& rest) override {
        // The name is part of the match, so among several curves each accepts only its own block:
        // a curve "Fade" needs the rest to be "Fade::Begin".
        if (first != "ReadColorCurve" || rest != GetName() + "::Begin") return false;
        wxString line;
        while (lines.ReadLine(line)) {
            wxString r = line;
            const wxString f = TakeFirstToken(r, "::");
            if (f == "ReadColorCurve") break;
            if (Attribute_cls::ReadBlock(lines, f, r)) continue;
            if (f == "ReadParamGroup" && TakeFirstToken(r, "::") == GetName())
                GetOwnChannelGroup()->ReadBlockLines(lines);
        }
        return true;
    }
    // Static because the constructor calls it to initialise the ParamGroup base, before the curve
    // itself exists.
    static wxArrayString Channels() {
        wxArrayString a;
        for (const char* c : {"R", "G", "B", "A"})
            a.Add(c);
        return a;
    }
};

// A box: the base object with a material of its own, written in its class
// block, and curves added by name.
class TestBox : public SceneObj_cls {
public:
    TestBox(ParentObj_cls* parent, const wxString& name) : SceneObj_cls(parent) {
        mClassName = "TestBox_cls";
        auto material = std::make_unique<TestMaterial>("Material", name);
        // Taken before the move below, which leaves the unique_ptr empty.
        mMaterial = material.get();
        AttachAttribute(std::move(material));
        InitCommonSettings(name);
    }
    ~TestBox() override { ++DestroyedCount(); }

    Attribute_cls* GetMaterial() override { return mMaterial; }
    void WriteClassBlock(wxString& out) override { mMaterial->WriteMaterialBlock(out); }
    bool ReadClassBlock(LineSource& lines, const wxString& first, const wxString& rest) override {
        return mMaterial->ReadMaterialBlock(lines, first, rest);
    }
    // Refuses other kinds and names already in use; a second curve of the same name would match
    // the same block on reading.
    bool NewOwnAttribute(const wxString& kind, const wxString& name) override {
        if (kind != "ColorCurve" || HasAttributeNamed(name)) return false;
        AttachAttribute(std::make_unique<TestCurve>(name, GetName()));
        return true;
    }

    TestMaterial* mMaterial = nullptr; // owned by the attribute list
};

// Registers the test kinds for one scope.
class Scope {
public:
    Scope() {
        ModifierFactory::Register("TestShift_cls", [](const wxString& n, const wxString& o) {
            return std::make_unique<TestModifier>("TestShift_cls", n, o);
        });
        // The short form fits because TestCopies is constructed from just a name and an object
        // name; TestModifier also needs its class name, hence the lambdas around it.
        ModifierFactory::Register<TestCopies>("TestCopies_cls");
        ModifierFactory::Register(
            "TestThin_cls",
            [](const wxString& n, const wxString& o) {
                return std::make_unique<TestModifier>("TestThin_cls", n, o);
            },
            ModifierFlags{true});
        SceneObjFactory::Register("TestBox_cls", [](ParentObj_cls* p, const wxString&, const wxString& n) {
            return std::make_unique<TestBox>(p, n);
        });
    }
    ~Scope() {
        for (const char* n : {"TestShift_cls", "TestCopies_cls", "TestThin_cls"})
            ModifierFactory::Unregister(n);
        SceneObjFactory::Unregister("TestBox_cls");
    }
    // A copy's destructor would unregister the kinds while the first scope still needs them.
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

} // namespace testkinds

// ---------------------------------------------------------------- filters
#include "filter/clsfilterbase.h"

namespace testkinds {

// A scene filter: a setting "Strength=", a scalar group "Width" and a colour
// group "Tint".
class TestFilter : public FilterBase_cls {
public:
    TestFilter(const wxString& className, const wxString& name) : FilterBase_cls(className, name) {
        AddItem(&mStrength, "Strength=", "0.5", "VIEW3D::PROPERTY_SCENE");
        AddScalarParamGroup("Width", "W", 2.0);
        AddParamGroup(CreateParamGroup("Tint", "R", "G", "B"), 1, 1, 1);
    }
    ~TestFilter() override { ++DestroyedCount(); }

    ConfItem mStrength{ConfItemKind_Real};
};

// Registers the filter kinds "TestBlur_cls" and "TestGlow_cls" for one scope.
class FilterScope {
public:
    FilterScope() {
        for (const char* className : {"TestBlur_cls", "TestGlow_cls"}) {
            const wxString cls = className;
            // The class name is captured by value, since the factory calls the function after this
            // loop's variable is gone.
            FilterFactory::Register(
                cls, [cls](const wxString& name) { return std::make_unique<TestFilter>(cls, name); });
        }
    }
    ~FilterScope() {
        for (const char* n : {"TestBlur_cls", "TestGlow_cls"})
            FilterFactory::Unregister(n);
    }
    FilterScope(const FilterScope&) = delete;
    FilterScope& operator=(const FilterScope&) = delete;
};

} // namespace testkinds
