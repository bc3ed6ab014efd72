#pragma once

#include "level/Level.h"
#include "preview/ShadedPicture.h"
#include "preview/ShadedRenderer.h"

namespace tervale::preview::test {

// The shaded view's relief as its definition gives it, one triangle and one
// pixel at a time, for setting the renderer's batched, vectorised and banded
// drawing against: no batches, no lanes, no bands, every value worked out
// afresh for each pixel from the pixel's own position.
//
// The mesh is ShadedMesh's; each point is projected with ViewProjection and
// put on the picture with RasterVertex::Set. The blocks are drawn in order,
// each block's quads as the triangles (a, b, c) and (a, c, d), then its
// triangles cut at the water line. A triangle that reaches behind the near
// plane is cut there and drawn as a fan; one with a corner outside the guard
// band draws nothing. Within a triangle, a pixel:
// - is inside when its centre is on the inner side of all three edges, or
//   on an edge that runs down, or exactly left, on the picture;
// - gets an inverse distance worked from the first pixel of the triangle's
//   box (cut to the picture), in floats, or in doubles for a triangle whose
//   corners' box spans 64 pixels or more: the value there z0 and the change
//   per pixel right and down, sx and sy; the pixel dx right of it and dy
//   below it gets float(z0 + sy × dy) + dx × float(sx), its row's value and
//   the columns' change rounded to floats;
// - is drawn only where that is larger (nearer) than the depth buffer holds;
// - gets the mean of the corners' colours when the triangle's box holds at
//   most 20 pixels, else its colour in 16.16 fixed point worked from the same
//   first pixel: the value there and the change per pixel right and down,
//   each rounded, the arithmetic wrapping in 32 bits.
// Objects are not drawn.
ShadedPicture ReferencePicture(const level::Level& level, const ShadedOptions& options, int width, int height);

} // namespace tervale::preview::test
