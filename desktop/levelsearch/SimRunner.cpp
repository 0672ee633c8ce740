#include "SimRunner.h"

#include <rapidjson/document.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace levelsearch {

namespace {

std::atomic<int> runCounter{0};

std::string quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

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

void readTrace(const std::string& path, std::vector<TraceFrame>& out) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        rapidjson::Document d;
        d.Parse(line.c_str());
        if (d.HasParseError() || !d.IsObject()) continue;
        TraceFrame t;
        t.f = intMember(d, "f", 0);
        t.state = intMember(d, "state", 0);
        t.x = numberMember(d, "x");
        t.y = numberMember(d, "y");
        t.vx = numberMember(d, "vx");
        t.vy = numberMember(d, "vy");
        t.status = intMember(d, "status", 0);
        t.anchor = boolMember(d, "anchor");
        t.health = intMember(d, "health", 5);
        t.pandaKill = intMember(d, "pandaKill", 0);
        t.pandaTotal = intMember(d, "pandaTotal", 0);
        t.over = boolMember(d, "over");
        auto dialog = d.FindMember("dialog");
        t.dialog = dialog != d.MemberEnd() && dialog->value.IsString();
        out.push_back(t);
    }
}

}  // namespace

RunResult runSim(const SimConfig& config, const std::string& script, int maxFrames, bool withTrace) {
    RunResult result;
    const int id = runCounter.fetch_add(1);
    const std::string stem =
        config.workDir + "/run-" + std::to_string(getpid()) + "-" + std::to_string(id);
    const std::string scriptPath = stem + ".script";
    const std::string tracePath = stem + ".jsonl";
    {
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
       command << (std::getenv("KOBRISK_SEARCH_DEBUG") ? "" : " 2>/dev/null");

    FILE* pipe = popen(command.str().c_str(), "r");
    if (!pipe) {
        result.error = "cannot start " + config.simPath;
        return result;
    }
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = pclose(pipe);

    // The summary is the last line that parses as a JSON object.
    std::istringstream lines(output);
    std::string line, summary;
    while (std::getline(lines, line))
        if (!line.empty() && line[0] == '{') summary = line;
    rapidjson::Document d;
    d.Parse(summary.c_str());
    if (summary.empty() || d.HasParseError() || !d.IsObject()) {
        result.error = "no summary from the simulator (exit status " + std::to_string(status) + ")";
    } else {
        result.ran = true;
        auto outcome = d.FindMember("outcome");
        result.outcome = outcome != d.MemberEnd() && outcome->value.IsString() ? outcome->value.GetString() : "";
        result.frames = intMember(d, "frames", 0);
        result.score = intMember(d, "score", 0);
        result.stars = intMember(d, "stars", 0);
        result.health = intMember(d, "health", 0);
    }
    if (withTrace) readTrace(tracePath, result.trace);
    std::error_code ec;
    std::filesystem::remove(scriptPath, ec);
    std::filesystem::remove(tracePath, ec);
    return result;
}

}  // namespace levelsearch
