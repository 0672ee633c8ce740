/*
 * Converts between a level's input plan, its steps and a script of numbered frames. parsePlan
 * makes the steps, findTrigger looks up in a trace the frame at which a step begins, and
 * renderScript writes out the steps whose frame has been set. findTrigger only returns the frame,
 * so its caller has to store it in the step before rendering. parseScript reads script text back
 * into pairs.
 */
#include "PlanScript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace levelsearch {

namespace {

bool isCommand(const std::string& word) {
    return word == "tap" || word == "swipe-down" || word == "throw" || word == "stop-press" || word == "stop-release";
}

}  // namespace

// The stop hold counts from the trigger, not from a "+" before it: "+20 wait 120" releases at 120,
// not 140. The stable sort keeps commands with equal offsets in order, with the step's own actions
// ahead of stop-press.
std::vector<Action> Step::commands() const {
    std::vector<Action> all = actions;
    if (wait > 0) {
        all.push_back({0, "stop-press"});
        all.push_back({wait, "stop-release"});
    }
    std::stable_sort(all.begin(), all.end(), [](const Action& a, const Action& b) { return a.offset < b.offset; });
    return all;
}

int Step::span() const {
    int last = 0;
    for (const Action& a : commands()) last = std::max(last, a.offset);
    return last;
}

std::vector<Step> parsePlan(const std::string& text, std::vector<std::string>& errors) {
    std::vector<Step> steps;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in an error message matches the plan
        // text.
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        Step step;
        step.source = line;
        bool ok = true;
        if (word == "x") {
            std::string value;
            words >> value;
            char* end = nullptr;
            step.x = std::strtod(value.c_str(), &end);
            // The whole word must be a number: "740" passes, while "740a" or a missing value
            // rejects the line.
            ok = !value.empty() && *end == '\0';
        } else if (word == "blocked") {
            step.trigger = Step::Trigger::Blocked;
        } else if (word == "anchor") {
            step.trigger = Step::Trigger::Anchor;
        } else {
            ok = false;
        }
        int offset = 0;
        while (ok && words >> word) {
            if (word[0] == '+') {
                // Offsets add up along the line: "tap +10 tap +8 swipe-down" gives 0, 10 and 18.
                offset += std::atoi(word.c_str() + 1);
            } else if (isCommand(word)) {
                step.actions.push_back({offset, word});
            } else if (word == "throw?") {
                step.actions.push_back({offset, "throw"});
                step.searchThrow = true;
            } else if (word == "wait" || word == "wait?") {
                std::string value;
                words >> value;
                // A negative length becomes 0, which commands() treats as no stop.
                step.wait = std::max(0, std::atoi(value.c_str()));
                step.searchWait = word == "wait?";
            } else {
                ok = false;
            }
        }
        // One unreadable word drops the whole step, but the lines after it are still parsed.
        if (!ok) {
            errors.push_back("plan line " + std::to_string(number) + ": cannot read \"" + line + "\"");
            continue;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

int findTrigger(const Step& step, const std::vector<TraceFrame>& trace, int after) {
    const double target = step.x + step.shift;
    for (const TraceFrame& t : trace) {
        // Frames up to and including after are passed over, so a step cannot trigger on the frame
        // that the caller has already used.
        if (t.f <= after || t.state != 2 || t.dialog) continue;
        switch (step.trigger) {
            case Step::Trigger::X:
                if (t.x >= target) return t.f;
                break;
            case Step::Trigger::Blocked:
                if (t.status == 0 && std::fabs(t.vx) < 1) return t.f;
                break;
            case Step::Trigger::Anchor:
                if (t.anchor) return t.f;
                break;
        }
    }
    const TraceFrame* last = trace.empty() ? nullptr : &trace.back();
    const int base = std::max(after, last ? last->f : 0);
    if (step.trigger == Step::Trigger::X && last) {
        const double ahead = std::max(0.0, target - last->x);
        // At 250 / 60, about 4.17 points per frame, a trace ending at frame 600 with 40 points to
        // go gives 9.6, rounded up to 10, so frame 610. The result is at least after + 1.
        return std::max(after + 1, last->f + static_cast<int>(std::ceil(ahead / (250.0 / 60.0))));
    }
    return base + 30;
}

std::string renderScript(const std::vector<Step>& steps) {
    std::vector<std::pair<int, std::string>> lines;
    for (const Step& step : steps) {
        // A negative frame marks a step that is not resolved yet.
        if (step.frame < 0) continue;
        for (const Action& a : step.commands()) lines.emplace_back(step.frame + a.offset, a.command);
    }
    // Steps can overlap, so the lines are sorted across all of them; commands on the same frame
    // keep plan order.
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::ostringstream out;
    out << "0 start\n";
    for (const auto& [frame, command] : lines) out << frame << " " << command << "\n";
    return out.str();
}

std::vector<std::pair<int, std::string>> parseScript(const std::string& text) {
    std::vector<std::pair<int, std::string>> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        int frame = 0;
        std::string command;
        // A line that does not begin with a frame number and a word is skipped silently. The "0
        // start" line comes back as an ordinary pair.
        if (words >> frame >> command) out.emplace_back(frame, command);
    }
    return out;
}

}  // namespace levelsearch
