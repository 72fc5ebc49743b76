#include "filter/clsremovealpha.h"

void RemoveAlphaSettings::AddSettings(ConfListContainer_cls& list, const wxString& refresh) {
    list.AddItem(&mExtremeAlpha, "ExtremeAlpha=", "0", refresh);
    list.AddItem(&mConvert, "Convert=", "0", refresh);
    list.AddItem(&mBackgroundTile, "BackgroundTile=", "0", refresh);
}

RemoveAlpha_cls::RemoveAlpha_cls(const wxString& name) : FilterBase_cls("RemoveAlpha_cls", name) {
    // Only the 3D views show the result.
    AddSettings(*this, "VIEW3D");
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
