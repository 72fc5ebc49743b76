#include "core/clsprogramstate.h"

int ProcessorCount = 1;
std::atomic<bool> AbortRequested{false};
