#pragma once

#include "SnapshotWriter.h"

/** Pictures of the whole window: default, playing, help open, update notice shown and bypassed. */
void addEditorSnapshots (SnapshotWriter& out);
