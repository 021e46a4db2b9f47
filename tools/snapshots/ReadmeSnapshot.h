#pragma once

#include "SnapshotWriter.h"

/** The window as the README shows it: a drum loop playing through the processor, the lanes sent to
    the effect slots as a first session would. */
void addReadmeSnapshot (SnapshotWriter& out);
