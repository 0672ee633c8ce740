/*
 * Points the process at private directories for the length of one test and reaches the database
 * file from outside the game's code. The file paths, user settings and data singletons are shared
 * by the whole process, so SetUp() and TearDown() have to switch them in a fixed order. Files are
 * built through SQLiteCpp and read back through the sqlite3 shell. For the crash tests,
 * runAndKill() and report() speak a small protocol: one int per report over a pipe.
 */
#include "DataTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/Database.h>

#include "TestEnvironment.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/Ref.h"
#include "core/UserDefault.h"
#include "data/ConfigInfo.h"
#include "data/DataManager.h"
#include "data/LevelInfo.h"
#include "data/WorldConfigInfo.h"
#include "data/WorldInfo.h"

namespace fs = std::filesystem;

namespace kbtest {

namespace {
// The pool is emptied on both sides of the destruction, so neither records left over from a test
// nor any that reach the pool while the singletons go away are carried into the next one.
void forgetDataSingletons() {
    kb::AutoreleasePool::getInstance().clear();
    kobrisk::ConfigInfo::destroyInstance();
    kobrisk::DataManager::destroyInstance();
    kobrisk::WorldConfigInfo::destroyInstance();
    kb::AutoreleasePool::getInstance().clear();
}
}  // namespace

// The old paths are saved before they are replaced, and the singletons are dropped once the new
// ones are in place, so the next instance works on this test's files. A fixture that overrides
// this must call it before using databasePath().
void DataTest::SetUp() {
    auto& files = kb::FileUtils::getInstance();
    previousWritable = files.getWritablePath();
    previousAssetRoot = files.getAssetRoot();
    writableDir = makeTempDir("data-writable");
    assetDir = makeTempDir("data-assets");
    files.setWritablePath(writableDir);
    files.setAssetRoot(assetDir);
    kb::UserDefault::getInstance().reload();
    forgetDataSingletons();
}

void DataTest::TearDown() {
    forgetDataSingletons();
    auto& files = kb::FileUtils::getInstance();
    files.setWritablePath(previousWritable);
    files.setAssetRoot(previousAssetRoot);
    kb::UserDefault::getInstance().reload();
}

// Callers append more statements straight to this text, which relies on each create query ending
// in a semicolon.
std::string gameSchemaSql() {
    return kobrisk::ConfigInfo::getCreateTableQuery() + kobrisk::WorldInfo::getCreateTableQuery() +
           kobrisk::LevelInfo::getCreateTableQuery();
}

// Works on a new file and on an existing one, so tests call it again to add rows or drop tables. A
// failing statement throws, and the connection is closed on return.
void makeDatabase(const std::string& path, const std::string& sql) {
    fs::create_directories(fs::path(path).parent_path());
    SQLite::Database database(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    database.exec(sql);
}

int runAndKill(const std::function<void(int reportFd)>& work, int stopAfter, int delayUs) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        close(fds[0]);
        kb::setLogLevel(kb::LogLevel::Silent);
        work(fds[1]);
        // Leaves without running the exit handlers or flushing the stdio buffers that the child
        // copied from the test process.
        _exit(0);
    }
    // The parent must give up its own write end, or the reads below would never see the end of the
    // pipe once the child is dead.
    close(fds[1]);
    int reported = 0;
    int value = 0;
    for (int n = 0; n < stopAfter && read(fds[0], &value, sizeof value) == sizeof value; ++n) reported = value;
    if (delayUs > 0) usleep(delayUs);
    kill(child, SIGKILL);
    int status = 0;
    // Once the child is reaped, no more reports can arrive, so the loop after this drains the ones
    // sent before the kill and stops at the end of the pipe.
    waitpid(child, &status, 0);
    while (read(fds[0], &value, sizeof value) == sizeof value) reported = value;
    close(fds[0]);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";
    return reported;
}

void report(int fd, int value) {
    if (write(fd, &value, sizeof value) != sizeof value) _exit(3);
}

bool haveSqliteShell() { return std::system("sqlite3 -version > /dev/null 2>&1") == 0; }

// The SQL goes through a script file, so it needs no shell quoting. Error output is merged into
// the result, where a failing statement shows up as a text mismatch.
std::string sqliteShell(const std::string& path, const std::string& sql) {
    std::string script = makeTempDir("sqlite-script") + "/script.sql";
    writeBytes(script, sql + "\n");
    std::string command = "sqlite3 -batch '" + path + "' < '" + script + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// A missing file gives an empty string, just like an empty file; use fileExists() to tell them
// apart.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

}  // namespace kbtest
