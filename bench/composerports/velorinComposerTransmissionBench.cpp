// One transmission of a 40,000-element vector through a container link, in
// each data transmission mode: the emitting node publishes its vector (after
// changing one element, as a run does) and the receiving node reads it. The
// "copied" counter is 1 when the receiver handed out its own copy.
#include "velorinComposerPortTypes.h"

#include <benchmark/benchmark.h>

namespace {
constexpr long long elements = 40000;

void transmission(benchmark::State &state)
{
    const auto mode = jnxComposerTransmitter::DataTransmission(state.range(0));
    const bool shared = state.range(1) != 0;

    jnxContainerVector<double> vector(elements, 1.0);
    jnxComposerTransmitterEmitterVector<double> emitter;
    jnxComposerTransmitterReceiverVector<double> receiver, sibling;
    receiver.connect(&emitter);
    if (shared)
        sibling.connect(&emitter);
    receiver.setDataTransmission(mode);

    double sum = 0.0;
    const jnxContainerVector<double> *value = nullptr;
    for (auto _ : state) {
        vector[0] += 1.0;
        emitter.setData(&vector);
        value = receiver.data();
        sum += value->at(0);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["copied"] = value != &vector ? 1 : 0;
}

void modes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"mode", "shared"});
    b->Args({jnxComposerTransmitter::ByReference, 0});
    b->Args({jnxComposerTransmitter::ByReference, 1});
    b->Args({jnxComposerTransmitter::CopyIfShared, 0});
    b->Args({jnxComposerTransmitter::CopyIfShared, 1});
    b->Args({jnxComposerTransmitter::CopyAlways, 0});
}
} // namespace

BENCHMARK(transmission)->Apply(modes);

BENCHMARK_MAIN();
