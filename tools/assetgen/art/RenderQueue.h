#pragma once
// Collects SVG documents to render at both densities and renders them on worker threads.
// Identical documents are rendered once.

#include <map>
#include <string>
#include <vector>

#include "Image.h"
#include "Svg.h"

namespace artgen {

class RenderQueue {
public:
    explicit RenderQueue(SvgLibrary& svgs) : library(svgs) {}

    /// Queues the template in scope; returns a ticket, or -1 with `error`.
    int add(const std::string& svgFile, const Scope& scope, std::string& error);
    /// Renders everything queued; false with the first error.
    bool run(int threads, std::string& error);

    const Image& sd(int ticket) const { return jobs[size_t(ticket)].sd; }
    const Image& hd(int ticket) const { return jobs[size_t(ticket)].hd; }
    /// Size in points.
    int width(int ticket) const { return jobs[size_t(ticket)].sd.width; }
    int height(int ticket) const { return jobs[size_t(ticket)].sd.height; }
    const std::string& source(int ticket) const { return jobs[size_t(ticket)].file; }

private:
    struct Job {
        std::string file, svg;
        Image sd, hd;
        std::string error;
    };
    SvgLibrary& library;
    std::vector<Job> jobs;
    std::map<std::string, int> bySvg;
};

}  // namespace artgen
