#pragma once
// A range worker of the particle modifiers: runs a kernel over [start, end)
// of the frame's arrays. The kernel holds copies of what it reads.
#include <cstdint>
#include <functional>
#include <utility>

#include "core/clsthreadinstance.h"

class ParticleRangeWorker_cls : public ThreadInstance_cls {
public:
    using Kernel = std::function<void(int32_t start, int32_t end)>;
    ParticleRangeWorker_cls(WorkerFlag* flag, int32_t start, int32_t end, Kernel kernel)
        : ThreadInstance_cls(flag, start, end), mKernel(std::move(kernel)) {}

protected:
    void Entry() override { mKernel(mStart, mEnd); }

private:
    Kernel mKernel;
};
