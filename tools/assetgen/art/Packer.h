#pragma once
// Shelf packing of rectangles (in points) into one page. The same layout serves both densities:
// the hd page is the sd page with every coordinate doubled.

#include <vector>

namespace artgen {

struct PackRect {
    int w = 0, h = 0;  ///< size in points
    int x = 0, y = 0;  ///< top-left in points, filled by pack()
};

/// Places every rectangle `padding` points apart (and from the page edge); returns the page size.
/// The page width is the candidate that gives the smallest page; ties go to the squarer page.
void pack(std::vector<PackRect>& rects, int padding, int& pageW, int& pageH);

}  // namespace artgen
