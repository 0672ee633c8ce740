/*
 * Measures how far each input of a script can move in time while the level still ends complete
 * with the same stars. measureWindows plays the sorted script once as the base, then probe replays
 * it on several threads with one input shifted at a time and turns the successes into early and
 * late counts. When centring, it probes input by input and carries each accepted move, with its
 * new base run, into the next probe. Inputs are known by their index in the unsorted line list, so
 * shifting a frame never changes which input is meant.
 */
#include "Windows.h"

#include "Search.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <sstream>
#include <thread>

namespace levelsearch {

// The stable sort keeps commands on the same frame in the order parseScript gave them.
std::vector<ScriptLine> readScriptLines(const std::string& script) {
    std::vector<ScriptLine> lines;
    for (const auto& [frame, command] : parseScript(script)) lines.push_back({frame, command});
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.frame < b.frame; });
    return lines;
}

// Sorts a copy, so callers can shift a frame past its neighbours and keep using their own indexes.
std::string writeScriptLines(const std::vector<ScriptLine>& lines) {
    std::vector<ScriptLine> sorted = lines;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.frame < b.frame; });
    std::ostringstream out;
    for (const ScriptLine& l : sorted) out << l.frame << " " << l.command << "\n";
    return out.str();
}

// Returns 0 only for a report without inputs, since a window always counts the input's own frame.
int WindowReport::minWindow() const {
    int least = 0;
    for (size_t i = 0; i < inputs.size(); ++i) least = i == 0 ? inputs[i].size() : std::min(least, inputs[i].size());
    return least;
}

int WindowReport::p10Window() const {
    if (inputs.empty()) return 0;
    std::vector<int> sizes;
    for (const InputWindow& w : inputs) sizes.push_back(w.size());
    std::sort(sizes.begin(), sizes.end());
    // With 25 inputs the rank is (25 + 9) / 10 = 3, so the third smallest size is returned.
    const size_t rank = (sizes.size() + 9) / 10;  // ceil(10 % of the count)
    return sizes[std::max<size_t>(rank, 1) - 1];
}

double WindowReport::medianWindow() const {
    if (inputs.empty()) return 0;
    std::vector<int> sizes;
    for (const InputWindow& w : inputs) sizes.push_back(w.size());
    std::sort(sizes.begin(), sizes.end());
    const size_t n = sizes.size();
    // An even count averages the two middle sizes, so 5 and 8 give 6.5.
    return n % 2 ? sizes[n / 2] : (sizes[n / 2 - 1] + sizes[n / 2]) / 2.0;
}

namespace {

/// The longest the stop button is held in a script, in frames.
int longestHold(const std::vector<ScriptLine>& lines) {
    std::vector<ScriptLine> sorted = lines;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.frame < b.frame; });
    // A pressed value of -1 means the button is up. A second press during a hold keeps the first
    // frame, and a press without a release adds nothing.
    int longest = 0, pressed = -1;
    for (const ScriptLine& l : sorted) {
        if (l.command == "stop-press" && pressed < 0) pressed = l.frame;
        if (l.command == "stop-release" && pressed >= 0) {
            longest = std::max(longest, l.frame - pressed);
            pressed = -1;
        }
    }
    return longest;
}

/// Probes inputs shifted by ±1..±reach frames, nearest shifts first, and stops probing a
/// direction once a shift there fails (the window is the run of consecutive successes).
/// Fills early/late of each window asked for.
void probe(const SimConfig& config, const std::vector<ScriptLine>& lines, const std::vector<size_t>& which,
           const RunResult& base, const WindowOptions& options, std::vector<InputWindow>& out, int& simulations) {
    struct Task {
        size_t input;   // index into which
        int direction;  // -1 earlier, +1 later
        int distance;
    };
    // Ordered by distance across all inputs, so near failures tend to be known before farther
    // shifts are claimed.
    std::vector<Task> tasks;
    for (int d = 1; d <= options.reach; ++d)
        for (size_t k = 0; k < which.size(); ++k)
            for (int dir : {-1, 1}) tasks.push_back({k, dir, d});
    // closed[k][side]: the nearest failing distance found so far (reach + 1: none).
    std::vector<std::array<std::atomic<int>, 2>> closed(which.size());
    // One char per result lets threads write neighbouring entries without sharing a byte, which
    // vector<bool> would not.
    std::vector<std::vector<char>> passed(which.size() * 2, std::vector<char>(options.reach + 1, 0));
    for (auto& c : closed)
        for (auto& side : c) side = options.reach + 1;
    for (size_t k = 0; k < which.size(); ++k) {
        // An input cannot come before the first touch that starts the level.
        const int room = lines[which[k]].frame - 1;
        // An input at frame 5 has room 4, so shifts of 1 to 4 are tried and 5 counts as failing.
        if (room < options.reach) closed[k][0] = room + 1;
    }
    std::atomic<size_t> next{0};
    std::atomic<int> runs{0};
    auto worker = [&] {
        for (size_t t = next++; t < tasks.size(); t = next++) {
            const Task& task = tasks[t];
            const int side = task.direction > 0 ? 1 : 0;
            // Only shifts at or beyond a known failure are skipped, so a skipped distance can
            // never lie inside the window.
            if (task.distance >= closed[task.input][side]) continue;
            std::vector<ScriptLine> shifted = lines;
            const int original = shifted[which[task.input]].frame;
            shifted[which[task.input]].frame += task.direction * task.distance;
            // The scripts agree only after both the old and the new frame. Moving 100 to 97 gives
            // 100, moving it to 103 gives 103.
            const int changed = std::max(original, shifted[which[task.input]].frame);
            const RunResult r = runSimRejoining(config, writeScriptLines(shifted), options.maxFrames, base, changed);
            ++runs;
            const bool ok = r.ran && r.outcome == "complete" && r.stars == base.stars;
            if (ok) {
                passed[task.input * 2 + side][task.distance] = 1;
            } else {
                int seen = closed[task.input][side];
                // Lowers the limit to the nearest failure. A failed exchange reloads seen, so a
                // smaller distance stored by another thread is kept.
                while (task.distance < seen && !closed[task.input][side].compare_exchange_weak(seen, task.distance)) {}
            }
        }
    };
    std::vector<std::thread> pool;
    for (int j = 0; j < std::max(1, options.jobs); ++j) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
    simulations += runs;
    for (size_t k = 0; k < which.size(); ++k) {
        InputWindow& w = out[k];
        w.frame = lines[which[k]].frame;
        w.command = lines[which[k]].command;
        for (int side = 0; side < 2; ++side) {
            // Counting stops at the first gap: passes at 1, 2, 3 and 5 give 3.
            int n = 0;
            while (n < options.reach && passed[k * 2 + side][n + 1]) ++n;
            (side == 0 ? w.early : w.late) = n;
        }
    }
}

}  // namespace

WindowReport measureWindows(const SimConfig& config, const std::string& script, const WindowOptions& options) {
    WindowReport report;
    std::vector<ScriptLine> lines = readScriptLines(script);
    // The trace is needed because probe's runs are compared with it.
    report.base = runSim(config, writeScriptLines(lines), options.maxFrames, true);
    ++report.simulations;
    if (!report.base.ran || report.base.outcome != "complete") {
        report.script = writeScriptLines(lines);
        return report;
    }
    report.ran = true;
    std::vector<size_t> inputs;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].command != "start") inputs.push_back(i);

    if (!options.centre) {
        report.inputs.resize(inputs.size());
        probe(config, lines, inputs, report.base, options, report.inputs, report.simulations);
    } else {
        // One input at a time, in script order: each is measured against the script with every
        // earlier input already centred, then moved to the middle of its window. Lines keep
        // their places in `lines` (the script is sorted only when written).
        for (size_t i : inputs) {
            std::vector<InputWindow> one(1);
            probe(config, lines, {i}, report.base, options, one, report.simulations);
            InputWindow w = one[0];
            // Early 2 and late 9 give a shift of 3, leaving 5 and 6. Division rounds towards zero,
            // so the input stays inside its window.
            int shift = (w.late - w.early) / 2;
            std::vector<ScriptLine> moved = lines;
            moved[i].frame += shift;
            // Centring never asks for a longer stand than the mentor puts up with.
            while (shift != 0 && longestHold(moved) > kLongestStand && longestHold(moved) > longestHold(lines)) {
                shift += shift > 0 ? -1 : 1;
                moved[i].frame = lines[i].frame + shift;
            }
            if (shift != 0) {
                // Played in full with its trace, because a rejoined result has none and the next
                // probe needs one.
                const RunResult r = runSim(config, writeScriptLines(moved), options.maxFrames, true);
                ++report.simulations;
                if (r.ran && r.outcome == "complete" && r.stars == report.base.stars) {
                    lines = std::move(moved);
                    report.base = r;
                    // The window itself stays put: frame 40 with -2 and +9 covers 38 to 49, as
                    // does frame 43 with -5 and +6.
                    w.frame += shift;
                    w.early += shift;
                    w.late -= shift;
                }
            }
            report.inputs.push_back(w);
        }
    }
    report.script = writeScriptLines(lines);
    return report;
}

std::string windowJson(int level, const WindowReport& report) {
    std::ostringstream out;
    out << "{\"level\":" << level << ",\"inputs\":" << report.inputs.size() << ",\"minWindow\":" << report.minWindow()
        << ",\"p10Window\":" << report.p10Window() << ",\"medianWindow\":" << report.medianWindow() << "}";
    return out.str();
}

}  // namespace levelsearch
