#pragma once
// The surface of a primitive or mesh whose material's shader type is "Cross
// Section": it shows, where it cuts the volume box named by the material's
// "LinkedVolume=", the volume's values through that volume's colour curve.
#include <functional>

#include <wx/string.h>

class Material_cls;
class SceneObj_cls;

class VolumeCrossSection {
public:
    // Draws the surface's shape (drawShape sends object-space positions as
    // texture coordinates; afterTexMatrix, when set, adds the shape's own
    // step in front of them, as the plane's 0 ... 1 coordinates need). False,
    // with nothing drawn, when the link names no volume box; that is logged
    // once per link text, kept in lastMissing.
    static bool Draw(SceneObj_cls& surface, Material_cls& material, int sample, int composite,
                     const std::function<void()>& afterTexMatrix, const std::function<void()>& drawShape,
                     wxString& lastMissing);
};
