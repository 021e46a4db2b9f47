#pragma once

#include "SnapshotWriter.h"

/** Pictures of the transient visualizer fed a known drum pattern: fixed scope and adaptive zoom,
    greyed lanes, and each of its popups open. */
void addVisualizerSnapshots (SnapshotWriter& out);
