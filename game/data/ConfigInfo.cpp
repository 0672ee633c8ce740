/*
 * Keeps the player's settings as one shared in-memory record backed by a single database row. The
 * first getInstance reads the row, or inserts one from the defaults, and later calls return the
 * same object. Setters change only memory until updateConfigInfo writes the stored fields back.
 * The column names are shared constants, and the select query and the parser must agree on column
 * order.
 */
#include "data/ConfigInfo.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include "core/Log.h"
#include "data/DatabaseQuery.h"

namespace kobrisk {

namespace {

const char* const kTable = "config";
const char* const kOnMusic = "on_music";
const char* const kOnSound = "on_sound";
const char* const kIsFirst = "is_first";
const char* const kMaxLevel = "max_level";

// Owns one reference, taken in getInstance and given back in destroyInstance.
ConfigInfo* sharedRecord = nullptr;
// Handed out while the database cannot give a row, so callers never see null.
ConfigInfo* fallbackRecord = nullptr;

}  // namespace

ConfigInfo* ConfigInfo::create() { return kb::createAutoreleased<ConfigInfo>(); }

bool ConfigInfo::init() { return true; }

ConfigInfo* ConfigInfo::getInstance() {
    if (sharedRecord) return sharedRecord;

    ConfigInfoParser parser;
    auto* record = static_cast<ConfigInfo*>(executeGetOneRecord(getSelectQuery(), parser));
    if (!record) {
        // The new record supplies the row's values, so a fresh table gets 1, 1, 1, 0. Its highest
        // level is 0, not the column default of 1, as the insert names every column.
        record = ConfigInfo::create();
        // Only when the table is still empty: another copy of the game may have added the row
        // since the read, and the settings table holds one row.
        std::string insert = kb::formatString(
            "INSERT INTO %s(%s, %s, %s, %s) SELECT %d, %d, %d, %d WHERE NOT EXISTS (SELECT 1 FROM %s)", kTable,
            kOnMusic, kOnSound, kIsFirst, kMaxLevel, int(record->getTurnOnMusic()), int(record->getTurnOnSound()),
            int(record->getIsFirstTime()), record->getMaxLevel(), kTable);
        if (!executeNonQuery(insert)) {
            KB_LOGW("database", "no stored settings; using the defaults until the database can be written");
            if (!fallbackRecord) {
                // Made with new and not autoreleased, so it outlives the pool. The shared pointer
                // stays null, which is what makes the next call try the database again.
                fallbackRecord = new ConfigInfo();
                fallbackRecord->init();
            }
            return fallbackRecord;
        }
    }
    record->init();
    // The record is autoreleased; without this reference the next clearing of the pool would free
    // it while the shared pointer still named it.
    record->retain();
    sharedRecord = record;
    return sharedRecord;
}

// Pointers obtained earlier may dangle after this unless their holder retained the record.
void ConfigInfo::destroyInstance() {
    if (sharedRecord) sharedRecord->release();
    if (fallbackRecord) fallbackRecord->release();
    sharedRecord = nullptr;
    fallbackRecord = nullptr;
}

std::string ConfigInfo::getCreateTableQuery() {
    return kb::formatString(
        "CREATE TABLE IF NOT EXISTS %s (%s INTEGER DEFAULT 1,%s INTEGER DEFAULT 1,%s INTEGER DEFAULT 1,%s INTEGER "
        "DEFAULT 1);",
        kTable, kOnMusic, kOnSound, kIsFirst, kMaxLevel);
}

std::string ConfigInfo::getSelectAllQuery() { return kb::formatString("SELECT * FROM %s", kTable); }

// The parser reads these columns by position, so a change of order here must be made there too.
std::string ConfigInfo::getSelectQuery() {
    return kb::formatString("SELECT %s, %s, %s, %s FROM %s", kOnMusic, kOnSound, kIsFirst, kMaxLevel, kTable);
}

std::string ConfigInfo::getInsertQuery() const {
    return kb::formatString("INSERT INTO %s(%s, %s, %s, %s) VALUES (%d, %d, %d, %d)", kTable, kOnMusic, kOnSound,
                            kIsFirst, kMaxLevel, int(turnOnMusic), int(turnOnSound), int(isFirstTime), maxLevel);
}

std::string ConfigInfo::getUpdateQuery() const {
    return kb::formatString("UPDATE %s SET %s = %d,%s = %d,%s = %d,%s = %d", kTable, kOnMusic, int(turnOnMusic),
                            kOnSound, int(turnOnSound), kIsFirst, int(isFirstTime), kMaxLevel, maxLevel);
}

std::string ConfigInfo::getDeleteQuery() const { return kb::formatString("DELETE FROM %s", kTable); }

bool ConfigInfo::updateConfigInfo() { return executeNonQuery(getUpdateQuery()); }

// Empties the table only. The shared record keeps its values, and an update has no row to change
// until one is inserted again.
bool ConfigInfo::deleteConfigInfo() {
    executeNonQuery(getDeleteQuery());
    return true;
}

ConfigInfo* ConfigInfoParser::parse(SQLite::Statement& statement) {
    ConfigInfo* record = ConfigInfo::create();
    // Only a stored 1 turns a flag on: 0, 2 and NULL, which SQLite reads as 0, all turn it off.
    record->setTurnOnMusic(statement.getColumn(0).getInt() == 1);
    record->setTurnOnSound(statement.getColumn(1).getInt() == 1);
    record->setIsFirstTime(statement.getColumn(2).getInt() == 1);
    record->setMaxLevel(statement.getColumn(3).getInt());
    return record;
}

}  // namespace kobrisk
