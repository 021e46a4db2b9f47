#pragma once

#include "SnapshotWriter.h"

/** Pictures of the effect slot panels in the window: each of the nine effects, tempo-synced and
    free, the pitch set in both modes, a selector click and the flow toggles on and off. */
void addFxSnapshots (SnapshotWriter& out);
