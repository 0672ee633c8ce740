// kobrisk-levelsearch: finds and checks input scripts that finish the levels.
//
//   kobrisk-levelsearch --sim PATH [--assets DIR] --plans DIR --solutions DIR [--levels 1-45]
//                       [--budget SECONDS] [--jobs N] [--keep] [--verbose]
//       For each level, resolves LevelN.plan against the simulator, repairs it where the hero
//       fails, and writes the script to <solutions>/LevelN.script. With --keep, a level whose
//       stored script still finishes it with three stars is left alone.
//   kobrisk-levelsearch --sim PATH [--assets DIR] --replay SCRIPT --level N
//   --maps DIR plays DIR/LevelN.tmx instead of the shipped level N (for levels not yet built in).
//       Runs one script and prints the simulator's summary.
//
// Exit status: 0 when every level asked for is finished by its script, 1 otherwise, 2 on bad
// arguments.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

#include "PlanScript.h"
#include "Search.h"
#include "SimRunner.h"

namespace fs = std::filesystem;
using namespace levelsearch;

namespace {

std::string readFile(const fs::path& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    return text.str();
}

bool parseRange(const std::string& text, int& first, int& last) {
    const size_t dash = text.find('-');
    first = std::atoi(text.substr(0, dash).c_str());
    last = dash == std::string::npos ? first : std::atoi(text.substr(dash + 1).c_str());
    return first >= 1 && last <= 45 && first <= last;
}

std::string header(int level, const RunResult& run) {
    std::ostringstream out;
    out << "# Level " << level << ": " << run.outcome << " in " << run.frames << " frames, " << run.stars
        << " stars, health " << run.health << ", score " << run.score << "\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    SimConfig config;
    SearchOptions options;
    fs::path plans, solutions, replay, maps;
    int first = 1, last = 45;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "kobrisk-levelsearch: " << arg << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--sim") config.simPath = value();
        else if (arg == "--assets") config.assetDir = value();
        else if (arg == "--plans") plans = value();
        else if (arg == "--solutions") solutions = value();
        else if (arg == "--replay") replay = value();
        else if (arg == "--map") config.mapFile = value();
        else if (arg == "--maps") maps = value();
        else if (arg == "--level") first = last = std::atoi(value().c_str());
        else if (arg == "--levels") {
            if (!parseRange(value(), first, last)) {
                std::cerr << "kobrisk-levelsearch: --levels wants N or N-M within 1-45\n";
                return 2;
            }
        } else if (arg == "--budget") options.budgetSeconds = std::atof(value().c_str());
        else if (arg == "--jobs") options.jobs = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--keep") keep = true;
        else if (arg == "--verbose") options.verbose = true;
        else {
            std::cerr << "kobrisk-levelsearch: unknown argument " << arg << "\n";
            return 2;
        }
    }
    if (config.simPath.empty() || first < 1 || last > 45) {
        std::cerr << "usage: kobrisk-levelsearch --sim PATH [--assets DIR] (--plans DIR --solutions DIR [--levels N-M]"
                     " | --replay SCRIPT --level N)\n";
        return 2;
    }
    const fs::path work = fs::temp_directory_path() / ("kobrisk-levelsearch-" + std::to_string(::getpid()));
    fs::create_directories(work);
    config.workDir = work.string();

    int failures = 0;
    if (!replay.empty()) {
        bool ok = false;
        const std::string script = readFile(replay, ok);
        if (!ok) {
            std::cerr << "kobrisk-levelsearch: cannot read " << replay.string() << "\n";
            return 2;
        }
        config.level = first;
        if (!maps.empty()) config.mapFile = (maps / ("Level" + std::to_string(first) + ".tmx")).string();
        const RunResult run = runSim(config, script, options.maxFrames, false);
        if (!run.ran) std::cerr << "kobrisk-levelsearch: " << run.error << "\n";
        std::cout << header(first, run);
        return run.outcome == "complete" ? 0 : 1;
    }
    if (plans.empty() || solutions.empty()) {
        std::cerr << "kobrisk-levelsearch: --plans and --solutions are needed to search\n";
        return 2;
    }
    fs::create_directories(solutions);
    for (int level = first; level <= last; ++level) {
        config.level = level;
        if (!maps.empty()) config.mapFile = (maps / ("Level" + std::to_string(level) + ".tmx")).string();
        const fs::path out = solutions / ("Level" + std::to_string(level) + ".script");
        if (keep) {
            bool ok = false;
            const std::string script = readFile(out, ok);
            if (ok) {
                const RunResult run = runSim(config, script, options.maxFrames, false);
                if (run.outcome == "complete" && run.stars == 3) {
                    std::cout << "level " << level << ": kept, " << run.frames << " frames, " << run.stars
                              << " stars\n";
                    continue;
                }
            }
        }
        bool ok = false;
        const std::string planText = readFile(plans / ("Level" + std::to_string(level) + ".plan"), ok);
        std::vector<std::string> errors;
        std::vector<Step> plan = parsePlan(ok ? planText : "", errors);
        for (const std::string& e : errors) std::cerr << "level " << level << ": " << e << "\n";
        const SearchResult found = searchLevel(config, plan, options);
        std::cout << "level " << level << ": " << (found.solved ? "solved" : "NOT solved") << ", "
                  << found.run.frames << " frames, " << found.run.stars << " stars, health " << found.run.health
                  << ", " << found.simulations << " runs\n";
        if (!found.solved) ++failures;
        if (!found.script.empty()) {
            std::ofstream file(out, std::ios::trunc);
            file << header(level, found.run) << found.script;
        }
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return failures == 0 ? 0 : 1;
}
