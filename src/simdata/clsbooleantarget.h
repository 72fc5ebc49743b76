#pragma once
// What a boolean entry needs of the scene object it names, resolved on the
// main thread when the owner's state copy is taken: workers then read only
// this, never the live object (whose matrix, expressions and mesh file the
// main thread may change meanwhile). Immutable once made; shared by the
// copies that refer to it.
#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "core/clsmatrix44d.h"

// An inside test in the target's own coordinates. Many threads may test at
// once, each with its own scratch array of ScratchCount() integers.
class InsideTest_cls {
public:
    virtual ~InsideTest_cls() = default;
    virtual int32_t ScratchCount() const { return 0; }
    virtual bool Contains(float x, float y, float z, int32_t* scratch) const = 0;
};

struct BooleanTarget_cls {
    // An object of the name exists.
    bool found = false;
    // Its world matrix could not be inverted (a scale of 0): it contains nothing.
    bool singular = false;
    // The inverse of its world matrix; the identity when not found or singular.
    Matrix44d_cls inverse;
    // Null for objects that are neither primitives nor meshes.
    std::shared_ptr<const InsideTest_cls> inside;
    // The target part of a boolean's signature.
    wxString signature;
    // The world matrix of the object that owns the entry, at the same time.
    Matrix44d_cls ownerWorld;
};

// The 16 values of a matrix, each "%g", joined by blanks.
wxString MatrixSignature(const Matrix44d_cls& m);
