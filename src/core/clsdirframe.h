#pragma once
// The orientation frame of a view or camera: viewing direction, up and right.
// World up is +Z; angles given and returned are degrees.

struct DirFrame {
    double target[3] = {0.0, 0.0, -1.0};
    double top[3] = {0.0, 1.0, 0.0};
    double right[3] = {1.0, 0.0, 0.0};

    // Holds the three vectors as given, without normalising them.
    static DirFrame FromVectors(const float target[3], const float top[3], const float right[3]);

    // Unit target, top made perpendicular to it, right = target x top.
    void Orthonormalize();

    void RotateAroundTop(double angle);
    void RotateAroundRight(double angle);
    void RotateAroundTarget(double angle);
    // Top, right, then target; orthonormalised between the steps, not after.
    void RotateByAngles(double a, double b, double c);

    // (a0, a1, a2) in degrees, single precision.
    void ToAngles(float out[3]) const;
    // ToAngles in reverse order: the Euler angles of a view.
    void ToEuler(float out[3]) const;
};

// Position and frame from a 4x4 matrix (rows 0..2 the local axes, row 3 the
// translation). glConvention: looking down local -Z with +Y up; otherwise
// looking along local +X with +Z up.
void FrameFromMatrix(const double m[4][4], bool glConvention, double position[3], DirFrame& frame);
