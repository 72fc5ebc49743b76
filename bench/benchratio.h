#pragma once
// A console reporter that also keeps each run's time per iteration, so that a
// benchmark program can print how a measured function compares with its
// baseline from the same run.
#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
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
            if (r.run_type == Run::RT_Iteration) {
                mTimes[r.benchmark_name()] = r.GetAdjustedRealTime();
                mRepetitions[RunName(r)].push_back({r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()});
            } else if (r.aggregate_name == "median")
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
        // With interleaved repetitions, also repetition by repetition: a
        // ratio of medians can pair a quiet moment of one with a busy
        // moment of the other.
        const auto* mr = FindRepetitions(measured);
        const auto* br = FindRepetitions(baseline);
        if (!mr || !br) return;
        std::vector<double> ratios;
        for (size_t i = 0; i < std::min(mr->size(), br->size()); ++i)
            ratios.push_back((*mr)[i].first / (*br)[i].first);
        if (ratios.size() < 2) return;
        std::sort(ratios.begin(), ratios.end());
        const size_t k = ratios.size();
        const double median = k % 2 ? ratios[k / 2] : 0.5 * (ratios[k / 2 - 1] + ratios[k / 2]);
        std::printf("ratio %s / %s, paired real time: time %.3f [%.3f .. %.3f], speed %.3f [%.3f .. %.3f] "
                    "over %zu repetitions (target: %s)\n",
                    measured.c_str(), baseline.c_str(), median, ratios.front(), ratios.back(), 1.0 / median,
                    1.0 / ratios.back(), 1.0 / ratios.front(), k, target);
    }

    // Pairs each repetition of a measurement with the same repetition of its
    // baseline (run with --benchmark_enable_random_interleaving, so that both
    // met the same load) and prints measured / baseline of the real and the
    // CPU time (the steadier on a busy machine): median [min .. max].
    void PrintPairedRatios(const std::string& measured, const std::string& baseline,
                           const char* target) const {
        const auto m = mRepetitions.find(measured), b = mRepetitions.find(baseline);
        if (m == mRepetitions.end() || b == mRepetitions.end()) {
            std::printf("ratio %s / %s: not measured in this run\n", measured.c_str(), baseline.c_str());
            return;
        }
        for (int cpu = 0; cpu < 2; ++cpu) {
            std::vector<double> ratios;
            for (size_t i = 0; i < std::min(m->second.size(), b->second.size()); ++i)
                ratios.push_back(cpu ? m->second[i].second / b->second[i].second
                                     : m->second[i].first / b->second[i].first);
            std::sort(ratios.begin(), ratios.end());
            const size_t k = ratios.size();
            const double median = k % 2 ? ratios[k / 2] : 0.5 * (ratios[k / 2 - 1] + ratios[k / 2]);
            std::printf("ratio %s / %s, %s time: %.3f [%.3f .. %.3f] over %zu repetitions (target: %s)\n",
                        measured.c_str(), baseline.c_str(), cpu ? "CPU" : "real", median, ratios.front(),
                        ratios.back(), k, target);
        }
    }

private:
    // The run's name without the "/real_time" a real-time run appends.
    static std::string RunName(const Run& r) {
        std::string name = r.run_name.str();
        const std::string suffix = "/real_time";
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            name.resize(name.size() - suffix.size());
        return name;
    }
    double Find(const std::string& name) const {
        const double median = FindIn(mMedians, name);
        return median > 0.0 ? median : FindIn(mTimes, name);
    }
    const std::vector<std::pair<double, double>>* FindRepetitions(const std::string& name) const {
        const auto exact = mRepetitions.find(name);
        if (exact != mRepetitions.end()) return &exact->second;
        for (const auto& t : mRepetitions)
            if (t.first.compare(0, name.size() + 1, name + "/") == 0) return &t.second;
        return nullptr;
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
    std::map<std::string, std::vector<std::pair<double, double>>> mRepetitions; // real, CPU per repetition
};

} // namespace benchratio
