#pragma once

/** A four-band onset measure: the signal is split at 200 Hz, 1 kHz and 5 kHz by fourth-order
    Linkwitz-Riley low-passes, and each band's fast envelope is compared with its slow one
    (ratio) and with its previous value (flux). Upper bands weigh more. */
struct OnsetBands
{
    /** Computes the split and envelope coefficients for a sample rate. */
    void prepare (float sampleRate);

    /** Presets the band envelopes to a level, so a signal that starts loud shows no onset. */
    void seed (float level);

    /** Advances by one sample; updates onsetFlux and onsetRatio. */
    void process (float x);

    float splitState[3][4]{};
    float splitCoeff[3][4]{}; // g, a1, a2, a3
    float bandFast[4]{}, bandSlow[4]{}, bandPrevFast[4]{}, bandFlux[4]{};
    float fastCoeff = 0.0f, slowCoeff = 0.0f, fluxDecay = 0.0f;
    float onsetFlux = 0.0f;
    float onsetRatio = 0.0f;
};
