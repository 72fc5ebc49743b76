#pragma once
// Counts in PNG images that the program wrote.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include <wx/image.h>
#include <wx/mstream.h>

namespace testutil {

// Calls f(x, y) for each pixel that differs from the image's most common
// colour (the background) by more than tolerance in some channel; false for
// bytes that are no PNG.
template <class F> bool ForEachForegroundPixel(const std::string& bytes, int tolerance, F f) {
    wxImage image;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    if (bytes.empty() || !image.LoadFile(in, wxBITMAP_TYPE_PNG)) return false;
    const unsigned char* p = image.GetData();
    const int w = image.GetWidth();
    const int n = w * image.GetHeight();
    auto colour = [&](int i) { return (p[3 * i] << 16) | (p[3 * i + 1] << 8) | p[3 * i + 2]; };
    std::map<int, int> counts;
    for (int i = 0; i < n; ++i)
        ++counts[colour(i)];
    int background = 0, most = 0;
    for (const auto& c : counts)
        if (c.second > most) {
            most = c.second;
            background = c.first;
        }
    for (int i = 0; i < n; ++i) {
        const int c = colour(i);
        for (int shift : {0, 8, 16})
            if (std::abs(((c >> shift) & 255) - ((background >> shift) & 255)) > tolerance) {
                f(i % w, i / w);
                break;
            }
    }
    return true;
}

// Pixels that differ from the background; -1 for bytes that are no PNG.
inline int ForegroundPixels(const std::string& bytes) {
    int count = 0;
    return ForEachForegroundPixel(bytes, 0, [&](int, int) { ++count; }) ? count : -1;
}

// The area of the smallest rectangle around the foreground (0 without one):
// how much of the picture the scene covers, whatever the size of its dots.
// The dithering of a background gradient (a step or two) is no foreground.
// -1 for bytes that are no PNG.
inline long ForegroundExtent(const std::string& bytes) {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool any = false;
    const bool png = ForEachForegroundPixel(bytes, 8, [&](int x, int y) {
        if (!any) {
            x0 = x1 = x;
            y0 = y1 = y;
            any = true;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    });
    if (!png) return -1;
    return any ? static_cast<long>(x1 - x0 + 1) * (y1 - y0 + 1) : 0;
}

} // namespace testutil
