#pragma once

#include "SnapshotWriter.h"

/** Pictures of the preset interface: the bar with a long, modified name, the browser (folders,
    favourites, hover details, a filter, an empty folder), the tag filter popup, the save dialog
    with tags, a long name and an error, and the whole window with each overlay open. */
void addPresetSnapshots (SnapshotWriter& out);
