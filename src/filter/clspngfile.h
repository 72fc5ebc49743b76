#pragma once
#include <cstdint>
#include <cstdio>

class wxImage;
class wxString;

// The program's own PNG code beside the GUI library's 8-bit handler: reads 8-
// and 16-bit grey, RGB and palette files, writes 16-bit RGB files. Holds no
// state; safe on any thread.
class PNGFile_cls {
public:
    // Reads from the file's current position; never closes it. An 8-bit file
    // fills imageA; a 16-bit file puts the high bytes into imageA and the low
    // bytes into imageB. False (both images empty) for files it does not take.
    bool ReadPNGFile(std::FILE* file, wxImage& imageA, wxImage& imageB) const;
    // Writes width x height RGB samples (machine byte order) as a 16-bit PNG;
    // flip 1 turns the rows upside down.
    bool WritePNG16File(const wxString& path, const uint16_t* samples, int32_t width, int32_t height,
                        int flip) const;
};

// Owned by the program-wide objects.
inline PNGFile_cls* gPNGFile = nullptr;
