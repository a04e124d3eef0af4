// The run's state as a whole: put back to what a fresh start holds.
#pragma once

// Frees everything the run holds (the stored definitions, the cells' texts, the printer font
// and the printer setup blocks) and sets the run's flags, counts and choices back to their
// start values. The exit clean-up calls it; so does anything that starts a second run in the
// same process. The settings themselves come back with loadSettings.
void resetSessionState();
