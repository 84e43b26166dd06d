#include "contacts/load/LoadBlocks.h"

std::uint64_t LoadBlocks::begin() {
    std::lock_guard lock(mutex_);
    generation_ = ++last_;
    waiting_.clear();
    given_.clear(); // another statement's columns
    changed_.notify_all();
    return generation_;
}

void LoadBlocks::end() {
    std::lock_guard lock(mutex_);
    generation_ = 0;
    waiting_.clear();
    changed_.notify_all();
}

bool LoadBlocks::put(Block block) {
    std::unique_lock lock(mutex_);
    // The last block never waits for room: the worker is then done, whatever the window does.
    if (!block.last)
        changed_.wait(
            lock, [&] { return !current(block.generation) || waiting_.size() < waitingAtMost_; });
    if (!current(block.generation)) return false;
    waiting_.push_back(std::move(block));
    changed_.notify_all();
    return true;
}

std::vector<LoadBlocks::Block> LoadBlocks::take() {
    std::lock_guard lock(mutex_);
    std::vector<Block> taken;
    taken.reserve(waiting_.size());
    for (Block& block : waiting_) {
        if (current(block.generation)) taken.push_back(std::move(block));
    }
    waiting_.clear();
    changed_.notify_all();
    return taken;
}

bool LoadBlocks::waitForBlock(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return !waiting_.empty(); });
}

void LoadBlocks::giveBack(std::unique_ptr<ado::RowStore> rows) {
    if (!rows) return;
    std::lock_guard lock(mutex_);
    // As many as may be on their way at once; more would only hold memory.
    if (given_.size() <= waitingAtMost_) given_.push_back(std::move(rows));
}

std::unique_ptr<ado::RowStore> LoadBlocks::room() {
    std::lock_guard lock(mutex_);
    if (given_.empty()) return {};
    std::unique_ptr<ado::RowStore> rows = std::move(given_.back());
    given_.pop_back();
    return rows;
}
