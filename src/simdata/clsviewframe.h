#pragma once
// The view a particle frame is prepared for: eye, viewing direction, up and
// right vectors (world or object-local coordinates, as the holder says).
struct ViewFrame {
    double eye[3] = {0.0, 0.0, 0.0};
    double unused = 0.0;
    double direction[3] = {0.0, 0.0, -1.0};
    double up[3] = {0.0, 1.0, 0.0};
    double right[3] = {1.0, 0.0, 0.0};
};
