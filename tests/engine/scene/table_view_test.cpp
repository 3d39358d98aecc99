// Table views: only visible rows exist, rows are reused, taps reach the delegate, drags scroll.
#include <vector>

#include "engine/scene/table_view.h"
#include "engine/support/engine_fixture.h"

namespace vexa {
namespace {

using testing::EngineTest;

class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    long count = 100;
    int created = 0;
    std::vector<long> touched, highlighted, recycled;
    Size cellSizeForTable(TableView*) override { return {640, 110}; }
    Size tableCellSizeForIndex(TableView*, long idx) override { return {640, idx == 0 ? 50.0f : 110.0f}; }
    RefPtr<TableViewCell> tableCellAtIndex(TableView* table, long idx) override {
        RefPtr<TableViewCell> cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            ++created;
        }
        cell->setTag(static_cast<int>(idx));
        return cell;
    }
    long numberOfCellsInTableView(TableView*) override { return count; }
    void tableCellTouched(TableView*, TableViewCell* c) override { touched.push_back(c->getIdx()); }
    void tableCellHighlight(TableView*, TableViewCell* c) override { highlighted.push_back(c->getIdx()); }
    void tableCellWillRecycle(TableView*, TableViewCell* c) override { recycled.push_back(c->getIdx()); }
};

class TableViewTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        table = TableView::create(&rows, {640, 500});
        table->setDelegate(&rows);
        table->setPosition(0, 100);
        scene->addChild(table.get());
        table->reloadData();
    }
    std::vector<long> shown() const {
        std::vector<long> out;
        for (const auto& c : table->getCellsUsed()) out.push_back(c->getIdx());
        return out;
    }
    Rows rows;
    RefPtr<TableView> table;
};

TEST_F(TableViewTest, FillsFromTheTopWithOnlyTheRowsInView) {
    // Row 0 is 50 high, the rest 110: 50 + 4 x 110 = 490 < 500, so rows 0 to 5 show.
    EXPECT_EQ(shown(), (std::vector<long>{0, 1, 2, 3, 4, 5}));
    const TableViewCell* first = table->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->convertToWorldSpace({0, 50}).y, 600, 1e-3) << "row 0's top edge is the view's top edge";
}

TEST_F(TableViewTest, ScrollingReusesRowsInsteadOfMakingNewOnes) {
    const int before = rows.created;
    for (int i = 1; i <= 40; ++i) table->setContentOffset({0, table->minContainerOffset().y + i * 110.0f});
    EXPECT_LE(rows.created, before + 1) << "rows leaving the view come back as new rows";
    EXPECT_FALSE(rows.recycled.empty());
    const auto now = shown();
    ASSERT_FALSE(now.empty());
    EXPECT_EQ(now.front(), 40);
    for (std::size_t i = 1; i < now.size(); ++i) EXPECT_EQ(now[i], now[i - 1] + 1);
}

TEST_F(TableViewTest, ReloadKeepsTheOffsetOnlyWhenAsked) {
    const float scrolled = table->minContainerOffset().y + 1000;
    table->setContentOffset({0, scrolled});
    table->reloadDataKeepingOffset();
    EXPECT_FLOAT_EQ(table->getContentOffset().y, scrolled);
    table->reloadData();
    EXPECT_FLOAT_EQ(table->getContentOffset().y, table->minContainerOffset().y);
    rows.count = 2;
    table->reloadDataKeepingOffset();
    EXPECT_EQ(shown(), (std::vector<long>{0, 1})) << "a shorter list stays at its top";
}

TEST_F(TableViewTest, RowsAddedAtTheEndLeaveTheRowsOnScreenInPlace) {
    table->setContentOffset({0, table->minContainerOffset().y + 10 * 110.0f});
    const std::vector<long> before = shown();
    ASSERT_FALSE(before.empty());
    const float topBefore = table->cellAtIndex(before.front())->convertToWorldSpace({0, 0}).y;
    rows.count += 25;
    table->reloadDataKeepingOffset();
    ASSERT_EQ(shown(), before) << "expected the same rows on screen after the list grew";
    EXPECT_FLOAT_EQ(table->cellAtIndex(before.front())->convertToWorldSpace({0, 0}).y, topBefore);
}

TEST_F(TableViewTest, ATapTouchesTheRowUnderTheFingerAndADragDoesNot) {
    // Row 1 spans 440..550 in the table (top 600 - 50 - 110), so y = 500 in the world.
    dispatcher()->dispatchTouch(TouchPhase::kBegan, 0, {320, 500});
    dispatcher()->dispatchTouch(TouchPhase::kEnded, 0, {321, 502});
    EXPECT_EQ(rows.touched, (std::vector<long>{1}));
    EXPECT_EQ(rows.highlighted, (std::vector<long>{1}));

    const float start = table->getContentOffset().y;
    dispatcher()->dispatchTouch(TouchPhase::kBegan, 0, {320, 300});
    for (int i = 1; i <= 10; ++i) {
        step(1.0f / 60);
        dispatcher()->dispatchTouch(TouchPhase::kMoved, 0, {320, 300 + i * 20.0f});
    }
    dispatcher()->dispatchTouch(TouchPhase::kEnded, 0, {320, 500});
    EXPECT_EQ(rows.touched.size(), 1u) << "a drag is not a tap";
    EXPECT_NEAR(table->getContentOffset().y, start + 200, 1e-3);
    stepFrames(30);
    EXPECT_GT(table->getContentOffset().y, start + 250) << "it glides on after the finger lifts";
    stepFrames(600);
    EXPECT_FALSE(table->isScrolling());
    EXPECT_LE(table->getContentOffset().y, table->maxContainerOffset().y);
}

TEST_F(TableViewTest, ADragPastTheTopSpringsBack) {
    dispatcher()->dispatchTouch(TouchPhase::kBegan, 0, {320, 500});
    dispatcher()->dispatchTouch(TouchPhase::kMoved, 0, {320, 300});
    dispatcher()->dispatchTouch(TouchPhase::kEnded, 0, {320, 300});
    EXPECT_LT(table->getContentOffset().y, table->minContainerOffset().y);
    stepFrames(120);
    EXPECT_FLOAT_EQ(table->getContentOffset().y, table->minContainerOffset().y);
}

}  // namespace
}  // namespace vexa
