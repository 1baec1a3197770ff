// The status screen: the simulation runs on behind it, one line of figures
// a generation, rolling over twenty rows.
#pragma once

void show_status();
