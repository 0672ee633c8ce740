/*
 * Runs the simulator as a child process through the shell and turns what it prints into a
 * RunResult. Both entry points write the script to a file of their own, build a quoted command
 * line, read the pipe and hand the last summary line to readSummary. runSim lets the run finish
 * and then loads the trace from a file, while runSimRejoining reads the trace as it is printed and
 * stops once it matches an earlier run for long enough. The run counter is shared, so several
 * threads can run simulations at once without sharing files.
 */
#include "SimRunner.h"

#include <rapidjson/document.h>

#include <unistd.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace levelsearch {

namespace {

// Together with the process id this makes each run's file names distinct, across threads and
// across processes that use the same workDir.
std::atomic<int> runCounter{0};

// Wraps text as one shell word. A single quote cannot be escaped inside single quotes, so it
// closes the quoting, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// Fractions are cut toward zero (3.9 gives 3) and booleans become 1 or 0; a missing member or
// another type gives the fallback. The value must be a JSON object.
int intMember(const rapidjson::Value& v, const char* name, int fallback) {
    auto it = v.FindMember(name);
    if (it == v.MemberEnd()) return fallback;
    if (it->value.IsInt()) return it->value.GetInt();
    if (it->value.IsNumber()) return static_cast<int>(it->value.GetDouble());
    if (it->value.IsBool()) return it->value.GetBool() ? 1 : 0;
    return fallback;
}

double numberMember(const rapidjson::Value& v, const char* name) {
    auto it = v.FindMember(name);
    return it != v.MemberEnd() && it->value.IsNumber() ? it->value.GetDouble() : 0.0;
}

bool boolMember(const rapidjson::Value& v, const char* name) {
    auto it = v.FindMember(name);
    if (it == v.MemberEnd()) return false;
    if (it->value.IsBool()) return it->value.GetBool();
    if (it->value.IsNumber()) return it->value.GetDouble() != 0;
    return false;
}

// A line that is not a JSON object adds no frame.
void readTraceLine(const std::string& line, std::vector<TraceFrame>& out) {
    {
        rapidjson::Document parsed;
        parsed.Parse(line.c_str());
        if (parsed.HasParseError() || !parsed.IsObject()) return;
        const rapidjson::Value& d = parsed;  // const iterators: no reversed-operator ambiguity in C++20
        TraceFrame t;
        t.f = intMember(d, "f", 0);
        t.state = intMember(d, "state", 0);
        t.x = numberMember(d, "x");
        t.y = numberMember(d, "y");
        t.vx = numberMember(d, "vx");
        t.vy = numberMember(d, "vy");
        t.status = intMember(d, "status", 0);
        t.anchor = boolMember(d, "anchor");
        // With a fallback of 0, a frame lacking this field would look to judge() like a loss of
        // all health.
        t.health = intMember(d, "health", 5);
        t.pandaKill = intMember(d, "pandaKill", 0);
        t.pandaTotal = intMember(d, "pandaTotal", 0);
        t.over = boolMember(d, "over");
        auto dialog = d.FindMember("dialog");
        // Only the presence of a string counts, so a null dialog means none is open.
        t.dialog = dialog != d.MemberEnd() && dialog->value.IsString();
        out.push_back(t);
    }
}

// Keeps the raw text beside the parsed frames because runSimRejoining compares lines literally. An
// unparsable line still enters traceLines, so the two lists need not share indices.
void readTrace(const std::string& path, RunResult& result) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        readTraceLine(line, result.trace);
        result.traceLines.push_back(line);
    }
}

/// Reads the simulator's summary line into the result.
void readSummary(const std::string& summary, int status, RunResult& result) {
    rapidjson::Document parsed;
    parsed.Parse(summary.c_str());
    const rapidjson::Value& d = parsed;  // const iterators: no reversed-operator ambiguity in C++20
    if (summary.empty() || parsed.HasParseError() || !d.IsObject()) {
        result.error = "no summary from the simulator (exit status " + std::to_string(status) + ")";
        return;
    }
    // Set for any readable summary, whatever the outcome or exit status; searchLevel gives up when
    // it stays false.
    result.ran = true;
    auto outcome = d.FindMember("outcome");
    result.outcome = outcome != d.MemberEnd() && outcome->value.IsString() ? outcome->value.GetString() : "";
    result.frames = intMember(d, "frames", 0);
    result.score = intMember(d, "score", 0);
    result.stars = intMember(d, "stars", 0);
    result.health = intMember(d, "health", 0);
}

}  // namespace

RunResult runSim(const SimConfig& config, const std::string& script, int maxFrames, bool withTrace) {
    RunResult result;
    const int id = runCounter.fetch_add(1);
    const std::string stem = config.workDir + "/run-" + std::to_string(getpid()) + "-" + std::to_string(id);
    const std::string scriptPath = stem + ".script";
    const std::string tracePath = stem + ".jsonl";
    {
        // The enclosing block closes the stream, so the script is flushed to disk before the
        // simulator starts.
        std::ofstream out(scriptPath);
        out << script;
    }
    std::ostringstream command;
    // The simulator makes a fresh game database for every run; on a memory file system its
    // syncs cost nothing, which makes a run several times faster.
    static const bool memoryTemp = ::access("/dev/shm", W_OK | X_OK) == 0;
    if (memoryTemp) command << "TMPDIR=/dev/shm ";
    command << quote(config.simPath);
    if (!config.assetDir.empty()) command << " --assets " << quote(config.assetDir);
    command << " --world " << worldOfLevel(config.level) << " --level " << config.level;
    if (!config.mapFile.empty()) command << " --map " << quote(config.mapFile);
    command << " --script " << quote(scriptPath) << " --frames " << maxFrames << " --until over";
    if (withTrace) command << " --trace " << quote(tracePath);
    command << " 2>/dev/null";

    FILE* pipe = popen(command.str().c_str(), "r");
    if (!pipe) {
        result.error = "cannot start " + config.simPath;
        return result;
    }
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    // Waits for the simulator to exit, so the trace file is complete when it is read below.
    const int status = pclose(pipe);

    // The summary is the last line that parses as a JSON object.
    std::istringstream lines(output);
    std::string line, summary;
    while (std::getline(lines, line))
        if (!line.empty() && line[0] == '{') summary = line;
    readSummary(summary, status, result);
    if (withTrace) readTrace(tracePath, result);
    // With an error code these calls do not throw, so a failed cleanup does not cost the result.
    std::error_code ec;
    std::filesystem::remove(scriptPath, ec);
    std::filesystem::remove(tracePath, ec);
    return result;
}

// Needs a base that was run with a trace. After `rejoin` matching frames in a row beyond `from`,
// the rest is taken to go as in base: with from 100 and rejoin 30, a run that differs until frame
// 150 and matches from 151 stops at 180. The result carries no trace either way.
RunResult runSimRejoining(const SimConfig& config, const std::string& script, int maxFrames, const RunResult& base,
                          int from, int rejoin) {
    RunResult result;
    const int id = runCounter.fetch_add(1);
    const std::string stem = config.workDir + "/run-" + std::to_string(getpid()) + "-" + std::to_string(id);
    const std::string scriptPath = stem + ".script";
    // The game database of the run: ours, so that a run stopped early leaves nothing behind,
    // and in memory where possible (its syncs are most of a short run's cost on a disk).
    static const bool memoryTemp = ::access("/dev/shm", W_OK | X_OK) == 0;
    const std::string dataDir =
        (memoryTemp ? "/dev/shm/kobrisk-run-" + std::to_string(getpid()) + "-" + std::to_string(id) : stem) + ".data";
    {
        std::ofstream out(scriptPath);
        out << script;
    }
    std::ostringstream command;
    // The shell prints its process id and becomes the simulator, so the run can be stopped.
    command << "echo $$; exec " << quote(config.simPath);
    if (!config.assetDir.empty()) command << " --assets " << quote(config.assetDir);
    command << " --data-dir " << quote(dataDir) << " --world " << worldOfLevel(config.level) << " --level "
            << config.level;
    if (!config.mapFile.empty()) command << " --map " << quote(config.mapFile);
    command << " --script " << quote(scriptPath) << " --frames " << maxFrames
            << " --until over --trace /dev/stdout 2>/dev/null";

    FILE* pipe = popen(command.str().c_str(), "r");
    if (!pipe) {
        result.error = "cannot start " + config.simPath;
        return result;
    }
    pid_t child = 0;
    std::string pending, summary;
    int same = 0;
    bool rejoined = false;
    char buffer[8192];
    auto takeLine = [&](const std::string& line) {
        // The first line is the process id from echo; exec keeps that id, so it names the
        // simulator itself.
        if (child == 0) {
            child = static_cast<pid_t>(std::atol(line.c_str()));
            return;
        }
        // Trace and summary share stdout: this exact prefix marks a frame, and other lines opening
        // with a brace are summary candidates.
        if (line.rfind("{\"f\":", 0) != 0) {
            if (!line.empty() && line[0] == '{') summary = line;
            return;
        }
        // Skips the five characters of the prefix.
        const int f = std::atoi(line.c_str() + 5);
        if (f <= from) return;
        // Line f of base sits at index f - 1, which relies on its trace having one line per frame
        // from frame 1. The whole text is compared, so a difference in any field counts.
        const bool equal = f >= 1 && f <= static_cast<int>(base.traceLines.size()) && base.traceLines[f - 1] == line;
        same = equal ? same + 1 : 0;
        if (same >= rejoin) rejoined = true;
    };
    while (!rejoined) {
        // Blocks until the buffer is full or the output ends, so the simulator may run somewhat
        // past the rejoining frame.
        const size_t n = fread(buffer, 1, sizeof buffer, pipe);
        if (n == 0) break;
        pending.append(buffer, n);
        size_t start = 0;
        for (size_t end; !rejoined && (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
            takeLine(pending.substr(start, end - start));
        // Keeps the unfinished last line for the next read to complete.
        pending.erase(0, start);
    }
    // Must precede pclose, which waits for the process to end. An id of 0 would signal our own
    // process group.
    if (rejoined && child > 0) ::kill(child, SIGKILL);
    const int status = pclose(pipe);
    if (rejoined) {
        result = base;
        result.trace.clear();
        result.traceLines.clear();
    } else {
        // A last line without a newline never reached takeLine, so a summary there is picked up
        // here.
        if (!pending.empty() && pending[0] == '{' && pending.rfind("{\"f\":", 0) != 0) summary = pending;
        readSummary(summary, status, result);
    }
    std::error_code ec;
    std::filesystem::remove(scriptPath, ec);
    std::filesystem::remove_all(dataDir, ec);
    return result;
}

}  // namespace levelsearch
