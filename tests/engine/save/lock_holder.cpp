// Holds a save file locked, as another program might: opens it in exclusive
// locking mode, writes "locked" to the ready file, waits, then lets go.
//   lock_holder SAVE_PATH MILLISECONDS READY_FILE
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SAVE_PATH MILLISECONDS READY_FILE\n", argv[0]);
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK) return 1;
    // In exclusive locking mode the lock a transaction takes stays until the connection closes.
    if (sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN IMMEDIATE; COMMIT; SELECT count(*) FROM sqlite_master;",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "lock_holder: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    std::ofstream(argv[3]) << "locked\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
    sqlite3_close(db);
    return 0;
}
