/*
 * Finds files along the asset root and search paths, reads them whole, and writes files by way of
 * a temporary one. Reads go through fullPathForFilename, so they accept names relative to any
 * search directory, while the writing functions use paths exactly as given. Each change to the
 * root or the search paths raises a generation number, by which callers that keep resolved paths
 * can tell that theirs are out of date. Failures come back as empty or false results.
 */
#include "core/FileUtils.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "core/Clock.h"
#include "core/Log.h"

namespace fs = std::filesystem;

namespace kb {

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

void FileUtils::setAssetRoot(const std::string& root) {
    assetRoot = root.empty() ? "." : root;
    ++searchPathsGeneration;
}

void FileUtils::addSearchPath(const std::string& path) {
    searchPaths.push_back(path);
    ++searchPathsGeneration;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths = paths;
    ++searchPathsGeneration;
}

// Does not check whether b is absolute; the callers here that may hold an absolute path test for
// that first.
std::string FileUtils::joinPath(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}

std::string FileUtils::directoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Only picks a free name and leaves the file alone. The time comes from Clock in UTC, so runs on a
// VirtualClock give repeatable names. If the stamped name is taken, -2 is added, then -3 and so
// on.
std::string FileUtils::keptAsideName(const std::string& path) {
    std::time_t seconds = static_cast<std::time_t>(std::floor(Clock::get().now()));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = path + ".broken-" + stamp;
    std::string name = base;
    // symlink_status does not follow links, so a link with a missing target still counts as taken.
    // If the status cannot be read, the name counts as free and the loop ends.
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(name, ec)); ++n) name = base + "-" + std::to_string(n);
    return name;
}

std::string FileUtils::absoluteFromWorkingDirectory(const std::string& path) {
    if (path.empty()) return path;
    std::error_code ec;
    fs::path full = isAbsolutePath(path) ? fs::path(path) : fs::absolute(path, ec);
    if (ec) {
        KB_LOGW("files", "cannot make \"%s\" absolute: %s", path.c_str(), ec.message().c_str());
        return path;
    }
    // Works on the text alone, without following links: "/data/a/../b/" becomes "/data/b". The
    // loop below strips the trailing slash but leaves the root "/" whole.
    std::string normal = full.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    // The asset root comes first, so a file there wins over one of the same name in a search path.
    // Relative search paths are taken from the asset root.
    std::vector<std::string> out{assetRoot};
    for (const auto& p : searchPaths) out.push_back(isAbsolutePath(p) ? p : joinPath(assetRoot, p));
    return out;
}

// The first regular file found wins; directories are passed over. Errors go to ec, so an
// unreadable directory counts as not found instead of throwing.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return std::string();
    std::error_code ec;
    if (isAbsolutePath(filename)) return fs::is_regular_file(filename, ec) ? filename : std::string();
    for (const auto& dir : getSearchPaths()) {
        std::string candidate = joinPath(dir, filename);
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::string();
}

bool FileUtils::isFileExist(const std::string& filename) const { return !fullPathForFilename(filename).empty(); }

// An empty file gives an empty vector, which differs from nullopt, the result for a missing or
// unreadable file.
std::optional<std::vector<uint8_t>> FileUtils::getDataFromFile(const std::string& filename) const {
    std::string path = fullPathForFilename(filename);
    if (path.empty()) {
        KB_LOGW("files", "file not found: \"%s\"", filename.c_str());
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        KB_LOGW("files", "cannot open \"%s\"", path.c_str());
        return std::nullopt;
    }
    // Read in large blocks: a byte-at-a-time stream iterator was half the cost of loading a level.
    // The size is not asked for first, so pipes and files that grow while read still work.
    std::vector<uint8_t> data;
    constexpr std::size_t kBlock = 64 * 1024;
    for (;;) {
        const std::size_t used = data.size();
        data.resize(used + kBlock);
        in.read(reinterpret_cast<char*>(data.data() + used), static_cast<std::streamsize>(kBlock));
        // Cuts the block to what was really read. A file of 100 KiB takes 64 KiB, then 36 KiB, and
        // that short read ends the loop; one of exactly 64 KiB needs a second read that returns
        // nothing.
        data.resize(used + static_cast<std::size_t>(in.gcount()));
        if (!in) break;
    }
    // Reaching the end sets the fail and eof bits on every successful read, so only the bad bit
    // tells a real error.
    if (in.bad()) {
        KB_LOGW("files", "read error in \"%s\"", path.c_str());
        return std::nullopt;
    }
    return data;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& filename) const {
    auto data = getDataFromFile(filename);
    if (!data) return std::nullopt;
    return std::string(data->begin(), data->end());
}

// The location is chosen once and kept, with an empty environment variable treated as unset. The
// directory is created on each call if needed; when that fails the path is returned all the same,
// and the trouble shows when something is written there.
std::string FileUtils::getWritablePath() const {
    if (writablePath.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && *xdg) writablePath = joinPath(xdg, "kobrisk");
        else if (home && *home) writablePath = joinPath(home, ".local/share/kobrisk");
        else writablePath = "./kobrisk-data";
        // Made absolute at once, so a later change of working directory does not move the data.
        writablePath = absoluteFromWorkingDirectory(writablePath);
    }
    std::error_code ec;
    fs::create_directories(writablePath, ec);
    return writablePath;
}

// An empty path stays empty, which makes getWritablePath choose the default location again.
void FileUtils::setWritablePath(const std::string& path) { writablePath = absoluteFromWorkingDirectory(path); }

bool FileUtils::writeFileAtomically(const std::string& path, const std::string& content) {
    // Unique per process and per call, so two writers of the same file never share a temp file.
    static std::atomic<unsigned> counter{0};
    // The temporary file sits beside its target, which keeps the rename within one directory.
    std::string temp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            KB_LOGE("files", "cannot write \"%s\"", temp.c_str());
            return false;
        }
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Pushes buffered bytes out now, so that a full disk shows up in the check below and the
        // old file is left in place.
        out.flush();
        if (!out) {
            KB_LOGE("files", "write failed for \"%s\"", temp.c_str());
            std::remove(temp.c_str());
            return false;
        }
    }
    // The stream was closed at the end of the block above. On POSIX rename replaces an existing
    // file in one step, so a reader sees the old content or the new, not a half-written mix.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        KB_LOGE("files", "cannot replace \"%s\"", path.c_str());
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// Holds the whole file in memory and does not search the asset paths. An empty source gives an
// empty copy.
bool FileUtils::copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return writeFileAtomically(to, buffer.str());
}

}  // namespace kb
