#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::bench {

// Console output plus, at the end, each case's median (or its only run, when it ran once) and its
// ratio to a reference case of the same run: benchmarks report ratios, not bare times.
class MedianRatioReporter : public benchmark::ConsoleReporter {
  public:
    explicit MedianRatioReporter(std::string reference) : reference_(std::move(reference)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || !(single || median)) {
                continue;
            }
            const std::string& name = run.run_name.function_name;
            if (!times_.contains(name)) {
                order_.push_back(name);
            }
            if (median || !medians_.contains(name)) {
                times_[name] = run.GetAdjustedRealTime();
            }
            if (median) {
                medians_.insert(name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The case's median time in its benchmark's unit; none when it did not run.
    std::optional<double> time(const std::string& name) const {
        const auto found = times_.find(name);
        return found == times_.end() ? std::nullopt : std::optional<double>(found->second);
    }

    void printRatios() const {
        const std::optional<double> reference = time(reference_);
        if (!reference || *reference <= 0) {
            return;
        }
        std::printf("\nMedian and ratio to %s (same run):\n", reference_.c_str());
        for (const std::string& name : order_) {
            std::printf("  %-40s %10.3f %8.2f x\n", name.c_str(), times_.at(name),
                        times_.at(name) / *reference);
        }
    }

  private:
    std::string reference_;
    std::map<std::string, double> times_;
    std::vector<std::string> order_;
    std::set<std::string> medians_;
};

}  // namespace zorvik::bench
