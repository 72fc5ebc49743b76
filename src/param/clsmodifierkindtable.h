#pragma once
#include <functional>
#include <vector>

#include <wx/string.h>

class Attribute_cls;
class Matrix44d_cls;
class SceneObj_cls;
struct DrawItem;

// What one modifier or data-processor class adds to the attribute base.
// Every hook but `create` is optional.
struct ModifierKind {
    // Data processors live in the object's data-processor list, modifiers in
    // its attribute list.
    bool dataProc = false;
    // (attribute name, object name) -> the new attribute, its settings list
    // named after both.
    std::function<Attribute_cls*(const wxString& name, const wxString& objectName)> create;
    // Property-panel object of the class: copy the source modifier into it,
    // and apply its edits back as undoable commands.
    std::function<void(Attribute_cls& panel)> updatePanel;
    std::function<void(Attribute_cls& panel, SceneObj_cls& object)> applyPanel;
    // Array copies: append one draw item per copy (copy index = position).
    std::function<void(Attribute_cls&, SceneObj_cls&, std::vector<DrawItem>& items, int position)>
        copyOffsets;
    // Rotation modifiers: replace the rotation of the local matrix, with the
    // parent matrix bringing targets into the parent's frame.
    std::function<void(Attribute_cls&, Matrix44d_cls& local, const Matrix44d_cls& parent)> transformRotation;
    // Texture-space changes: apply to the current texture matrix, given the
    // object's scale.
    std::function<void(Attribute_cls&, const std::vector<double>& scale)> textureTransform;
};

// The one table of modifier and data-processor classes by class name.
class ModifierKindTable {
public:
    static void Register(const wxString& className, ModifierKind kind);
    static void Unregister(const wxString& className);
    static const ModifierKind* Find(const wxString& className);
};
