// The program's resources: tables handed to the platform once at start-up.
#pragma once

// Adds every resource module of the program (menus, accelerators, strings, dialog templates,
// icons, bitmaps); calling it again changes nothing.
void installResources();
