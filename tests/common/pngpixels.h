#pragma once
// Counts in PNG images that the program wrote.
#include <algorithm>
#include <map>
#include <string>

#include <wx/image.h>
#include <wx/mstream.h>

namespace testutil {

// Pixels that differ from the image's most common colour (the background);
// -1 for bytes that are no PNG.
inline int ForegroundPixels(const std::string& bytes) {
    wxImage image;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    if (bytes.empty() || !image.LoadFile(in, wxBITMAP_TYPE_PNG)) return -1;
    std::map<unsigned long, int> counts;
    const unsigned char* p = image.GetData();
    const int n = image.GetWidth() * image.GetHeight();
    for (int i = 0; i < n; ++i)
        ++counts[(p[3 * i] << 16) | (p[3 * i + 1] << 8) | p[3 * i + 2]];
    int most = 0;
    for (const auto& c : counts)
        most = std::max(most, c.second);
    return n - most;
}

} // namespace testutil
