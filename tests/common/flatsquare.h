#pragma once
// A scene object for drawing tests: a flat square of [-1, 1]² at z = 0 in a
// colour of its own, unlit.
#include <wx/string.h>

#include "mygl/clsglextention.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobj.h"

namespace testutil {

class FlatSquare : public SceneObj_cls {
public:
    FlatSquare(ParentObj_cls* parent, const wxString& name, float r, float g, float b)
        : SceneObj_cls(parent) {
        mClassName = "FlatSquare_cls";
        InitCommonSettings(name);
        rgb[0] = r;
        rgb[1] = g;
        rgb[2] = b;
    }
    void DrawOwn(const DrawPass&, int, bool) override {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        glDisable(GL_LIGHTING);
        glColor3fv(rgb);
        glBegin(GL_QUADS);
        glVertex3f(-1, -1, 0);
        glVertex3f(1, -1, 0);
        glVertex3f(1, 1, 0);
        glVertex3f(-1, 1, 0);
        glEnd();
        glPopAttrib();
    }
    float rgb[3];
};

} // namespace testutil
