#pragma once
// Numbers of particle text files, read like the C library's atof/atoll (in the
// C locale): leading blanks are skipped and conversion stops at the first
// character that cannot belong to the number; text without a number gives 0.
// Every function stays within [p, end).
#include <cstdint>

namespace TextNumber {

// Reads a number starting at p; `stop` (when given) receives the position
// after the number, or p when there was none.
double ParseReal(const char* p, const char* end, const char** stop = nullptr);
int64_t ParseInt64(const char* p, const char* end, const char** stop = nullptr);

} // namespace TextNumber
