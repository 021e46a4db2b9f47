/*
 * Checks the parameter table against fixed expectations: flag counts, unique IDs and their lookup,
 * defaults inside ranges, and choice lists sized to their ranges. It also checks the index layout
 * of each group, the copying of lane 1 and FX A into the other lanes and slots, the EQ band
 * exceptions, rows singled out one by one, and how sanitiseParameterValue treats out-of-range and
 * non-finite input. Every check reads the parallel param_* arrays with the same ParameterIndex, so
 * adding or moving a row anywhere shifts the counts and group boundaries asserted here.
 */
#include "params/ParameterTable.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Counts every nonzero entry as set, so a flag byte of 2 counts the same as 1.
int countFlag (const ParameterArray<uint8_t>& flags)
{
    int n = 0;
    for (auto f : flags)
        n += f != 0 ? 1 : 0;
    return n;
}
} // namespace

TEST (ParameterTable, FlagCountsAndUniqueIds)
{
    EXPECT_EQ (countFlag (param_is_host), 158);
    // Together with the 158 host rows this fixes kNumParameters at 364, so GLOBAL_SC_RELEASE at
    // 363 is the last row.
    EXPECT_EQ ((int) pidx::kNumParameters - countFlag (param_is_host), 206);
    EXPECT_EQ (countFlag (param_in_preset), 140);
    EXPECT_EQ (countFlag (param_randomize_fx), 125);
    EXPECT_EQ (countFlag (param_randomize_sends), 9);

    std::set<juce::String> ids;
    for (size_t i = 0; i < pidx::kNumParameters; ++i)
    {
        // std::set::insert reports false in .second for an ID already seen, so each duplicate
        // fails here and is printed.
        EXPECT_TRUE (ids.insert (param_ids[i]).second) << param_ids[i];
        // Lookup by ID must land back on the same row, which the uniqueness check above makes
        // unambiguous.
        EXPECT_EQ (findParameterIndex (param_ids[i]), (int) i);
        EXPECT_EQ (param_identifiers[i].toString(), param_ids[i]);
        EXPECT_FALSE (param_descriptions[i].isEmpty()) << param_ids[i];
    }
    // An unknown ID yields -1 rather than some valid index.
    EXPECT_EQ (findParameterIndex ("NOT_A_PARAMETER"), -1);
}

TEST (ParameterTable, DefaultsInsideRangesAndChoiceListsMatchRanges)
{
    int rowsWithChoices = 0;
    for (size_t i = 0; i < pidx::kNumParameters; ++i)
    {
        const auto& r = param_ranges[i];
        EXPECT_GE (param_defaults[i], r.start) << param_ids[i];
        EXPECT_LE (param_defaults[i], r.end) << param_ids[i];
        if (! param_choices[i].empty())
        {
            ++rowsWithChoices;
            // A choice row covers the integer steps start..end inclusive, so a range 0..9 needs
            // exactly ten labels; the sizes are compared as floats because the range bounds are
            // floats.
            EXPECT_EQ ((float) param_choices[i].size(), r.end - r.start + 1.0f) << param_ids[i];
        }
    }
    EXPECT_EQ (rowsWithChoices, 76);
}

TEST (ParameterTable, GroupsStartWhereTheIndexSaysAndPrefixesMatch)
{
    struct Case { ParameterIndex index; const char* id; };
    const Case cases[] = {
        {0, "TD_THRESHOLD_A"},        {17, "TD_EQ_LOWCUT_B"},       {25, "TD_EQ_SOLO_B"},
        {31, "TD_UI_EQ_MODE"},        {32, "LANE_1_MUTE"},          {86, "LANE_1_OUT_EQ_8_SLOPE"},
        {87, "LANE_2_MUTE"},          {90, "LANE_2_FX_A"},          {147, "LANE_3_FX_C"},
        {196, "LANE_3_OUT_EQ_8_SLOPE"}, {197, "FX_A_EFFECT"},       {238, "FX_A_CHOP_RATE"},
        {249, "FX_B_EFFECT"},         {301, "FX_C_EFFECT"},         {352, "FX_C_FLANGER_DRYWET"},
        {353, "FX_FLOW_FLOW_AB"},     {354, "FX_FLOW_FLOW_BC"},     {355, "GLOBAL_INPUT_GAIN"},
        {363, "GLOBAL_SC_RELEASE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (param_ids[c.index], c.id) << c.index;

    for (size_t i = 0; i < pidx::kNumParameters; ++i)
    {
        const auto& id = param_ids[i];
        // Group boundaries: TD rows 0-31, three lanes of 55 rows from 32, three FX slots of 52
        // rows from 197, two flow rows at 353-354, and globals from 355 to the end.
        const char* prefix = i < 32 ? "TD_" : i < 87 ? "LANE_1_" : i < 142 ? "LANE_2_" : i < 197 ? "LANE_3_"
                           : i < 249 ? "FX_A_" : i < 301 ? "FX_B_" : i < 353 ? "FX_C_" : i < 355 ? "FX_FLOW_" : "GLOBAL_";
        EXPECT_TRUE (id.startsWith (prefix)) << id;
    }
}

TEST (ParameterTable, LanesAndSlotsCopyTheirFirstBlockExceptNamesAndEffectDefaults)
{
    // Each lane 2 and lane 3 row must equal lane 1's row at the same offset k in every column,
    // with only the lane number in the ID and name changed.
    for (ParameterIndex k = 0; k < pidx::kLaneStride; ++k)
        for (int lane = 2; lane <= 3; ++lane)
        {
            const auto i = pidx::kLaneBase + k;
            // The lane stride is 55 (LANE_1_MUTE at 32, LANE_2_MUTE at 87), so lane 3's copy of a
            // row lies 110 rows after lane 1's.
            const auto j = i + pidx::kLaneStride * (ParameterIndex) (lane - 1);
            const auto n = juce::String (lane);
            EXPECT_EQ (param_ids[j], param_ids[i].replace ("LANE_1_", "LANE_" + n + "_"));
            EXPECT_EQ (param_names[j], param_names[i].replace ("Lane 1", "Lane " + n));
            EXPECT_EQ (param_defaults[j], param_defaults[i]);
            EXPECT_EQ (param_ranges[j].start, param_ranges[i].start);
            EXPECT_EQ (param_ranges[j].end, param_ranges[i].end);
            EXPECT_EQ (param_ranges[j].interval, param_ranges[i].interval);
            EXPECT_EQ (param_ranges[j].skew, param_ranges[i].skew);
            EXPECT_EQ (param_labels[j], param_labels[i]);
            EXPECT_EQ (param_units[j], param_units[i]);
            EXPECT_EQ (param_descriptions[j], param_descriptions[i]);
            EXPECT_EQ (param_choices[j], param_choices[i]);
            EXPECT_EQ (param_is_host[j], param_is_host[i]);
            EXPECT_EQ (param_in_preset[j], param_in_preset[i]);
        }

    // FX_EFFECT is the only column whose default differs per slot: A 5, B 0, C 6.
    const float effectDefaults[3] = {5, 0, 6};
    for (ParameterIndex k = 0; k < pidx::kSlotStride; ++k)
        for (int slot = 0; slot < 3; ++slot)
        {
            const auto i = pidx::slot (0, k);
            const auto j = pidx::slot (slot, k);
            // 'A' + slot gives A, B and C for slots 0-2, matching the FX_A_, FX_B_ and FX_C_
            // prefixes.
            const juce::String letter = juce::String::charToString ((juce::juce_wchar) ('A' + slot));
            EXPECT_EQ (param_ids[j], param_ids[i].replace ("FX_A_", "FX_" + letter + "_"));
            EXPECT_EQ (param_names[j], param_names[i].replace ("FX A", "FX " + letter));
            EXPECT_EQ (param_defaults[j], k == pidx::FX_EFFECT ? effectDefaults[slot] : param_defaults[i]);
            EXPECT_EQ (param_randomize_fx[j], param_randomize_fx[i]);
            EXPECT_EQ (param_descriptions[j], param_descriptions[i]);
        }
}

TEST (ParameterTable, EqBandExceptions)
{
    // Bands 1 and 8 are the exceptions: they are on by default, and their type range starts at 2
    // and 4 instead of 0, each allowing exactly two types (end = start + 1).
    const float onDefaults[8] = {1, 0, 0, 0, 0, 0, 0, 1};
    const float freqDefaults[8] = {30, 100, 250, 500, 1000, 3000, 8000, 16000};
    const float typeStarts[8] = {2, 0, 0, 0, 0, 0, 0, 4};
    for (int lane = 1; lane <= 3; ++lane)
        for (int band = 1; band <= 8; ++band)
        {
            using namespace pidx;
            EXPECT_EQ (param_defaults[laneBand (lane, band, BAND_ON)], onDefaults[band - 1]);
            EXPECT_EQ (param_defaults[laneBand (lane, band, BAND_FREQ)], freqDefaults[band - 1]);
            EXPECT_EQ (param_ranges[laneBand (lane, band, BAND_TYPE)].start, typeStarts[band - 1]);
            EXPECT_EQ (param_defaults[laneBand (lane, band, BAND_TYPE)], typeStarts[band - 1]);
            EXPECT_EQ (param_ranges[laneBand (lane, band, BAND_TYPE)].end, typeStarts[band - 1] + 1);
            EXPECT_EQ (param_choices[laneBand (lane, band, BAND_SLOPE)].size(), 10u);
            EXPECT_FLOAT_EQ (param_defaults[laneBand (lane, band, BAND_Q)], 0.707f);
            EXPECT_EQ (param_ids[laneBand (lane, band, BAND_SLOPE)],
                       "LANE_" + juce::String (lane) + "_OUT_EQ_" + juce::String (band) + "_SLOPE");
        }
    // A type list holds only its band's own two types, so index 0 of band 1 stands for value 2.
    EXPECT_EQ (param_choices[pidx::laneBand (1, 1, pidx::BAND_TYPE)][0], "Low Cut");
    EXPECT_EQ (param_choices[pidx::laneBand (2, 8, pidx::BAND_TYPE)][1], "High Shelf");
    EXPECT_EQ (param_choices[pidx::laneBand (3, 4, pidx::BAND_TYPE)][1], "Notch");
}

TEST (ParameterTable, RowsTheEdgeCasesSingleOut)
{
    using namespace pidx;
    // Shared host names, told apart only by ID.
    EXPECT_EQ (param_names[slot (0, FX_PITCH_STEREO_DETUNE)], param_names[slot (0, FX_PITCH_STEREO_DETUNE_HZ)]);
    EXPECT_EQ (param_units[slot (0, FX_PITCH_STEREO_DETUNE)], "ct");
    EXPECT_EQ (param_names[slot (1, FX_DELAY_TIME)], "FX B Delay time");
    EXPECT_EQ (param_names[slot (1, FX_DELAY_TIME_SYNC)], "FX B Delay time");
    // Intervals that differ from their neighbours.
    EXPECT_EQ (param_ranges[slot (2, FX_DELAY_TIME_SYNC)].interval, 0.0f);
    EXPECT_EQ (param_ranges[slot (2, FX_FLANGER_RATE_SYNC)].interval, 1.0f);
    EXPECT_EQ (param_ranges[slot (0, FX_WAVESHAPER_GAIN)].interval, 0.0f);
    EXPECT_EQ (param_ranges[TD_AMPLITUDE_SCOPE].interval, 0.0f);
    // Units.
    EXPECT_EQ (param_units[slot (0, FX_BITCRUSH_RATE)], "hz");
    EXPECT_EQ (param_units[slot (0, FX_OVERDRIVE_FREQ)], "");
    EXPECT_EQ (param_units[GLOBAL_SC_RATIO], ":1");
    // Defaults.
    EXPECT_EQ (param_defaults[lane (2, LANE_MUTE)], 1.0f);
    EXPECT_EQ (param_defaults[lane (3, LANE_OUT_EQ_ENABLE)], 0.0f);
    EXPECT_EQ (param_defaults[slot (0, FX_EFFECT)], 5.0f);
    // Flags singled out: pitch Hz mode is preset-only, grain shape host-only, per-effect dry/wet carry none.
    EXPECT_TRUE (param_in_preset[slot (1, FX_PITCH_HZ_MODE)] && ! param_is_host[slot (1, FX_PITCH_HZ_MODE)]);
    EXPECT_TRUE (param_is_host[slot (1, FX_GRAIN_SHAPE)] && ! param_in_preset[slot (1, FX_GRAIN_SHAPE)]);
    for (auto f : {FX_PITCH_DRYWET, FX_WAVESHAPER_DRYWET, FX_REVERB_DRYWET, FX_FLANGER_DRYWET})
        EXPECT_FALSE (param_is_host[slot (2, f)] || param_in_preset[slot (2, f)] || param_randomize_fx[slot (2, f)]);
    // Any row the FX randomizer may change must also be a host parameter and be stored in presets.
    for (size_t i = 0; i < kNumParameters; ++i)
    {
        if (param_randomize_fx[i])
        {
            EXPECT_TRUE (param_is_host[i] && param_in_preset[i]) << param_ids[i];
        }
    }
    // Labels shared by different lists.
    EXPECT_EQ (param_choices[slot (0, FX_REVERB_PREDELAY_SYNC)][11], "1/1");
    EXPECT_EQ (param_choices[slot (0, FX_FLANGER_RATE_SYNC)][3], "1/1");
    EXPECT_EQ (param_descriptions[TD_EQ_LOWCUT_FREQ_B], "Low cut frequency for Threshold 2");
    EXPECT_TRUE (param_choices[GLOBAL_SC_RATIO].empty());
}

TEST (ParameterTable, SanitiseReplacesNonFiniteAndClamps)
{
    using namespace pidx;
    // A non-finite value falls back to the row's default, -6 dB here; this holds even for
    // +infinity, which is not clamped to the top of the range.
    EXPECT_EQ (sanitiseParameterValue (TD_THRESHOLD_A, std::numeric_limits<float>::quiet_NaN()), -6.0f);
    EXPECT_EQ (sanitiseParameterValue (TD_THRESHOLD_A, std::numeric_limits<float>::infinity()), -6.0f);
    // Finite values outside the range clamp to its ends, -70 and +6 dB, while values inside pass
    // through unchanged.
    EXPECT_EQ (sanitiseParameterValue (TD_THRESHOLD_A, 1.0e30f), 6.0f);
    EXPECT_EQ (sanitiseParameterValue (TD_THRESHOLD_A, -1.0e30f), -70.0f);
    EXPECT_EQ (sanitiseParameterValue (TD_THRESHOLD_A, -12.5f), -12.5f);
}
