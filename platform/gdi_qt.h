// Inside the platform only: how the window system hands Qt paint targets to the drawing service.
#pragma once

#include "platform/types.h"

class QPainter;
class QPaintDevice;
class QImage;

// A device context that draws with painter on device (a widget's paint event, an image).
// The painter stays owned by the caller; release the context before the painter ends.
HDC gdiCreatePainterDC(QPainter* painter, QPaintDevice* device);
void gdiReleasePainterDC(HDC dc);
// A bitmap object holding a copy of image.
HBITMAP gdiCreateBitmapFromImage(const QImage& image);
// The brush's colour for filling a background, when brush is a solid brush; false otherwise.
bool gdiBrushColor(HBRUSH brush, COLORREF& color);
