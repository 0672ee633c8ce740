#pragma once
// A fresh writable directory and asset root per test, the data singletons forgotten between
// tests, and ways to build and read database files the way a player's tools would.

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kbtest {

class DataTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Where the game keeps its database in this test.
    std::string databasePath() const { return writableDir + "/gamedb"; }
    /// Where the prepared database asset goes in this test.
    std::string assetDatabasePath() const { return assetDir + "/database/gamedb"; }

    std::string writableDir;
    std::string assetDir;

private:
    std::string previousWritable;
    std::string previousAssetRoot;
};

/// The three tables as the game creates them.
std::string gameSchemaSql();
/// Creates (or opens) a database file and runs the SQL on it, outside the game's code.
void makeDatabase(const std::string& path, const std::string& sql);
/// Runs the sqlite3 command-line shell on the file; its output, rows as "a|b" lines.
std::string sqliteShell(const std::string& path, const std::string& sql);
bool haveSqliteShell();

/// Runs `work` in a child process that reports progress through a pipe, and kills it (SIGKILL)
/// once `stopAfter` reports have arrived and `delayUs` more microseconds have passed. Returns
/// the last report (0 when there was none). The child must not end by itself.
int runAndKill(const std::function<void(int reportFd)>& work, int stopAfter, int delayUs);
/// Sends one progress report from the child.
void report(int fd, int value);

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

}  // namespace kbtest
