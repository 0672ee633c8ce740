// kobrisk-levelsearch: finds and checks input scripts that finish the levels.
//
//   kobrisk-levelsearch --sim PATH [--assets DIR] --plans DIR --solutions DIR [--levels 1-45]
//                       [--budget SECONDS] [--jobs N] [--keep] [--verbose]
//       For each level, resolves LevelN.plan against the simulator, repairs it where the hero
//       fails, and writes the script to <solutions>/LevelN.script. With --keep, a level whose
//       stored script still finishes it with three stars is left alone.
//       A script found is then centred: every input moves to the middle of its window (below);
//       --no-centre keeps it frame-exact.
//   kobrisk-levelsearch --sim PATH [--assets DIR] --replay SCRIPT --level N
//       Runs one script and prints the simulator's summary.
//   kobrisk-levelsearch --sim PATH [--assets DIR] --solutions DIR --windows N... [--centre]
//                       [--readme FILE] [--jobs N]
//       For each level (numbers or ranges such as 1-15), measures every input's window in the
//       stored script: the consecutive frames (up to 30 each way) at which that input alone can
//       be given and the level still finishes with the same stars. Prints one JSON line per
//       level: {"level":N,"inputs":K,"minWindow":F,"p10Window":F,"medianWindow":F}. With
//       --centre the stored script is first moved to the middle of every window and saved.
//       With --readme the rows of these levels in the table between the "level table" marks
//       of FILE are written anew (the other levels' rows stay).
//   --maps DIR plays DIR/LevelN.tmx instead of the shipped level N (for levels not yet built in).
//
// Exit status: 0 when every level asked for is finished by its script, 1 otherwise, 2 on bad
// arguments.

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "PlanScript.h"
#include "Search.h"
#include "SimRunner.h"
#include "Windows.h"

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
    char* end = nullptr;
    first = static_cast<int>(std::strtol(text.substr(0, dash).c_str(), &end, 10));
    if (dash == std::string::npos) {
        last = first;
    } else {
        const std::string tail = text.substr(dash + 1);
        last = static_cast<int>(std::strtol(tail.c_str(), &end, 10));
    }
    return !text.empty() && *end == '\0' && first >= 1 && last <= kobrisk::kLevelCount && first <= last;
}

/// The map's width in cells, from the width attribute of its <map> element; 0 when unreadable.
int mapColumns(const fs::path& tmx) {
    bool ok = false;
    const std::string text = readFile(tmx, ok);
    const size_t map = text.find("<map ");
    if (!ok || map == std::string::npos) return 0;
    const size_t width = text.find(" width=\"", map);
    return width == std::string::npos ? 0 : std::atoi(text.c_str() + width + 8);
}

struct TableRow {
    int level = 0, columns = 0;
    WindowReport report;
};

std::string tableRow(const TableRow& r) {
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%.1f", r.report.base.frames / 60.0);
    std::ostringstream out;
    out << "| " << r.level << " | " << r.columns << " | " << r.report.base.frames << " | " << seconds << " | "
        << r.report.inputs.size() << " | " << r.report.minWindow() << " | " << r.report.p10Window() << " | "
        << r.report.medianWindow() << " | " << r.report.base.stars << " |";
    return out.str();
}

/// Replaces what lies between the two "level table" marks of a README with the table: the rows
/// of the levels measured now, and the rows already there for the others, in level order.
bool writeTable(const fs::path& readme, const std::vector<TableRow>& rows) {
    static const std::string begin = "<!-- level table: written by kobrisk-levelsearch --windows -->";
    static const std::string end = "<!-- end of level table -->";
    bool ok = false;
    std::string text = readFile(readme, ok);
    if (!ok) return false;
    const size_t b = text.find(begin);
    const size_t e = b == std::string::npos ? std::string::npos : text.find(end, b);
    std::map<int, std::string> byLevel;
    if (e != std::string::npos) {
        std::istringstream old(text.substr(b, e - b));
        std::string line;
        while (std::getline(old, line)) {
            const int level = line.rfind("| ", 0) == 0 ? std::atoi(line.c_str() + 2) : 0;
            if (level >= 1 && level <= kobrisk::kLevelCount) byLevel[level] = line;
        }
    }
    for (const TableRow& r : rows) byLevel[r.level] = tableRow(r);
    std::string table =
        "| Level | Columns | Frames | Seconds | Inputs | Min window | P10 window | Median window | Stars |\n"
        "|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const auto& [level, line] : byLevel) table += line + "\n";
    if (e == std::string::npos) {
        text += "\n" + begin + "\n" + table + end + "\n";
    } else {
        text.replace(b, e - b, begin + "\n" + table);
    }
    const fs::path temporary = readme.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(temporary, readme, ec);
    return !ec;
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
    int first = 1, last = kobrisk::kLevelCount;
    bool keep = false, centre = false, noCentre = false;
    std::vector<int> windowLevels;
    fs::path readme;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "kobrisk-levelsearch: " << arg << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--sim") config.simPath = fs::absolute(value()).lexically_normal().string();
        else if (arg == "--assets") config.assetDir = fs::absolute(value()).lexically_normal().string();
        else if (arg == "--plans") plans = value();
        else if (arg == "--solutions") solutions = value();
        else if (arg == "--replay") replay = value();
        else if (arg == "--map") config.mapFile = value();
        else if (arg == "--maps") maps = value();
        else if (arg == "--level") first = last = std::atoi(value().c_str());
        else if (arg == "--levels") {
            if (!parseRange(value(), first, last)) {
                std::cerr << "kobrisk-levelsearch: --levels wants N or N-M within 1-" << kobrisk::kLevelCount << "\n";
                return 2;
            }
        } else if (arg == "--budget") options.budgetSeconds = std::atof(value().c_str());
        else if (arg == "--jobs") options.jobs = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--keep") keep = true;
        else if (arg == "--centre") centre = true;
        else if (arg == "--no-centre") noCentre = true;
        else if (arg == "--readme") readme = value();
        else if (arg == "--windows") {
            while (i + 1 < argc && argv[i + 1][0] != '-') {
                int a = 0, b = 0;
                if (!parseRange(argv[++i], a, b)) {
                    std::cerr << "kobrisk-levelsearch: --windows wants level numbers or ranges within 1-"
                              << kobrisk::kLevelCount << "\n";
                    return 2;
                }
                for (int n = a; n <= b; ++n) windowLevels.push_back(n);
            }
            if (windowLevels.empty()) {
                std::cerr << "kobrisk-levelsearch: --windows needs at least one level\n";
                return 2;
            }
        } else if (arg == "--verbose") options.verbose = true;
        else {
            std::cerr << "kobrisk-levelsearch: unknown argument " << arg << "\n";
            return 2;
        }
    }
    if (config.simPath.empty() || first < 1 || last > kobrisk::kLevelCount) {
        std::cerr << "usage: kobrisk-levelsearch --sim PATH [--assets DIR] (--plans DIR --solutions DIR [--levels N-M]"
                     " | --replay SCRIPT --level N)\n";
        return 2;
    }
    // Scripts and traces are small and many: a memory file system where there is one.
    const fs::path temp = ::access("/dev/shm", W_OK | X_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path work = temp / ("kobrisk-levelsearch-" + std::to_string(::getpid()));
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
    if (!windowLevels.empty()) {
        if (solutions.empty()) {
            std::cerr << "kobrisk-levelsearch: --windows needs --solutions\n";
            return 2;
        }
        WindowOptions wo;
        wo.jobs = options.jobs;
        wo.maxFrames = options.maxFrames;
        wo.centre = centre;
        std::vector<TableRow> rows;
        for (int level : windowLevels) {
            config.level = level;
            if (!maps.empty()) config.mapFile = (maps / ("Level" + std::to_string(level) + ".tmx")).string();
            const fs::path path = solutions / ("Level" + std::to_string(level) + ".script");
            bool ok = false;
            const std::string script = readFile(path, ok);
            if (!ok) {
                std::cerr << "kobrisk-levelsearch: cannot read " << path.string() << "\n";
                ++failures;
                continue;
            }
            TableRow row;
            row.level = level;
            row.report = measureWindows(config, script, wo);
            if (!row.report.ran) {
                std::cerr << "kobrisk-levelsearch: level " << level << ": the stored script does not finish it ("
                          << (row.report.base.ran ? row.report.base.outcome : row.report.base.error) << ")\n";
                ++failures;
                continue;
            }
            if (centre) {
                std::ofstream file(path, std::ios::trunc);
                file << header(level, row.report.base) << row.report.script;
            }
            if (options.verbose)
                for (const InputWindow& w : row.report.inputs)
                    std::cerr << "level " << level << ": " << w.frame << " " << w.command << ": -" << w.early << " +"
                              << w.late << " (" << w.size() << ")\n";
            const fs::path map =
                !config.mapFile.empty()
                    ? fs::path(config.mapFile)
                    : fs::path(config.assetDir.empty() ? std::string(KOBRISK_DEFAULT_ASSET_DIR) : config.assetDir) /
                          "sync_assets" / ("Level" + std::to_string(level) + ".tmx");
            row.columns = mapColumns(map);
            std::cout << windowJson(level, row.report) << std::endl;
            rows.push_back(std::move(row));
        }
        if (!readme.empty() && !writeTable(readme, rows)) {
            std::cerr << "kobrisk-levelsearch: cannot write the table into " << readme.string() << "\n";
            ++failures;
        }
        std::error_code ec;
        fs::remove_all(work, ec);
        return failures == 0 ? 0 : 1;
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
        std::cout << "level " << level << ": " << (found.solved ? "solved" : "NOT solved") << ", " << found.run.frames
                  << " frames, " << found.run.stars << " stars, health " << found.run.health << ", "
                  << found.simulations << " runs\n";
        if (!found.solved) ++failures;
        std::string script = found.script;
        RunResult run = found.run;
        if (found.solved && !noCentre) {
            // Frame-exact is not enough for a person: every input moves to the middle of the
            // frames at which it still works.
            WindowOptions wo;
            wo.jobs = options.jobs;
            wo.maxFrames = options.maxFrames;
            wo.centre = true;
            const WindowReport centred = measureWindows(config, found.script, wo);
            if (centred.ran) {
                script = centred.script;
                run = centred.base;
                std::cout << "level " << level << ": centred, " << windowJson(level, centred) << "\n";
            }
        }
        if (!script.empty()) {
            std::ofstream file(out, std::ios::trunc);
            file << header(level, run) << script;
        }
    }
    std::error_code ec;
    fs::remove_all(work, ec);
    return failures == 0 ? 0 : 1;
}
