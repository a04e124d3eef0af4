// Every resource module of the program, added in one call.
#include "resources/resources.h"

#include "platform/resource.h"

// Walks a local table of module addresses and passes each one to AddResourceModule, in table
// order.
void installResources() {
    const RESOURCEMODULE* const modules[] = {
        &mainMenuResources,     &stringResources,      &bitmapResources,   &iconResources,
        &addrEditorResources,   &printDialogResources, &labelDefResources, &onSerialResources,
        &serialNumSetResources, &settingsResources,    &catalogResources,  &calibrateResources,
        &barCodeResources,      &messageResources,
    };
    // Only the pointer array ends with this call; the modules are globals and outlive it.
    for (const RESOURCEMODULE* m : modules)
        AddResourceModule(m);
}
