#pragma once
// Small test-only kinds of attributes and scene objects, registered in the
// program's tables exactly as the real classes are, and removed again when
// the scope ends.
#include <atomic>

#include "core/clslinesource.h"
#include "core/clstokenizer.h"
#include "core/clsmatrix44d.h"
#include "param/clsattribute.h"
#include "param/clsattributekindtable.h"
#include "param/clsmodifierkindtable.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clsdrawitem.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjkindtable.h"

namespace testkinds {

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
        AddItem(&mValidity, "Validity=", "1", "");
        AddItem(&mLevel, "Level=", "3", "VIEW3D");
        AddItem(&mTarget, "Target=", "None", "");
        AddScalarParamGroup("Amount", "v", 0.5);
        AddParamGroup(CreateParamGroup("Offset", "x", "y", "z"), 1, 2, 3);
        SetPropPath(name, objectName);
    }
    ~TestModifier() override { ++DestroyedCount(); }

    ConfItem mValidity{ConfItemKind_Bool};
    ConfItem mLevel{ConfItemKind_Int};
    ConfItem mTarget{ConfItemKind_Text};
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

    void WriteMaterialBlock(wxString& out) {
        out << "ReadMaterial::Begin\n";
        ConfListContainer_cls::WriteBlock(out);
        for (auto& g : mGroups)
            g->WriteBlock(out);
        out << "ReadMaterial::End\n";
    }
    bool ReadMaterialBlock(LineSource& lines, const wxString& first, const wxString& rest) {
        if (first != "ReadMaterial" || rest != "Begin") return false;
        wxString line;
        while (lines.ReadLine(line)) {
            wxString r = line;
            const wxString f = TakeFirstToken(r, "::");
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
        mMaterial = new TestMaterial("Material", name);
        AttachAttribute(mMaterial);
        InitCommonSettings(name);
    }
    ~TestBox() override { ++DestroyedCount(); }
    TestMaterial* mMaterial = nullptr; // owned by the attribute list
};

// Copies at x = 10 and x = 20 for each array-copy modifier.
inline void ArrayCopyOffsets(Attribute_cls&, SceneObj_cls& object, std::vector<DrawItem>& items,
                             int position) {
    for (double x : {10.0, 20.0}) {
        DrawItem item;
        item.mObject = &object;
        item.mCopyTransform.m[12] = x;
        item.mCopyIndex = position;
        items.push_back(item);
    }
}

// Registers the test kinds for one scope.
class Scope {
public:
    Scope() {
        ModifierKind modifier;
        modifier.create = [](const wxString& n, const wxString& o) {
            return new TestModifier("TestShift_cls", n, o);
        };
        ModifierKindTable::Register("TestShift_cls", modifier);

        ModifierKind copies;
        copies.create = [](const wxString& n, const wxString& o) {
            return new TestModifier("TestCopies_cls", n, o);
        };
        copies.copyOffsets = ArrayCopyOffsets;
        ModifierKindTable::Register("TestCopies_cls", copies);

        ModifierKind dataProc;
        dataProc.dataProc = true;
        dataProc.create = [](const wxString& n, const wxString& o) {
            return new TestModifier("TestThin_cls", n, o);
        };
        ModifierKindTable::Register("TestThin_cls", dataProc);

        AttributeKind material;
        material.family = AttributeFamily::Material;
        material.writtenByObject = true;
        AttributeKindTable::Register("TestMaterial_cls", material);

        AttributeKind curve;
        curve.family = AttributeFamily::ColorCurve;
        curve.writeBlock = [](Attribute_cls& a, wxString& out) {
            out << "ReadColorCurve::" << a.GetName() << "::Begin\n";
            a.WriteBlock(out);
            a.GetOwnChannelGroup()->WriteBlock(out);
            out << "ReadColorCurve::End\n";
        };
        curve.readBlock = [](Attribute_cls& a, LineSource& lines, const wxString& first,
                             const wxString& rest) {
            if (first != "ReadColorCurve" || rest != a.GetName() + "::Begin") return false;
            wxString line;
            while (lines.ReadLine(line)) {
                wxString r = line;
                const wxString f = TakeFirstToken(r, "::");
                if (f == "ReadColorCurve") break;
                if (a.ReadBlock(lines, f, r)) continue;
                if (f == "ReadParamGroup" && TakeFirstToken(r, "::") == a.GetName())
                    a.GetOwnChannelGroup()->ReadBlockLines(lines);
            }
            return true;
        };
        AttributeKindTable::Register("TestCurve_cls", curve);

        SceneObjKind box;
        box.create = [](ParentObj_cls* p, const wxString&, const wxString& n) { return new TestBox(p, n); };
        box.getMaterial = [](SceneObj_cls& o) -> Attribute_cls* {
            return static_cast<TestBox&>(o).mMaterial;
        };
        box.writeClassBlock = [](SceneObj_cls& o, wxString& out) {
            static_cast<TestBox&>(o).mMaterial->WriteMaterialBlock(out);
        };
        box.readClassBlock = [](SceneObj_cls& o, LineSource& lines, const wxString& f, const wxString& r) {
            return static_cast<TestBox&>(o).mMaterial->ReadMaterialBlock(lines, f, r);
        };
        box.newAttribute = [](SceneObj_cls& o, const wxString& kind, const wxString& name) {
            if (kind != "ColorCurve" || o.HasAttributeNamed(name)) return false;
            o.AttachAttribute(new TestCurve(name, o.GetName()));
            return true;
        };
        SceneObjKindTable::Register("TestBox_cls", box);
    }
    ~Scope() {
        for (const char* n : {"TestShift_cls", "TestCopies_cls", "TestThin_cls"})
            ModifierKindTable::Unregister(n);
        for (const char* n : {"TestMaterial_cls", "TestCurve_cls"})
            AttributeKindTable::Unregister(n);
        SceneObjKindTable::Unregister("TestBox_cls");
    }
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
            AttributeKind kind;
            kind.family = AttributeFamily::Filter;
            const wxString cls = className;
            kind.create = [cls](const wxString& name) { return new TestFilter(cls, name); };
            AttributeKindTable::Register(cls, kind);
        }
    }
    ~FilterScope() {
        for (const char* n : {"TestBlur_cls", "TestGlow_cls"})
            AttributeKindTable::Unregister(n);
    }
    FilterScope(const FilterScope&) = delete;
    FilterScope& operator=(const FilterScope&) = delete;
};

} // namespace testkinds
