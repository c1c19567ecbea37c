// Commits batches of five keys, each holding the batch number, until killed;
// reports every finished commit on the given file descriptor.
#include "engine/save/save_file.h"

#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    eng::save::SaveFile file(argv[1]);
    eng::save::ISaveStore& store = file.Store();
    const int report = std::atoi(argv[2]);
    const char* keys[] = {"k0", "k1", "k2", "k3", "k4"};
    int batch = store.LoadInt("k0", 0);
    for (;;) {
        ++batch;
        store.BeginBatch();
        for (const char* key : keys) store.SaveInt(key, batch);
        if (!store.EndBatch()) return 1;
        if (write(report, &batch, sizeof batch) != static_cast<ssize_t>(sizeof batch)) return 1;
    }
}
