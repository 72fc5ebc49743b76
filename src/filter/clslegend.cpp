/*
 * Registers a legend's settings, describes its overlay pass and turns a time value into label
 * text. The pass names only the program and the kind of image; no setting travels in it. LabelTime
 * gives the value to show, through one source pointer shared by all legends, and TimeLabel puts
 * such a value into the user's format. That format is checked before it reaches snprintf, and a
 * rejected one comes back as plain text.
 */
#include "filter/clslegend.h"

#include <cstdio>
#include <string>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>

namespace {

const char* const kLegendRefresh = "VIEW3D::PROPERTY_SCENE";

// Null until SetLabelTimeSource installs a function; passing null there brings the frame's own
// time back.
Legend_cls::LabelTimeSource gLabelTimeSource = nullptr;

// Widths and precisions past this only make a label absurdly long.
constexpr int kMaxFieldDigits = 2;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Skips up to kMaxFieldDigits digits at `i`; false when there are more.
bool SkipField(const std::string& s, size_t& i) {
    int n = 0;
    while (i < s.size() && IsDigit(s[i])) {
        ++i;
        // The third digit in a row fails: "12" passes, "123" does not. No digits at all pass too,
        // since width and precision are optional.
        if (++n > kMaxFieldDigits) return false;
    }
    return true;
}

// True when `s` holds literal text, "%%" and exactly one floating-point
// conversion with optional flags, width and precision.
bool IsOneRealFormat(const std::string& s) {
    int conversions = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        ++i;
        if (i < s.size() && s[i] == '%') continue;
        // Zeros are taken as flags, so in "%005f" the width field is just "5".
        while (i < s.size() && (s[i] == '-' || s[i] == '+' || s[i] == ' ' || s[i] == '#' || s[i] == '0'))
            ++i;
        if (!SkipField(s, i)) return false;
        if (i < s.size() && s[i] == '.') {
            ++i;
            if (!SkipField(s, i)) return false;
        }
        if (i >= s.size()) return false;
        // snprintf is handed exactly one double. A length modifier or '*' falls to the default
        // case, because "%Lf" or "%*f" would read an argument that was not passed.
        switch (s[i]) {
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            ++conversions;
            break;
        default:
            return false;
        }
    }
    // Text without a conversion fails as well, and so does an empty format.
    return conversions == 1;
}

} // namespace

void LegendSettings::AddSettings(ConfListContainer_cls& list, const wxString& refresh) {
    list.AddItem(&mTarget, "Target=", "None", refresh);
    list.AddItem(&mTextFontDesc, "TextFontDesc=", wxString::Format("%s 24", _("Sans")), refresh);
    list.AddItem(&mUseTime, "UseTime=", "1", refresh);
    list.AddItem(&mFormatTime, "FormatTime=", "Time=%f", refresh);
    list.AddItem(&mTimeOffsetX, "TimeOffsetX=", "0.03", refresh);
    list.AddItem(&mTimeOffsetY, "TimeOffsetY=", "0.03", refresh);
    list.AddItem(&mTimeScale, "TimeScale=", "1", refresh);
    list.AddItem(&mUseClrCurve, "UseClrCurve=", "1", refresh);
    list.AddItem(&mClrCurveOffsetX, "ClrCurveOffsetX=", "0.6", refresh);
    list.AddItem(&mClrCurveOffsetY, "ClrCurveOffsetY=", "0.03", refresh);
    list.AddItem(&mClrCurveScaleX, "ClrCurveScaleX=", "1", refresh);
    list.AddItem(&mClrCurveScaleY, "ClrCurveScaleY=", "1", refresh);
    list.AddItem(&mClrCurveTicFontSize, "ClrCurveTicFontSize=", "2", refresh);
    list.AddItem(&mClrCurveTicScale, "ClrCurveTicScale=", "1", refresh);
    // The rows' ranges: the tic scale divides the label bitmap's size.
    mClrCurveTicFontSize.SetIntRange(0, 6);
    // Starting at 1 keeps zero out of the divisor's range.
    mClrCurveTicScale.SetIntRange(1, 4);
}

Legend_cls::Legend_cls(const wxString& name) : FilterBase_cls("Legend_cls", name) {
    AddSettings(*this, kLegendRefresh);
}

// The settings base is destroyed before FilterBase_cls, so the items go while the list that holds
// them still exists.
Legend_cls::~Legend_cls() = default;

FilterPass Legend_cls::DescribePass(int, const FilterFrame&) {
    FilterPass p;
    p.program = FilterProgram::Overlay;
    p.image = FilterPassImage::Legend;
    return p;
}

wxString Legend_cls::FormatTimeLabel(const wxString& format, double v, bool* accepted) {
    const wxScopedCharBuffer utf8 = format.ToUTF8();
    const std::string text(utf8.data(), utf8.length());
    const bool ok = IsOneRealFormat(text);
    if (accepted) *accepted = ok;
    if (!ok) return format;
    // The first call only measures, as "%f" of 1e300 needs over 300 characters. The extra byte
    // takes the terminator, which the returned string leaves out.
    const int n = std::snprintf(nullptr, 0, text.c_str(), v);
    if (n < 0) return format;
    std::vector<char> out(static_cast<size_t>(n) + 1);
    std::snprintf(out.data(), out.size(), text.c_str(), v);
    return wxString::FromUTF8(out.data(), static_cast<size_t>(n));
}

wxString Legend_cls::TimeLabel(double v) {
    const wxString format = mFormatTime.GetValue();
    bool accepted = true;
    wxString label = FormatTimeLabel(format, v, &accepted);
    // The remembered format starts empty, so an empty format is rejected without a warning. An
    // accepted format does not reset it: returning to the same bad format stays silent.
    if (!accepted && format != mRejectedFormat) {
        wxLogWarning(
            "The time format \"%s\" of the legend \"%s\" is not one number format; it is shown as text.",
            format, GetName());
        mRejectedFormat = format;
    }
    return label;
}

void Legend_cls::SetLabelTimeSource(LabelTimeSource source) {
    gLabelTimeSource = source;
}

bool Legend_cls::HasLabelTimeSource() {
    return gLabelTimeSource != nullptr;
}

// An empty result from the source is passed on as it is, with no fallback to `t`.
std::optional<double> Legend_cls::LabelTime(double t) {
    // Without an installed source the label shows the frame's own time.
    return gLabelTimeSource ? gLabelTimeSource(*this, t) : std::optional<double>(t);
}
