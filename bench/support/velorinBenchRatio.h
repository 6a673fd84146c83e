#pragma once

// Prints, after the usual console report, each project figure beside the
// figure of the plain loop written for the same work and their ratio
// (plain rate / project rate: above 1 the project is slower). With
// repetitions (--benchmark_repetitions), each figure is the best repetition,
// which is the least disturbed by other work on the machine.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct velorinBenchPair
{
    std::string project;
    std::string plain;
    // The rate counter both benchmarks set, in the same unit of work.
    std::string counter;
};

class velorinBenchRatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit velorinBenchRatioReporter(std::vector<velorinBenchPair> pairs) : m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                for (const auto &counter : run.counters) {
                    double &best = m_rates[run.run_name.str()][counter.first];
                    best = std::max(best, counter.second.value);
                }
        benchmark::ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        benchmark::ConsoleReporter::Finalize();
        std::printf("\n%-36s %-30s %-14s %12s %12s %7s\n", "project", "plain loop", "counter", "project", "plain",
                    "ratio");
        for (const velorinBenchPair &p : m_pairs) {
            const double project = rate(p.project, p.counter);
            const double plain = rate(p.plain, p.counter);
            if (project > 0.0 && plain > 0.0)
                std::printf("%-36s %-30s %-14s %12.4g %12.4g %7.2f\n", p.project.c_str(), p.plain.c_str(),
                            p.counter.c_str(), project, plain, plain / project);
        }
        std::fflush(stdout);
    }

private:
    double rate(const std::string &name, const std::string &counter) const
    {
        const auto run = m_rates.find(name);
        if (run == m_rates.end())
            return 0.0;
        const auto value = run->second.find(counter);
        return value == run->second.end() ? 0.0 : value->second;
    }

    std::vector<velorinBenchPair> m_pairs;
    std::map<std::string, std::map<std::string, double>> m_rates;
};

// Runs the registered benchmarks with the ratio report.
inline int velorinBenchRatioMain(int argc, char **argv, std::vector<velorinBenchPair> pairs)
{
    benchmark::Initialize(&argc, argv);
    velorinBenchRatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
