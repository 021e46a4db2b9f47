// Resident memory of prepared processors, without the editor:
//   vortell_memory [sampleRate]   (48000 when left out)
// Prints the growth of the resident set (RSS) after constructing and preparing one instance, after
// it has run the heaviest patch for a few seconds (every delay line and buffer touched), and for a
// second instance prepared beside it.

#include "PipelineBench.h"
#include "ResidentMemory.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
void runHeaviest (PipelineBench::Processor& processor, double sampleRate, int blockSize, double seconds)
{
    const auto input = PipelineBench::Signal::drumsOverPad (sampleRate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto blocks = (int)(seconds * sampleRate) / blockSize;
    for (int block = 0; block < blocks; ++block)
    {
        input.copyInto (buffer, (block * blockSize) % input.length(), blockSize);
        processor.get().processBlock (buffer, midi);
    }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const double sampleRate = argc > 1 ? std::atof (argv[1]) : 48000.0;
    constexpr int blockSize = 512;

    const auto before = residentMegabytes();
    PipelineBench::Processor first (sampleRate, blockSize);
    const auto prepared = residentMegabytes();

    PipelineBench::setHeaviestPatch (first);
    runHeaviest (first, sampleRate, blockSize, 12.0);
    const auto afterHeaviest = residentMegabytes();

    PipelineBench::Processor second (sampleRate, blockSize);
    const auto secondPrepared = residentMegabytes();

    std::printf ("sample rate %.0f Hz, blocks of %d\n", sampleRate, blockSize);
    std::printf ("RSS before any instance:                      %7.1f MB\n", before);
    std::printf ("first instance, constructed and prepared:     %+7.1f MB\n", prepared - before);
    std::printf ("first instance after 12 s of the heaviest patch: %+7.1f MB\n", afterHeaviest - before);
    std::printf ("second instance, constructed and prepared:    %+7.1f MB\n", secondPrepared - afterHeaviest);
    return 0;
}
