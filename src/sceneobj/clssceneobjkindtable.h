#pragma once
#include <functional>

#include <wx/string.h>

class Attribute_cls;
class LineSource;
class ParentObj_cls;
class SceneObj_cls;
struct DrawPass;
struct ViewState;

// What one scene-object class adds to the common base. Every hook is
// optional: a class without it gets the base behaviour (nothing, or none).
struct SceneObjKind {
    // (parent, type text, name) -> a new object whose parent is set but which
    // is not yet in the parent's child list.
    std::function<SceneObj_cls*(ParentObj_cls* parent, const wxString& type, const wxString& name)> create;
    // The material shown on the material page and written in the class block.
    std::function<Attribute_cls*(SceneObj_cls&)> getMaterial;
    // Extra block written in the properties block after the settings list,
    // and its reader (first field and rest of a line) -> taken.
    std::function<void(SceneObj_cls&, wxString& out)> writeClassBlock;
    std::function<bool(SceneObj_cls&, LineSource&, const wxString& first, const wxString& rest)>
        readClassBlock;
    // "New" with kind "ColorCurve", "MaterialParticle_cls" or
    // "MaterialStreamline_cls" and a name -> created.
    std::function<bool(SceneObj_cls&, const wxString& kind, const wxString& name)> newAttribute;
    // Settings lists of the class that follow the object's name.
    std::function<void(SceneObj_cls&)> setPropertyPaths;
    // Per-frame draw flags and data at idle.
    std::function<void(SceneObj_cls&)> resetDrawFlags;
    std::function<void(SceneObj_cls&)> flagLinkedTargets;
    std::function<int(SceneObj_cls&)> dataMemoryMB;
    std::function<void(SceneObj_cls&)> prefetchData;
    std::function<void(SceneObj_cls&)> releaseData;

    // ---- drawing (SceneObj_cls::Draw and DrawXRay place the object first) ----
    // The class's normal draw, with the light argument and whether data is
    // shown worked out by the base.
    std::function<void(SceneObj_cls&, const DrawPass&, int lightArg, bool showData)> draw;
    // Its X-ray draw, called while the object's "XRay=" is on.
    std::function<void(SceneObj_cls&, const DrawPass&, int lightArg)> drawXRay;
    // Run by the X-ray draw whatever "XRay=" says, without placing the object.
    std::function<void(SceneObj_cls&)> xRayAlways;
    // Objects whose normal draw leaves them to the X-ray draw while "XRay=" is on.
    bool xRayOnly = false;
    // Lights take GL light names; every other object keeps GL_LIGHT0 for the
    // default light when no light was set up before it.
    bool isLight = false;
    // A guide drawn in the guide box while the gizmo flag is on (cameras):
    // whether it shows now, and the shape drawn after the box.
    std::function<bool(const SceneObj_cls&)> showsGuide;
    std::function<void(SceneObj_cls&)> drawGuideShape;
    // Takes copies of the view states of the pass before the scene draws it.
    std::function<void(SceneObj_cls&, const ViewState& pass, const ViewState& next)> takeViews;
};

// The one table of scene-object classes by class name. Each class registers
// itself with one line (see RegisterProgramKinds).
class SceneObjKindTable {
public:
    // A later registration of the same name replaces the earlier one.
    static void Register(const wxString& className, SceneObjKind kind);
    static void Unregister(const wxString& className);
    static const SceneObjKind* Find(const wxString& className);
    // The object of that class, or null when the class is unknown.
    static SceneObj_cls* Create(const wxString& className, ParentObj_cls* parent, const wxString& type,
                                const wxString& name);
};
