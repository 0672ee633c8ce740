/*
 * Lays rectangles out in rows on one page and picks the page width by trial. pack sorts indices
 * rather than the rectangles, so callers keep their order, then runs shelf at each candidate width
 * and scores the result. Positions are overwritten by every trial.
 */
#include "Packer.h"

#include <algorithm>
#include <numeric>

namespace artgen {

namespace {
// Returns the height used at page width `width`, filling positions.
int shelf(std::vector<PackRect>& rects, const std::vector<size_t>& order, int padding, int width) {
    int x = padding, y = padding, rowH = 0;
    for (size_t i : order) {
        PackRect& r = rects[i];
        // With padding 2 and width 64, two 30-wide rectangles do not share a row: the second would
        // need 34 + 30 + 2 = 66.
        if (x + r.w + padding > width && x > padding) {
            y += rowH + padding;
            x = padding;
            rowH = 0;
        }
        r.x = x;
        r.y = y;
        x += r.w + padding;
        rowH = std::max(rowH, r.h);
    }
    return y + rowH + padding;
}
}  // namespace

void pack(std::vector<PackRect>& rects, int padding, int& pageW, int& pageH) {
    std::vector<size_t> order(rects.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (rects[a].h != rects[b].h) return rects[a].h > rects[b].h;
        return rects[a].w > rects[b].w;
    });
    int widest = 0;
    for (const PackRect& r : rects) widest = std::max(widest, r.w);
    int minW = widest + 2 * padding;
    long bestScore = -1;
    int bestW = minW;
    for (int w = 64; w <= 4096; w *= 2) {
        for (int cand : {w, w * 3 / 2}) {
            if (cand < minW) continue;
            int h = shelf(rects, order, padding, cand);
            long score = long(cand) * h;
            // Prefer pages that are not extremely elongated.
            long skew = std::max(cand, h) / std::max(1, std::min(cand, h));
            // A 64 by 400 page has skew 6, so its score of 25600 grows by 25600 * 6 / 8 to 44800.
            score += score * (skew > 4 ? skew : 0) / 8;
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                bestW = cand;
            }
        }
    }
    pageW = bestW;
    // Runs again because rects still hold the last trial's positions, not those of bestW.
    pageH = shelf(rects, order, padding, bestW);
}

}  // namespace artgen
