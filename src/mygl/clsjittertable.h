#pragma once
// Repeatable jitter for shadow, light and focal-blur sampling: 256 points of
// the unit ball's positive octant, every coordinate strictly between 0 and 1.
class JitterTable {
public:
    static constexpr int kSize = 256;
    // Radical inverses of n = 1, 2, 3, ... in bases 7, 3 and 5, keeping the
    // points inside the unit ball.
    JitterTable();

    float x[kSize];
    float y[kSize];
    float z[kSize];
};

// Radical inverse of n in the base, in single precision.
float RadicalInverse(int n, int base);

// Owned by the program-wide objects; read-only after it is made.
inline JitterTable* gJitterTable = nullptr;
