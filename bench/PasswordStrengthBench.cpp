// Password rating cost, as a meter that follows typing pays it. "FreshPerRating" makes a new
// JavaScript context and evaluates the whole zxcvbn script for every rating; "KeptEstimator" rates
// with one estimator whose script was evaluated once. Each repetition is one rating of the next
// prefix of a typed password, so the median row is the median single keystroke.
// "FirstRating" is the first keystroke of a session: the script's evaluation plus one rating.

#include "screens/identity/PasswordStrengthEstimator.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QStringList>

#include <optional>

using namespace signet;

namespace {

const QString typed = QStringLiteral("correct horse battery staple Tr0ub4dour&3");

QString nextPrefix() {
    static qsizetype length = 0;
    length = length % typed.size() + 1;
    return typed.left(length);
}

// A fresh context per rating is also torn down per rating, so its teardown counts.
void FreshPerRating(benchmark::State& state) {
    for (auto _ : state) {
        PasswordStrengthEstimator estimator;
        benchmark::DoNotOptimize(estimator.rate(nextPrefix()));
    }
}

void FirstRating(benchmark::State& state) {
    for (auto _ : state) {
        std::optional<PasswordStrengthEstimator> estimator(std::in_place);
        benchmark::DoNotOptimize(estimator->rate(QStringLiteral("c")));
        // The kept estimator is never torn down while the program runs.
        state.PauseTiming();
        estimator.reset();
        state.ResumeTiming();
    }
}

void KeptEstimator(benchmark::State& state) {
    static PasswordStrengthEstimator estimator;
    for (auto _ : state)
        benchmark::DoNotOptimize(estimator.rate(nextPrefix()));
}

} // namespace

BENCHMARK(FreshPerRating)
    ->Iterations(1)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FirstRating)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(KeptEstimator)
    ->Iterations(1)
    ->Repetitions(200)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
