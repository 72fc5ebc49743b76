#pragma once
// A console reporter that also keeps each run's time per iteration, so that a
// benchmark program can print how a measured function compares with its
// baseline from the same run.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace benchratio {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& r : reports) {
            if (r.error_occurred) continue;
            if (r.run_type == Run::RT_Iteration)
                mTimes[r.benchmark_name()] = r.GetAdjustedRealTime();
            else if (r.aggregate_name == "median")
                mMedians[r.run_name.str()] = r.GetAdjustedRealTime();
        }
    }

    // Prints measured / baseline of the real time per iteration ("time
    // ratio") and its inverse ("speed"), with the target the caller states.
    // With repetitions the medians are compared.
    // A name matches a run of that name, or with options appended ("/...").
    void PrintRatio(const std::string& measured, const std::string& baseline, const char* target) const {
        const double m = Find(measured);
        const double b = Find(baseline);
        if (m <= 0.0 || b <= 0.0) {
            std::printf("ratio %s / %s: not measured in this run\n", measured.c_str(), baseline.c_str());
            return;
        }
        std::printf("ratio %s / %s: time %.3f, speed %.3f of the baseline (target: %s)\n", measured.c_str(),
                    baseline.c_str(), m / b, b / m, target);
    }

private:
    double Find(const std::string& name) const {
        const double median = FindIn(mMedians, name);
        return median > 0.0 ? median : FindIn(mTimes, name);
    }
    static double FindIn(const std::map<std::string, double>& times, const std::string& name) {
        const auto exact = times.find(name);
        if (exact != times.end()) return exact->second;
        for (const auto& t : times)
            if (t.first.compare(0, name.size() + 1, name + "/") == 0) return t.second;
        return 0.0;
    }

    std::map<std::string, double> mTimes;
    std::map<std::string, double> mMedians; // by run name, without the aggregate's suffix
};

} // namespace benchratio
