/*
 * Turns a matrix into text; "%g" keeps six significant digits per value.
 */
#include "simdata/clsbooleantarget.h"

wxString MatrixSignature(const Matrix44d_cls& m) {
    wxString s;
    for (int i = 0; i < 16; ++i) {
        if (i) s << ' ';
        s << wxString::Format("%g", m.m[i]);
    }
    return s;
}
