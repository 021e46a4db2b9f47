#!/usr/bin/env python3
"""Runs the pipeline cases and the reference cases of vortell_benchmarks in one run, on one core,
and prints each case's cost as a ratio to the reference code measured in the same run.

    taskset -c 3 python3 benchmarks/ratios.py build-bench/benchmarks/vortell_benchmarks [repetitions]

Absolute figures move with the machine; ratios to code run in the same minute much less. Each
figure is the lowest of the repeated runs (the machine's quiet state)."""
import json
import subprocess
import sys

CASES = (
    "processBlockDefaults/512|processBlockHeaviest/512|DetectorPerSample/mode:0/L:441"
    "|referenceOnsetDetector|referenceReverb|reverbSlot"
)


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown processor"


def main():
    binary = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    best = {}
    # Whole runs one after another (not each case repeated in place), so that a switch of the
    # machine's state hits every case alike.
    for _ in range(repetitions):
        out = subprocess.run([binary, "--benchmark_filter=" + CASES, "--benchmark_format=json"],
                             check=True, capture_output=True, text=True).stdout
        for run in json.loads(out)["benchmarks"]:
            value = run.get("ns_per_sample")
            if value is not None:
                best[run["name"]] = min(best.get(run["name"], float("inf")), value)

    onset = best["referenceOnsetDetector"]
    reverb = best["referenceReverb"]
    print("processor: %s" % cpu_model())
    print("%-40s %10s  %s" % ("case", "ns/sample", "ratio"))
    for name, value in sorted(best.items()):
        print("%-40s %10.2f" % (name, value))
    print()
    print("default patch / aubio onset:          %.2f  (goal <= 0.5)" % (best["processBlockDefaults/512"] / onset))
    print("Percussive detector / aubio onset:    %.2f" % (best["DetectorPerSample/mode:0/L:441"] / onset))
    print("one reverb slot / JUCE reverb:        %.2f  (goal <= 1.5)" % (best["reverbSlot"] / reverb))
    print("heaviest patch / six JUCE reverbs:    %.2f" % (best["processBlockHeaviest/512"] / (6.0 * reverb)))


if __name__ == "__main__":
    main()
