/*
 * Expands templates into SVG text as they are queued, then renders the waiting ones on a shared
 * set of threads. Tickets are indexes into the job list, so they stay valid as jobs are added.
 * Queue first, run next, and read images and sizes afterwards, since both are empty until then.
 */
#include "RenderQueue.h"

#include <atomic>
#include <thread>

namespace artgen {

int RenderQueue::add(const std::string& svgFile, const Scope& scope, std::string& error) {
    std::string svg;
    if (!library.expand(svgFile, scope, svg, error)) return -1;
    // Keyed by expanded text, so different templates or scopes that expand alike share a ticket,
    // and source() names the first file.
    auto it = bySvg.find(svg);
    if (it != bySvg.end()) return it->second;
    int ticket = int(jobs.size());
    jobs.push_back({svgFile, svg, {}, {}, {}});
    bySvg[svg] = ticket;
    return ticket;
}

bool RenderQueue::run(int threads, std::string& error) {
    // Big documents first, so the last worker is not left with the largest one.
    std::vector<size_t> order;
    // Jobs that already have an image are skipped, so a later run handles the new ones.
    for (size_t i = 0; i < jobs.size(); ++i)
        if (jobs[i].sd.width == 0) order.push_back(i);
    std::atomic<size_t> next{0};
    auto work = [&] {
        // The atomic counter gives each index to one worker, so no two threads write the same job.
        for (size_t n; (n = next.fetch_add(1)) < order.size();) {
            Job& job = jobs[order[n]];
            std::string err;
            if (!library.render(job.svg, 1.0, job.sd, err) || !library.render(job.svg, 2.0, job.hd, err))
                job.error = job.file + ": " + err;
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too; with one thread no others are started.
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    // Checked after the joins, so the error reported is the first in ticket order, whichever
    // failed first in time.
    for (const Job& job : jobs)
        if (!job.error.empty()) {
            error = job.error;
            return false;
        }
    return true;
}

}  // namespace artgen
