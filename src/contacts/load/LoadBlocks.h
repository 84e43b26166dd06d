#pragma once

#include "data/ado/RowStore.h"
#include "shared/RuntimeError.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The blocks of rows a load reads on its worker thread, on their way to the window's thread.
// Each load has a generation: once a reload, a filter or a close begins another (or none), the
// blocks of the older one are dropped, those waiting and those still to come, and its worker
// is told to stop. At most a few blocks wait at a time: a worker ahead of the window waits.
class LoadBlocks {
public:
    struct Block {
        std::uint64_t generation = 0;
        std::unique_ptr<ado::RowStore> rows; // may be none, or hold no row
        bool last = false;                   // the load's statement has ended (or failed)
        std::optional<RuntimeError> failure; // why the load could not read on
    };

    explicit LoadBlocks(std::size_t waitingAtMost = 4) : waitingAtMost_(waitingAtMost) {}

    // Window: a new load begins; returns its generation.
    std::uint64_t begin();
    // Window: no load is current any more (stopped, or the window closes).
    void end();
    // Worker: puts a block of its load, waiting for room while the window is behind. False,
    // the block dropped, once its load is no longer current: the worker then stops.
    bool put(Block block);
    // Window: the blocks of the current load that came so far, in order.
    std::vector<Block> take();
    // Window: waits until a block of the current load is there, at most `timeout`.
    bool waitForBlock(std::chrono::milliseconds timeout);
    // Window: a block's rows, once in the recordset, go back for the worker to read into again:
    // its buffers' pages are touched already (fresh ones cost a page fault each).
    void giveBack(std::unique_ptr<ado::RowStore> rows);
    // Worker: a store given back (none when there is none).
    std::unique_ptr<ado::RowStore> room();

private:
    bool current(std::uint64_t generation) const { return generation == generation_; }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Block> waiting_;
    std::vector<std::unique_ptr<ado::RowStore>> given_;
    std::uint64_t generation_ = 0; // 0: no load
    std::uint64_t last_ = 0;       // the last generation given
    std::size_t waitingAtMost_;
};
