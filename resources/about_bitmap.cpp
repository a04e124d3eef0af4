// Bitmap 3, the About picture: 200 x 200 pixels in the 16 VGA colours.
#include "platform/platform.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"

namespace {

// clang-format off
const COLORREF vgaPalette[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

// A sheet of labels coming out of a printer, one label marked with a red cross.
const SHAPEDEF aboutShapes[] = {
    {Shape::Fill, 6, 0, 0, 200, 200, nullptr},
    {Shape::Rect, 15, 45, 12, 110, 120, nullptr},
    {Shape::Frame, 8, 45, 12, 110, 120, nullptr},
    {Shape::Frame, 8, 51, 18, 46, 16, nullptr},
    {Shape::Rect, 4, 55, 21, 30, 2, nullptr},
    {Shape::Rect, 4, 55, 25, 22, 2, nullptr},
    {Shape::Rect, 4, 55, 29, 26, 2, nullptr},
    {Shape::Frame, 8, 101, 18, 46, 16, nullptr},
    {Shape::Rect, 4, 105, 21, 30, 2, nullptr},
    {Shape::Rect, 4, 105, 25, 22, 2, nullptr},
    {Shape::Rect, 4, 105, 29, 26, 2, nullptr},
    {Shape::Frame, 8, 51, 37, 46, 16, nullptr},
    {Shape::Frame, 8, 101, 37, 46, 16, nullptr},
    {Shape::Rect, 4, 105, 40, 30, 2, nullptr},
    {Shape::Rect, 4, 105, 44, 22, 2, nullptr},
    {Shape::Rect, 4, 105, 48, 26, 2, nullptr},
    {Shape::Frame, 8, 51, 56, 46, 16, nullptr},
    {Shape::Rect, 4, 55, 59, 30, 2, nullptr},
    {Shape::Rect, 4, 55, 63, 22, 2, nullptr},
    {Shape::Rect, 4, 55, 67, 26, 2, nullptr},
    {Shape::Frame, 8, 101, 56, 46, 16, nullptr},
    {Shape::Frame, 8, 51, 75, 46, 16, nullptr},
    {Shape::Frame, 8, 101, 75, 46, 16, nullptr},
    {Shape::Rect, 4, 105, 78, 30, 2, nullptr},
    {Shape::Rect, 4, 105, 82, 22, 2, nullptr},
    {Shape::Rect, 4, 105, 86, 26, 2, nullptr},
    {Shape::Frame, 8, 51, 94, 46, 16, nullptr},
    {Shape::Frame, 8, 101, 94, 46, 16, nullptr},
    {Shape::Line, 9, 104, 39, 144, 53, nullptr},
    {Shape::Line, 9, 104, 40, 144, 54, nullptr},
    {Shape::Line, 9, 144, 39, 104, 53, nullptr},
    {Shape::Line, 9, 144, 40, 104, 54, nullptr},
    {Shape::Rect, 7, 28, 100, 144, 22, nullptr},
    {Shape::Rect, 8, 14, 118, 172, 62, nullptr},
    {Shape::Frame, 0, 14, 118, 172, 62, nullptr},
    {Shape::Rect, 0, 36, 126, 128, 5, nullptr},
    {Shape::Rect, 1, 14, 176, 172, 8, nullptr},
    {Shape::Ellipse, 10, 166, 156, 10, 10, nullptr},
    {Shape::Ellipse, 9, 166, 140, 10, 10, nullptr},
    {Shape::Text, 11, 30, 134, 0, 26, "MARDEX"},
    {Shape::Text, 15, 30, 160, 0, 12, "labels"},
    {Shape::Frame, 0, 0, 0, 200, 200, nullptr},
};
// clang-format on

const PICTUREDEF aboutPicture = {MAKEINTRESOURCE(IDB_ABOUT), 200, 200, vgaPalette, aboutShapes,
                                 ARRAY_COUNT(aboutShapes)};

// A picture joins the module by having its address listed here. ARRAY_COUNT then follows, so the
// count cannot fall behind the list; with one entry it is 1. The picture carries its own palette
// pointer, and the second number of a shape is an index into that palette: the 6 of the opening
// Fill gives RGB(0, 128, 128), and the 9 of the four crossing lines gives RGB(255, 0, 0), so
// reordering the palette recolours the whole drawing.
const PICTUREDEF* const bitmaps[] = {&aboutPicture};

} // namespace

// A const object at namespace scope has internal linkage by default, so extern is what lets other
// files name this one while the tables above stay private. Members left out of the designated list
// are zero-initialised, which leaves the other resource kinds as null tables with a count of 0.
// The module holds pointers and copies nothing; that works because the tables have static storage
// and last as long as the program.
extern const RESOURCEMODULE bitmapResources = {
    .bitmaps = bitmaps,
    .bitmapCount = ARRAY_COUNT(bitmaps),
};
