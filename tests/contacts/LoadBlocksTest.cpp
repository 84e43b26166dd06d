// The way of a load's rows from its worker thread to the window's: each load's blocks in order,
// an older load's dropped whenever they come, and a worker never far ahead nor left waiting.
#include "contacts/load/LoadBlocks.h"
#include "data/ado/AdoTypes.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

std::vector<ado::ColumnInfo> oneColumn() {
    ado::ColumnInfo c;
    c.name = QStringLiteral("n");
    c.type = ado::adInteger;
    return {c};
}

LoadBlocks::Block blockOf(std::uint64_t generation, int rows, bool last = false) {
    auto store = std::make_unique<ado::RowStore>(oneColumn());
    for (int r = 0; r < rows; ++r)
        store->appendRow({Variant(r)});
    return {generation, std::move(store), last, std::nullopt};
}

} // namespace

TEST(LoadBlocks, AnOlderLoadsBlocksAreDroppedWhetherWaitingOrStillToCome) {
    LoadBlocks blocks;
    const std::uint64_t first = blocks.begin();
    ASSERT_TRUE(blocks.put(blockOf(first, 3)));
    ASSERT_TRUE(blocks.put(blockOf(first, 4)));
    std::vector<LoadBlocks::Block> taken = blocks.take();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].rows->rowCount(), 3); // in the order they came
    EXPECT_EQ(taken[1].rows->rowCount(), 4);

    // A reload while a block waits: the block goes, and so do those its worker still puts.
    ASSERT_TRUE(blocks.put(blockOf(first, 5)));
    const std::uint64_t second = blocks.begin();
    EXPECT_NE(second, first);
    EXPECT_FALSE(blocks.put(blockOf(first, 6)));
    EXPECT_FALSE(blocks.put(blockOf(first, 1, true)));
    EXPECT_TRUE(blocks.take().empty());
    ASSERT_TRUE(blocks.put(blockOf(second, 7, true)));
    taken = blocks.take();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_TRUE(taken[0].last);

    // Stopped (or the window closed): no load is current, none of its blocks are taken.
    const std::uint64_t third = blocks.begin();
    ASSERT_TRUE(blocks.put(blockOf(third, 2)));
    blocks.end();
    EXPECT_FALSE(blocks.put(blockOf(third, 2)));
    EXPECT_TRUE(blocks.take().empty());
    EXPECT_FALSE(blocks.waitForBlock(0ms));
}

TEST(LoadBlocks, AWorkerAheadWaitsForTheWindowAndAStopReleasesIt) {
    LoadBlocks blocks(1);
    const std::uint64_t load = blocks.begin();
    ASSERT_TRUE(blocks.put(blockOf(load, 1)));
    std::atomic<int> put{0};
    std::atomic<bool> lastAnswer{true};
    std::thread worker([&] {
        lastAnswer = blocks.put(blockOf(load, 2));
        ++put;
        lastAnswer = blocks.put(blockOf(load, 3));
        ++put;
    });
    // The worker waits: one block may wait at a time.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(put.load(), 0);
    ASSERT_EQ(blocks.take().size(), 1u);
    ASSERT_TRUE(blocks.waitForBlock(5s));
    // Its second block came; its third waits for room until the load is stopped.
    while (put.load() < 1)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(put.load(), 1);
    blocks.end();
    worker.join();
    EXPECT_EQ(put.load(), 2);
    EXPECT_FALSE(lastAnswer.load());

    // The last block never waits for room: its worker is done whatever the window does.
    const std::uint64_t next = blocks.begin();
    ASSERT_TRUE(blocks.put(blockOf(next, 1)));
    EXPECT_TRUE(blocks.put(blockOf(next, 1, true)));
    EXPECT_EQ(blocks.take().size(), 2u);
}
