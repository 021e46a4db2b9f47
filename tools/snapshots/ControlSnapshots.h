#pragma once

#include "SnapshotWriter.h"

class StateManager;

/** Pictures of every parameter-bound control, the small buttons and the tooltip in their states. */
void addControlSnapshots (SnapshotWriter& out, StateManager& sm);
