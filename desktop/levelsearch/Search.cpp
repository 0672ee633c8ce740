#include "Search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <set>
#include <thread>

namespace levelsearch {

namespace {

using Clock = std::chrono::steady_clock;

int stepEnd(const std::vector<Step>& steps, size_t i) { return i == 0 ? 0 : steps[i - 1].frame + steps[i - 1].span(); }

/// Gives steps from `from` on their frames, from the trace where it reaches them.
void resolveFrom(std::vector<Step>& steps, const std::vector<TraceFrame>& trace, size_t from) {
    // Front to back is required, since stepEnd uses the frame stored one turn earlier. Steps the
    // trace does not reach get findTrigger's estimate, which a later run corrects through
    // firstMismatch.
    for (size_t i = from; i < steps.size(); ++i) steps[i].frame = findTrigger(steps[i], trace, stepEnd(steps, i));
}

/// The first step whose trigger, looked up in this run's own trace, lands on another frame than
/// the one it was played at; steps.size() when every step the trace reaches agrees.
size_t firstMismatch(const std::vector<Step>& steps, const std::vector<TraceFrame>& trace) {
    if (trace.empty()) return steps.size();
    const int last = trace.back().f;
    for (size_t i = 0; i < steps.size(); ++i) {
        const int after = stepEnd(steps, i);
        if (after >= last) return steps.size();
        const int f = findTrigger(steps[i], trace, after);
        if (f > last) return steps.size();  // not reached in this run
        // A step played at an estimated frame 300 whose x is really reached at 312 is reported
        // here, and the caller places it and its followers anew.
        if (f != steps[i].frame) return i;
    }
    return steps.size();
}

// failFrame doubles as the measure of progress: later is better, and a complete run gets a number
// above any real frame. A default Verdict therefore ranks last.
struct Verdict {
    bool complete = false;
    int failFrame = 0;   ///< first frame that went wrong (hurt beyond the tolerance, dead or stuck)
    int healthLost = 0;  ///< at the end (complete) or at the failure
};

Verdict judge(const RunResult& run, int tolerance) {
    Verdict v;
    const auto& t = run.trace;
    int lost = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        if (t[i].health < t[i - 1].health) {
            lost += t[i - 1].health - t[i].health;
            if (lost > tolerance) {
                v.failFrame = t[i].f;
                v.healthLost = lost;
                return v;
            }
        }
    }
    v.healthLost = lost;
    if (run.outcome == "complete" && longestStand(t) <= kLongestStand) {
        v.complete = true;
        v.failFrame = 1 << 30;
        return v;
    }
    if (t.empty()) return v;
    // Standing still longer than the mentor's patience (not in a dialog) makes him angry and
    // then kicks: the fault is where the standing began.
    if (const int stand = firstLongStand(t); stand >= 0) {
        v.failFrame = stand;
        return v;
    }
    // Dead or out of frames: if the hero stood still a long while first, he was stuck there.
    size_t i = t.size() - 1;
    const double xEnd = t[i].x;
    while (i > 0 && std::fabs(t[i - 1].x - xEnd) < 2 && !t[i - 1].dialog) --i;
    const int still = t.back().f - t[i].f;
    v.failFrame = still > 150 ? t[i].f : t.back().f;
    return v;
}

// The x at the last traced frame not after `frame`, or 0 when the trace starts later or is empty.
// Relies on frames in ascending order.
double heroXAt(const std::vector<TraceFrame>& trace, int frame) {
    double x = 0;
    for (const TraceFrame& t : trace) {
        if (t.f > frame) break;
        x = t.x;
    }
    return x;
}

// A full copy of the steps with one change, already placed on frames, so that threads can render
// candidates independently. `what` names the change in the log and is part of searchLevel's tabu
// key.
struct Candidate {
    std::vector<Step> steps;
    std::string what;
};


/// Training dummies the solution leaves standing: moves the throws and stomps that hit nothing
/// (no dummy falls within 80 frames; after two rounds, every throw and stomp) or throws again
/// after them, and keeps a change that smashes more without losing the finish or health.
template <typename Elapsed, typename Note>
void improveDummies(const SimConfig& config, const SearchOptions& options, std::vector<Step>& steps,
                    SearchResult& result, Elapsed elapsed, Note note) {
    auto kills = [](const RunResult& r) { return r.trace.empty() ? 0 : r.trace.back().pandaKill; };
    const int total = result.run.trace.empty() ? 0 : result.run.trace.back().pandaTotal;
    for (int round = 0, stale = 0;
         round < 16 && stale < 2 && kills(result.run) < total && elapsed() < options.budgetSeconds; ++round) {
        const auto& trace = result.run.trace;
        auto killsAt = [&](int frame) {
            int k = 0;
            for (const TraceFrame& t : trace) {
                if (t.f > frame) break;
                k = t.pandaKill;
            }
            return k;
        };
        std::vector<Candidate> candidates;
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            bool attacks = false;
            for (const Action& a : s.actions) attacks |= a.command == "throw" || a.command == "swipe-down";
            if (!attacks || s.trigger != Step::Trigger::X || s.frame < 0) continue;
            // Steps followed by a smash come last: the smash may be the next throw's.
            if (round < 2 && killsAt(s.frame + s.span() + 80) > killsAt(s.frame)) continue;
            for (double d : {-256.0, -192.0, -128.0, -64.0, -32.0, -16.0, 16.0, 32.0, 64.0, 128.0, 192.0}) {
                Candidate c{steps, "move attack " + std::to_string(i) + " by " + std::to_string((int)d)};
                c.steps[i].shift += d;
                resolveFrom(c.steps, trace, i);
                candidates.push_back(std::move(c));
            }
            // Something in the way (a flame, a fly) may take the kunai: throw again after it.
            if (s.actions.back().command == "throw")
                for (int after : {8, 16, 30, 45}) {
                    Candidate c{steps,
                                "throw again " + std::to_string(after) + " frames after attack " + std::to_string(i)};
                    c.steps[i].actions.push_back({c.steps[i].actions.back().offset + after, "throw"});
                    resolveFrom(c.steps, trace, i);
                    candidates.push_back(std::move(c));
                }
        }
        if (candidates.empty()) break;
        std::vector<RunResult> runs(candidates.size());
        std::atomic<size_t> next{0};
        auto worker = [&] {
            for (size_t k = next++; k < candidates.size(); k = next++) {
                if (elapsed() >= options.budgetSeconds) break;
                runs[k] = runSim(config, renderScript(candidates[k].steps), options.maxFrames, true);
            }
        };
        std::vector<std::thread> pool;
        for (int j = 0; j < std::max(1, options.jobs); ++j) pool.emplace_back(worker);
        for (auto& t : pool) t.join();
        result.simulations += static_cast<int>(candidates.size());
        size_t pick = candidates.size();
        int bestKills = kills(result.run);
        for (size_t k = 0; k < candidates.size(); ++k) {
            const RunResult& r = runs[k];
            if (!r.ran || r.outcome != "complete" || r.health < result.run.health) continue;
            if (kills(r) > bestKills) {
                bestKills = kills(r);
                pick = k;
            }
        }
        if (pick == candidates.size()) {
            ++stale;  // nothing helped: widen to every attack step once, then stop
            if (round < 2) round = 1;
            continue;
        }
        stale = 0;
        note("dummies: " + candidates[pick].what + " smashes " + std::to_string(bestKills) + " of " +
             std::to_string(total));
        steps = candidates[pick].steps;
        result.script = renderScript(steps);
        result.run = runs[pick];
    }
}

}  // namespace

namespace {

/// Calls wait(first, last) for every wait in the trace (indices of its first and last standing
/// frame), breaks shorter than kStandBreak frames joined in; stops when it returns true.
template <typename Wait> void forEachWait(const std::vector<TraceFrame>& trace, Wait wait) {
    auto standing = [&](size_t i) {
        const TraceFrame& t = trace[i];
        return t.status == 0 && t.state == 2 && !t.dialog && !t.over;
    };
    size_t i = 0;
    while (i < trace.size()) {
        if (!standing(i)) {
            ++i;
            continue;
        }
        const size_t first = i;
        size_t last = i;
        for (size_t j = i + 1; j < trace.size() && j <= last + kStandBreak; ++j)
            if (standing(j)) last = j;
        if (wait(first, last)) return;
        i = last + 1;
    }
}

}  // namespace

int longestStand(const std::vector<TraceFrame>& trace) {
    int longest = 0;
    forEachWait(trace, [&](size_t first, size_t last) {
        longest = std::max(longest, trace[last].f - trace[first].f + 1);
        return false;
    });
    return longest;
}

int firstLongStand(const std::vector<TraceFrame>& trace) {
    int start = -1;
    forEachWait(trace, [&](size_t first, size_t last) {
        if (trace[last].f - trace[first].f + 1 <= kLongestStand) return false;
        start = trace[first].f;
        return true;
    });
    return start;
}

SearchResult searchLevel(const SimConfig& config, std::vector<Step> steps, const SearchOptions& options) {
    SearchResult result;
    const auto started = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
    auto note = [&](const std::string& line) {
        result.log.push_back(line);
        if (options.verbose) std::cerr << "level " << config.level << ": " << line << "\n";
    };

    std::vector<TraceFrame> trace;
    resolveFrom(steps, trace, 0);
    int tolerance = 0;
    int mismatchRounds = 0;
    Verdict best{};
    std::string bestScript;
    RunResult bestRun;
    std::vector<Step> bestSteps = steps;
    std::set<std::string> tabu;  // "fail frame:change" pairs that did not hold up
    std::string lastTaken;
    std::string fallbackScript;  // finishes, but with health lost
    RunResult fallbackRun;

    while (elapsed() < options.budgetSeconds) {
        const std::string script = renderScript(steps);
        RunResult run = runSim(config, script, options.maxFrames, true);
        ++result.simulations;
        if (!run.ran) {
            note("simulator failed: " + run.error);
            break;
        }
        const size_t mismatch = firstMismatch(steps, run.trace);
        if (mismatch < steps.size() && mismatchRounds < 4 * static_cast<int>(steps.size()) + 8) {
            ++mismatchRounds;
            resolveFrom(steps, run.trace, mismatch);
            trace = run.trace;
            continue;
        }
        trace = run.trace;
        const Verdict v = judge(run, tolerance);
        if (v.failFrame > best.failFrame || (v.complete && !best.complete)) {
            best = v;
            bestScript = script;
            bestRun = run;
            bestSteps = steps;
        } else if (!v.complete && v.failFrame < best.failFrame && !lastTaken.empty()) {
            // The change looked better on its short trial but not once every later step was
            // placed again: go back to the best steps and do not take that change there again.
            note("\"" + lastTaken + "\" fails earlier (frame " + std::to_string(v.failFrame) + "); back to frame " +
                 std::to_string(best.failFrame));
            tabu.insert(std::to_string(best.failFrame) + ":" + lastTaken);
            steps = bestSteps;
            trace = bestRun.trace;
            lastTaken.clear();
            mismatchRounds = 0;
            continue;
        }
        if (v.complete) {
            if (v.healthLost == 0) {
                result.solved = result.fullHealth = true;
                result.script = script;
                result.run = run;
                note("solved at full health in " + std::to_string(result.simulations) + " runs");
                improveDummies(config, options, steps, result, elapsed, note);
                return result;
            }
            if (fallbackScript.empty()) {
                fallbackScript = script;
                fallbackRun = run;
            }
            note("finishes with " + std::to_string(v.healthLost) + " health lost; accepting");
            result.solved = true;
            result.script = script;
            result.run = run;
            improveDummies(config, options, steps, result, elapsed, note);
            return result;
        }
        const int fail = v.failFrame;
        const double failX = heroXAt(trace, fail);
        note("fails at frame " + std::to_string(fail) + " x " + std::to_string(static_cast<int>(failX)) + " (" +
             run.outcome + ", health " + std::to_string(run.health) + ")");

        // Candidates: move, stretch or add steps around the failure.
        std::vector<Candidate> candidates;
        std::vector<size_t> near;
        for (size_t i = 0; i < steps.size(); ++i)
            if (steps[i].frame >= fail - 160 && steps[i].frame <= fail + 5) near.push_back(i);
        for (size_t i = 0; i < steps.size(); ++i)
            if (steps[i].frame > fail + 5) {
                near.push_back(i);
                break;
            }
        auto vary = [&](size_t i, const std::function<void(Step&)>& change, const std::string& what) {
            Candidate c{steps, what};
            change(c.steps[i]);
            resolveFrom(c.steps, trace, i);
            candidates.push_back(std::move(c));
        };
        for (size_t i : near) {
            const Step& s = steps[i];
            if (s.trigger == Step::Trigger::X)
                for (double d : {-96.0, -64.0, -48.0, -32.0, -20.0, -10.0, 10.0, 20.0, 32.0, 48.0})
                    vary(
                        i, [d](Step& st) { st.shift += d; },
                        "shift step " + std::to_string(i) + " by " + std::to_string((int)d));
            if (s.actions.size() >= 2 && s.actions[1].command == "tap")
                for (int o : {6, 9, 12, 20, 24, 30})
                    vary(
                        i, [o](Step& st) { st.actions[1].offset = st.actions[0].offset + o; },
                        "second tap +" + std::to_string(o));
            if (s.searchWait || s.wait > 0)
                for (int w : {0, 15, 30, 45, 60, 75, 90, 105, kLongestStand})
                    if (w != s.wait)
                        vary(
                            i, [w](Step& st) { st.wait = w; }, "wait " + std::to_string(w));
            if (s.searchThrow)
                for (double d : {-240.0, -160.0, -80.0, 80.0, 160.0, 240.0, 320.0})
                    vary(
                        i, [d](Step& st) { st.shift += d; }, "throw shift " + std::to_string((int)d));
        }
        // New steps just before the failure.
        size_t insertAt = 0;
        while (insertAt < steps.size() && steps[insertAt].frame <= fail - 90) ++insertAt;
        auto insert = [&](double x, std::vector<Action> actions, int wait, const std::string& what) {
            Candidate c{steps, what};
            Step s;
            s.trigger = Step::Trigger::X;
            s.x = x;
            s.actions = std::move(actions);
            s.wait = wait;
            s.searchWait = wait > 0;
            s.source = what;
            // Keep the list in trigger order: after every step that fires before x.
            size_t at = insertAt;
            while (at < c.steps.size() && c.steps[at].frame >= 0 && heroXAt(trace, c.steps[at].frame) < x) ++at;
            c.steps.insert(c.steps.begin() + static_cast<long>(at), s);
            resolveFrom(c.steps, trace, at);
            candidates.push_back(std::move(c));
        };
        for (double d : {0.0, 16.0, 32.0, 48.0, 64.0, 96.0, 128.0})
            insert(failX - d, {{0, "tap"}}, 0, "tap " + std::to_string((int)d) + " before");
        for (int o : {0, 6, 12}) {
            // Jumping off a wall he clings to.
            Candidate c{steps, "anchor tap +" + std::to_string(o)};
            Step s;
            s.trigger = Step::Trigger::Anchor;
            s.actions = {{o, "tap"}, {o + 16, "tap"}};
            s.source = c.what;
            size_t at = insertAt;
            c.steps.insert(c.steps.begin() + static_cast<long>(at), s);
            resolveFrom(c.steps, trace, at);
            candidates.push_back(std::move(c));
        }
        for (double d : {24.0, 64.0, 100.0})
            for (int o : {10, 16, 22})
                insert(failX - d, {{0, "tap"}, {o, "tap"}}, 0,
                       "double jump " + std::to_string((int)d) + " before, +" + std::to_string(o));
        for (double d : {40.0, 90.0})
            for (int w : {30, 60, 90, kLongestStand})
                insert(failX - d, {}, w, "stop " + std::to_string(w) + " at " + std::to_string((int)d) + " before");
        for (double d : {120.0, 300.0, 450.0})
            insert(failX - d, {{0, "throw"}}, 0, "throw " + std::to_string((int)d) + " before");
        insert(failX - 40, {{0, "tap"}, {12, "tap"}, {22, "swipe-down"}}, 0, "stomp 40 before");
        insert(failX, {{0, "tap"}, {12, "tap"}, {22, "swipe-down"}}, 0, "stomp here");

        // Judge every candidate a little past the failure, several at a time.
        const int horizon = fail + 420;
        std::vector<Verdict> verdicts(candidates.size());
        std::atomic<size_t> next{0};
        std::atomic<int> runs{0};
        auto worker = [&] {
            for (size_t k = next++; k < candidates.size(); k = next++) {
                if (elapsed() >= options.budgetSeconds) break;
                RunResult r = runSim(config, renderScript(candidates[k].steps), horizon, true);
                ++runs;
                verdicts[k] = r.ran ? judge(r, tolerance) : Verdict{};
                if (r.ran && r.outcome == "running" && !r.trace.empty() &&
                    verdicts[k].failFrame >= r.trace.back().f - 1)
                    verdicts[k].failFrame = horizon;  // alive at the horizon
            }
        };
        std::vector<std::thread> pool;
        for (int j = 0; j < std::max(1, options.jobs); ++j) pool.emplace_back(worker);
        for (auto& t : pool) t.join();
        result.simulations += runs;

        size_t pick = candidates.size();
        for (size_t k = 0; k < candidates.size(); ++k) {
            const Verdict& c = verdicts[k];
            if (tabu.count(std::to_string(fail) + ":" + candidates[k].what)) continue;
            if (c.failFrame <= std::max(fail, best.failFrame) && !c.complete) continue;
            if (pick == candidates.size() || c.complete > verdicts[pick].complete ||
                (c.complete == verdicts[pick].complete && c.failFrame > verdicts[pick].failFrame))
                pick = k;
        }
        if (pick == candidates.size()) {
            if (v.healthLost > tolerance) {
                tolerance = v.healthLost;
                note("cannot avoid the hit at frame " + std::to_string(fail) + "; tolerating " +
                     std::to_string(tolerance) + " health lost");
                continue;
            }
            note("no change gets past frame " + std::to_string(fail) + "; giving up");
            break;
        }
        note("taking: " + candidates[pick].what);
        lastTaken = candidates[pick].what;
        steps = candidates[pick].steps;
        mismatchRounds = 0;
    }
    result.script = !fallbackScript.empty() ? fallbackScript : bestScript;
    result.run = !fallbackScript.empty() ? fallbackRun : bestRun;
    // Out of time while trying to keep full health: a run that finishes hurt still finishes.
    result.solved = !fallbackScript.empty() || result.run.outcome == "complete";
    return result;
}

}  // namespace levelsearch
