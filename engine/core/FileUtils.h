#pragma once
// Finding and reading asset files along the search paths, and the writable directory.
//
// A relative name is looked up under the asset root, then under each added search path in the
// order they were added ("hd" or "sd", then "font_ttf"); the first existing file wins. Absolute
// names are used as they are.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kb {

class FileUtils {
public:
    static FileUtils& getInstance();

    // asset root and search paths
    /// The folder the assets were generated into; also the first search path.
    void setAssetRoot(const std::string& root);
    const std::string& getAssetRoot() const { return assetRoot; }
    /// Appends a search path; relative paths are taken under the asset root.
    void addSearchPath(const std::string& path);
    void setSearchPaths(const std::vector<std::string>& paths);
    /// Changes whenever the asset root or the search paths change: a cache of looked-up paths
    /// made under one value is stale under another.
    unsigned getSearchPathsGeneration() const { return searchPathsGeneration; }
    /// The resolved search paths in lookup order, the asset root first.
    std::vector<std::string> getSearchPaths() const;

    // lookup and reading
    /// The full path of the first match along the search paths, or "" when there is none.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    /// The whole file as text; nullopt (and one log line) when it cannot be found or read.
    std::optional<std::string> getStringFromFile(const std::string& filename) const;
    /// The whole file as bytes; nullopt (and one log line) when it cannot be found or read.
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& filename) const;

    // writing
    /// The folder the game may write to, without a trailing slash; created on first use.
    /// Desktop default: $XDG_DATA_HOME/kobrisk (or ~/.local/share/kobrisk). Always absolute.
    std::string getWritablePath() const;
    /// A relative path is taken against the working directory, never the asset root.
    void setWritablePath(const std::string& path);
    /// Writes through a temporary file and a rename, so readers see the old or the new content.
    static bool writeFileAtomically(const std::string& path, const std::string& content);
    static bool copyFile(const std::string& from, const std::string& to);
    /// Where an unreadable file is kept aside before a new one is written:
    /// "<path>.broken-<UTC yyyymmdd-hhmmss>" by the clock, with "-2", "-3"... when that is taken.
    static std::string keptAsideName(const std::string& path);

    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
    /// A path given on the command line, made absolute against the working directory and
    /// normalised ("a/../b" → "b"); "" stays "". Resolved once at start, so a later lookup never
    /// takes it relative to the asset root.
    static std::string absoluteFromWorkingDirectory(const std::string& path);
    static std::string joinPath(const std::string& a, const std::string& b);
    static std::string directoryOf(const std::string& path);

private:
    std::string assetRoot = ".";
    std::vector<std::string> searchPaths;
    unsigned searchPathsGeneration = 0;
    mutable std::string writablePath;
};

}  // namespace kb
