/*
 * Writes a colour as one line of text and reads such a line back into numbers. The reader cuts the
 * text after the prefix into words, checks each as it goes and stops at the first it must refuse.
 * Both directions use the C locale's number format, so text copied under one language setting can
 * be read under another.
 */
#include "property/clscolourclipboardtext.h"

#include <cmath>

wxString FormatColourClipboardText(float red, float green, float blue) {
    wxString out = "COLOR=";
    const float c[3] = {red, green, blue};
    for (int i = 0; i < 3; ++i) {
        if (i) out << " ";
        // Six decimals with a decimal point whatever the locale says.
        wxString number = wxString::FromCDouble(static_cast<double>(c[i]), 6);
        out << number;
    }
    return out;
}

bool ParseColourClipboardText(const wxString& text, int minCount, int maxCount, std::vector<float>& out,
                              wxString* why) {
    out.clear();
    auto refuse = [&](const wxString& reason) {
        if (why) *why = reason;
        out.clear();
        return false;
    };
    if (!text.StartsWith("COLOR=")) return refuse("the text does not begin with \"COLOR=\"");
    wxString rest = text.Mid(6);
    // Trimming also drops a line end, which the word loop below would not take as a separator.
    rest.Trim(true).Trim(false);
    std::vector<float> values;
    size_t pos = 0;
    while (pos < rest.length()) {
        while (pos < rest.length() && (rest[pos] == ' ' || rest[pos] == '\t'))
            ++pos;
        if (pos >= rest.length()) break;
        size_t end = pos;
        while (end < rest.length() && rest[end] != ' ' && rest[end] != '\t')
            ++end;
        const wxString word = rest.Mid(pos, end - pos);
        pos = end;
        double v = 0.0;
        if (!word.ToCDouble(&v)) return refuse("\"" + word + "\" is not a number");
        // The finite check is needed for NaN, which passes both range comparisons.
        if (!std::isfinite(v) || v < 0.0 || v > 1.0)
            return refuse("the component " + word + " lies outside 0 to 1");
        // More numbers than any reader takes: stop before storing them all.
        if (static_cast<int>(values.size()) >= maxCount)
            return refuse(wxString::Format("more than %d components", maxCount));
        values.push_back(static_cast<float>(v));
    }
    // Only the lower bound is left to test; the loop has already refused a component beyond
    // maxCount.
    if (static_cast<int>(values.size()) < minCount) {
        if (minCount == maxCount) return refuse(wxString::Format("it needs exactly %d components", minCount));
        return refuse(wxString::Format("it needs %d to %d components", minCount, maxCount));
    }
    out = values;
    if (why) why->clear();
    return true;
}
