/*
 * Fills the table by rejection: candidates are numbered from 1, and one outside the unit ball is
 * skipped without using up a slot.
 */
#include "mygl/clsjittertable.h"

float RadicalInverse(int n, int base) {
    float sum = 0.0f;
    float weight = 1.0f / static_cast<float>(base);
    while (n > 0) {
        // n = 5 in base 3 yields digits 2, then 1: 2/3 + 1/9 = 7/9.
        sum += static_cast<float>(n % base) * weight;
        weight /= static_cast<float>(base);
        n /= base;
    }
    return sum;
}

JitterTable::JitterTable() {
    int stored = 0;
    for (int n = 1; stored < kSize; ++n) {
        const float a = RadicalInverse(n, 7), b = RadicalInverse(n, 3), c = RadicalInverse(n, 5);
        if (a * a + b * b + c * c > 1.0f) continue;
        x[stored] = a;
        y[stored] = b;
        z[stored] = c;
        ++stored;
    }
}
