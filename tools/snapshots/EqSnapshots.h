#pragma once

#include "SnapshotWriter.h"

/** Pictures of the threshold panel (collapsed, and expanded on each tab in both EQ modes), the
    detection filter editor and the lane EQ editor with bands of every type and several slopes,
    nodes hovered and selected, and the whole window with the panel open. */
void addEqSnapshots (SnapshotWriter& out);
