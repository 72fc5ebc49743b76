#pragma once

class Legend_cls;

// The colour bars of a legend's target object with their tic labels: one
// per colour curve of particle data, the first curve of other objects.
// Draws into the current target in pixel units of w x h.
void DrawLegendBars(Legend_cls& legend, int w, int h, float aspect, double time);
