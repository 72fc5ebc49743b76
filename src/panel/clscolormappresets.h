#pragma once
#include <array>
#include <memory>

class ColorCurve_cls;

// The twelve ready-made RGBA colour curves that the colour-curve editor offers
// as templates. Built once at start-up, never changed and never saved.
class ColorMapPresets {
public:
    static constexpr int kCount = 12;

    ColorMapPresets();
    ~ColorMapPresets();
    ColorMapPresets(const ColorMapPresets&) = delete;
    ColorMapPresets& operator=(const ColorMapPresets&) = delete;

    // Preset i (0..11), or null outside that range.
    ColorCurve_cls* Get(int i) const;
    ColorCurve_cls* operator[](int i) const { return Get(i); }

private:
    std::array<std::unique_ptr<ColorCurve_cls>, kCount> mCurves;
};

// Owned by the program-wide objects.
inline ColorMapPresets* gColorMapPresets = nullptr;
