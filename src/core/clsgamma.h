#pragma once
// Samples and light passes are added up in linear light: each is raised to
// kLinearGamma before it is added, and the sum to kRestoreGamma afterwards
// (the rounded inverse every resolve step uses, so images stay as they were).
inline constexpr float kLinearGamma = 2.2f;
inline constexpr float kRestoreGamma = 0.4545f;
