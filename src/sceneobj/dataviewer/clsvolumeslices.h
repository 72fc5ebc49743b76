#pragma once
// The view-aligned slices of a volume box: polygons cut from the box
// -0.5 ... 0.5 by planes perpendicular to the viewing direction, far to near,
// each with the number of slice steps it stands for.
#include <array>
#include <vector>

class VolumeSlices {
public:
    using Point = std::array<double, 3>;

    // axes[1..3] the slicing normal, [4..6] the up axis, [7..9] the right
    // axis, all in box coordinates (axes[0] is not read); length: |normal|.
    // Returns the slice interval 2 / count.
    float Build(const double axes[10], double length, int count, const float trimMin[3],
                const float trimMax[3], float offset, int thinType, int thinFactor, double thinCrit);
    // Cuts the trimmed box with the plane through p perpendicular to the
    // normal; true when a polygon was appended.
    bool AddPolygon(const double axes[10], const Point& p, const float trimMin[3], const float trimMax[3],
                    float weight);
    // Draws the polygons as triangle fans with 3-D texture coordinates; the
    // abort flag is polled every 20 polygons.
    void Draw(int count, float alpha) const;

    const std::vector<std::vector<Point>>& Polygons() const { return mPolygons; }
    const std::vector<float>& Weights() const { return mWeights; }

private:
    std::vector<std::vector<Point>> mPolygons;
    std::vector<float> mWeights;
};
