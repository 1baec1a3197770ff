// SPDX-License-Identifier: MIT
// The Life palette: the gradient that shows the age bands of a pattern.
#pragma once

// Programs DAC entries 1 to 255 with the gradient; entry 0 (dead cells)
// keeps what the mode switch loaded.
void set_life_palette();
