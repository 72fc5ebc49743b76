#include "filter/clsremovealpha.h"

RemoveAlpha_cls::RemoveAlpha_cls(const wxString& name) : FilterBase_cls("RemoveAlpha_cls", name) {
    // Only the 3D views show the result.
    AddItem(&mExtremeAlpha, "ExtremeAlpha=", "0", "VIEW3D");
    AddItem(&mConvert, "Convert=", "0", "VIEW3D");
    AddItem(&mBackgroundTile, "BackgroundTile=", "0", "VIEW3D");
}

// Its own items leave the settings list before the base part goes.
RemoveAlpha_cls::~RemoveAlpha_cls() = default;

FilterPass RemoveAlpha_cls::DescribePass(int, const FilterFrame&) {
    FilterPass p;
    p.program = FilterProgram::RemoveAlpha;
    p.extremeAlpha = mExtremeAlpha.GetInt() != 0 ? 1 : 0;
    p.convert = mConvert.GetInt() != 0 ? 1 : 0;
    p.backgroundTile = mBackgroundTile.GetInt() != 0 ? 1 : 0;
    return p;
}
