#pragma once

// Returns after `milliseconds`, delivering every pending event meanwhile
// (input, timers, network replies). Callers' own slots may therefore run again
// before this returns. 0 or less returns at once. The wait blocks in the event
// dispatcher instead of spinning, woken by a timer at the deadline.
void waitWithEvents(int milliseconds);
