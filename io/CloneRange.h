#pragma once

#include <sys/types.h>

// Makes `to` share the blocks of `from` from `fromAt` to its end, placed at `toAt`, where the
// file system can (btrfs, XFS): no data is written and no room for it taken. False elsewhere.
bool cloneRange(int from, off_t fromAt, int to, off_t toAt);
