// The run's state as a whole: put back to what a fresh start holds.
#pragma once

// Frees everything the run holds (the stored definitions, the cells' texts, the printer font
// and the printer setup blocks) and sets the run's flags, counts and choices back to their
// start values. The exit clean-up calls it; so does anything that starts a second run in the
// same process. The settings themselves come back with loadStartupSettings.
void resetSessionState();

// What every start reads before the first window or job: the profile's settings
// (loadSettings), the chosen printer font, the bar code settings, the stored label definitions
// and the default sheet's margins and row gap. WinMain and each mode of the command line call it
// once.
void loadStartupSettings();
