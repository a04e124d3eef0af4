// The program's resources: tables handed to the platform once at start-up.
#pragma once

// Adds every resource module of the program (menus, accelerators, strings, dialog templates,
// icons, bitmaps); calling it again changes nothing.
void installResources();

// The templates of the label, serial numbering and preferences dialogs (each also added by
// installResources).
void addLabelDefResources();
void addOnSerialResources();
void addSerialNumSetResources();
void addSettingsResources();
