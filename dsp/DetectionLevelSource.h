#pragma once

/** Supplies the two detection levels (threshold A and threshold B) from the detector's mono
    input. The transient detector owns one; without one, both levels are |x|. */
class DetectionLevelSource
{
public:
    virtual ~DetectionLevelSource() = default;

    /** Called once per block, after the detector's block start, with the block's parameters. */
    virtual void update (const float* snapshot, float sampleRate) = 0;

    /** Writes the detection levels of n mono samples (already finite) into levelA and levelB. */
    virtual void process (const float* x, float* levelA, float* levelB, int n) = 0;
};
