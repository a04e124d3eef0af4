// The icons MARDEX and MFILE, 32 x 32 pixels: one character per pixel, '.' transparent.
#include "platform/resource.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"

namespace {

// clang-format off
const COLORREF iconPalette[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(128, 128, 128), RGB(0, 0, 160), RGB(220, 0, 0)};
// A letter's place in "kwgbr" is its index in iconPalette: k is 0, black, and r is 4, RGB(220, 0,
// 0). The drawing is a sheet of two columns by four rows of labels, with the right label of the
// second row crossed out in red. Keep 32 strings of 32 characters each, to match the size of 32
// given in the ICONDEF; the compiler checks neither.
const LPCSTR mardexRows[] = {
    "................................",
    "....kkkkkkkkkkkkkkkkkkkkkkkk....",
    "....kwwwwwwwwwwwwwwwwwwwwwwk....",
    "....kwggggggggggwggggggggggk....",
    "....kwgwwwwwwwwgwgwwwwwwwwgk....",
    "....kwgwbbbbbwwgwgwbbbbbwwgk....",
    "....kwgwwwwwwwwgwgwwwwwwwwgk....",
    "....kwgwbbbwwwwgwgwbbbwwwwgk....",
    "....kwggggggggggwggggggggggk....",
    "....kwwwwwwwwwwwwwwwwwwwwwwk....",
    "....kwggggggggggwrggggggggrk....",
    "....kwgwwwwwwwwgwgrwwwwwrwgk....",
    "....kwgwbbbbbwwgwgwbrbrbwwgk....",
    "....kwgwwwwwwwwgwgwwrwrwwwgk....",
    "....kwgwbbbwwwwgwgrbbbwwrwgk....",
    "....kwggggggggggwrggggggggrk....",
    "....kwwwwwwwwwwwwwwwwwwwwwwk....",
    "....kwggggggggggwggggggggggk....",
    "....kwgwwwwwwwwgwgwwwwwwwwgk....",
    "....kwgwbbbbbwwgwgwbbbbbwwgk....",
    "....kwgwwwwwwwwgwgwwwwwwwwgk....",
    "....kwgwbbbwwwwgwgwbbbwwwwgk....",
    "....kwggggggggggwggggggggggk....",
    "....kwwwwwwwwwwwwwwwwwwwwwwk....",
    "....kwggggggggggwggggggggggk....",
    "....kwgwwwwwwwwgwgwwwwwwwwgk....",
    "....kwgwbbbbbwwgwgwbbbbbwwgk....",
    "....kwgwwwwwwwwgwgwwwwwwwwgk....",
    "....kwgwbbbwwwwgwgwbbbwwwwgk....",
    "....kwggggggggggwggggggggggk....",
    "....kkkkkkkkkkkkkkkkkkkkkkkk....",
    "................................",
};
// A page with a folded top right corner, three blue lines of text and three red ones below them.
// It uses the same letters as the rows above, so a change to the key or the palette recolours both
// icons.
const LPCSTR fileRows[] = {
    "................................",
    "................................",
    "......kkkkkkkkkkkkkkk...........",
    "......kwwwwwwwwwwwwkwk..........",
    "......kwwwwwwwwwwwwkwwk.........",
    "......kwwwwwwwwwwwwkwwwk........",
    "......kwwwwwwwwwwwwkwwwwk.......",
    "......kwwwwwwwwwwwwkwwwwwk......",
    "......kwwwwwwwwwwwwkkkkkkk......",
    "......kwwwwwwwwwwwwwwwwwwk......",
    "......kwwwwwwwwwwwwwwwwwwk......",
    "......kwwbbbbbbbbbbbbbbwwk......",
    "......kwwwwwwwwwwwwwwwwwwk......",
    "......kwwbbbbbbbbbbwwwwwwk......",
    "......kwwwwwwwwwwwwwwwwwwk......",
    "......kwwbbbbbbbbbbbbwwwwk......",
    "......kwwwwwwwwwwwwwwwwwwk......",
    "......kwwwwwwwwwwwwwwwwwwk......",
    "......kwwwwwwwwwwwwwwwwwwk......",
    "......kwwrrrrrrrrrrrrrrwwk......",
    "......kwwwwwwwwwwwwwwwwwwk......",
    "......kwwrrrrrrrrrwwwwwwwk......",
    "......kwwwwwwwwwwwwwwwwwwk......",
    "......kwwrrrrrrrrrrrwwwwwk......",
    "......kwwwwwwwwwwwwwwwwwwk......",
    "......kwwwwwwwwwwwwwwwwwwk......",
    "......kwwwwwwwwwwwwwwwwwwk......",
    "......kwwwwwwwwwwwwwwwwwwk......",
    "......kwwwwwwwwwwwwwwwwwwk......",
    "......kkkkkkkkkkkkkkkkkkkk......",
    "................................",
    "................................",
};
// clang-format on

const ICONDEF mardexIcon = {RES_MAIN_NAME, 32, "kwgbr", iconPalette, mardexRows};
// The rows go in as a bare pointer with no count, so the 32 is the only statement of how large the
// drawing is. Key and palette must stay the same length, five each.
const ICONDEF fileIcon = {RES_FILE_ICON, 32, "kwgbr", iconPalette, fileRows};
// Pointers to the two definitions, counted by ARRAY_COUNT.
const ICONDEF* const icons[] = {&mardexIcon, &fileIcon};

} // namespace

// Sets the icon pair alone; the other kinds are left null with a count of 0.
extern const RESOURCEMODULE iconResources = {
    .icons = icons,
    .iconCount = ARRAY_COUNT(icons),
};
