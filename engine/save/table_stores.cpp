/*
 * Saves go into the table at once and are flushed outside a batch, so an outermost EndBatch writes
 * the whole batch together.
 */
#include "engine/save/table_stores.h"

#include "engine/log/log.h"

namespace eng::save {

void TableSaveStore::Write(std::string_view key, Value value) {
    table_->Set(key, std::move(value));
    if (batchDepth_ == 0) table_->Flush();
}

bool TableSaveStore::EndBatch() {
    if (batchDepth_ == 0) {
        log::Warning("{}: EndBatch without BeginBatch", table_->Description());
        return table_->Flush();
    }
    // Depth 2 becomes 1 here: no flush yet.
    if (--batchDepth_ > 0) return !table_->HasPending();
    return table_->Flush();
}

bool TableSaveStore::Commit() {
    if (batchDepth_ > 0) return !table_->HasPending();
    return table_->Flush();
}

}  // namespace eng::save
