// One row of a table view; the table hands rows that scrolled out back through dequeueCell().
#pragma once

#include "engine/scene/node.h"

namespace vexa {

class TableViewCell : public Node {
public:
    static constexpr long kInvalidIndex = -1;
    static RefPtr<TableViewCell> create() { return makeRef<TableViewCell>(); }
    bool init() override { return true; }
    const char* getTypeName() const override { return "TableViewCell"; }
    long getIdx() const { return idx_; }
    void setIdx(long idx) { idx_ = idx; }
    /// Called when the cell is recycled.
    virtual void reset() { idx_ = kInvalidIndex; }

private:
    long idx_ = kInvalidIndex;
};

}  // namespace vexa
