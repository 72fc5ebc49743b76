#pragma once
#include <functional>

#include <wx/string.h>

class Attribute_cls;
class LineSource;

// Families of the attributes an object creates for itself. Every class name
// that is not registered here counts as a modifier or data processor.
enum class AttributeFamily {
    Material,
    ParamSet,
    ColorCurve,
    // Scene filters: they live in the program-wide filter list, never on an object.
    Filter,
};

// What one non-modifier attribute class adds to the attribute base.
struct AttributeKind {
    AttributeFamily family = AttributeFamily::ParamSet;
    // The owning object's class block writes this attribute, so the
    // properties block gives it no line of its own.
    bool writtenByObject = false;
    // Colour curves keep a block form of their own in place of the attribute
    // block: writer, and reader (first field, rest) -> taken. The reader is
    // asked only for blocks that carry the curve's own name.
    std::function<void(Attribute_cls&, wxString& out)> writeBlock;
    std::function<bool(Attribute_cls&, LineSource&, const wxString& first, const wxString& rest)> readBlock;
    // Filters: (instance name) -> the new filter, its settings list named
    // "FilterCtrl::" and the name.
    std::function<Attribute_cls*(const wxString& name)> create;
};

// The one table of non-modifier attribute classes (materials, parameter sets,
// colour curves, filters) by class name.
class AttributeKindTable {
public:
    static void Register(const wxString& className, AttributeKind kind);
    static void Unregister(const wxString& className);
    static const AttributeKind* Find(const wxString& className);
};

// False for the classes an object creates for itself (materials, parameter
// sets, colour curves), true for every other class name.
bool IsModifierClass(const wxString& className);
