#pragma once
#include <optional>

class Legend_cls;

// The colour bars of a legend's target object with their tic labels: one
// per colour curve of particle data, the first curve of other objects.
// Draws into the current target in pixel units of w x h.
void DrawLegendBars(Legend_cls& legend, int w, int h, float aspect, double time);

// The time a legend's label shows at normalised time t: for a particle
// target, the time its step files carry, blended between the two steps of
// the frame; no value while the step's snapshot is not read. Other targets
// show t.
std::optional<double> LegendLabelTime(Legend_cls& legend, double t);
