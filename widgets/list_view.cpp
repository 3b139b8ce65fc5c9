/*
 * Holds the rows of a list with their selection and check marks, and places them by the text of
 * one column while sorting is on. Calls that add, replace, remove or reorder rows drop the current
 * row, because indexes may have shifted, and then notify the view. The methods that add or replace
 * single rows return where they landed, and callers must go on with that index. The FromView
 * methods take the user's actions and run the program's callbacks, which the plain setters don't.
 * before() and resort() have to agree on the order, since new rows are placed by binary search
 * among rows that resort() arranged.
 */
#include <widgets/list_view.h>

#include <platform/text.h>

#include <algorithm>
#include <numeric>

namespace ql::ui {

// A row without the sort column counts as having an empty text there. Descending swaps the two
// texts instead of negating the result, so equal texts are still not before each other, as the
// binary searches need.
bool ListView::before(const Row& a, const Row& b) const {
    // With every comparison false, upper_bound returns the end, so a new row goes last.
    if (sortColumn_ == maskedColumn_) return false; // hidden texts tell nothing, not even their order
    const auto c = static_cast<std::size_t>(sortColumn_);
    const std::string_view x = c < a.size() ? a[c] : std::string_view();
    const std::string_view y = c < b.size() ? b[c] : std::string_view();
    return descending_ ? lessIgnoringCase(y, x) : lessIgnoringCase(x, y);
}

// Returns the old index of each row by its new place: order[p] is where the row now at p was.
// Dropping the current row and notifying the view are left to the caller.
std::vector<std::size_t> ListView::resort() {
    // A whole sort compares each row many times: each row's key is made once, and the keys compared.
    // The keys share one buffer; ends[i] is where row i's key ends in it.
    const auto c = static_cast<std::size_t>(sortColumn_);
    std::string keys;
    // The reserve is only an estimate. Longer keys may still move the buffer, which does no harm
    // because key() makes its views after the last key is appended.
    keys.reserve(rows_.size() * 64);
    std::vector<std::size_t> ends(rows_.size());
    const bool masked = sortColumn_ == maskedColumn_; // every key empty: the rows keep their order
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!masked)
            appendSortKeyIgnoringCase(keys, c < rows_[i].cells.size() ? rows_[i].cells[c] : std::string_view());
        ends[i] = keys.size();
    }
    const auto key = [&](std::size_t i) {
        // With the ends 3, 3 and 8, key 1 is empty and key 2 takes the bytes from 3 up to 8.
        const std::size_t from = i == 0 ? 0 : ends[i - 1];
        return std::string_view(keys).substr(from, ends[i] - from);
    };
    std::vector<std::size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Descending swaps the keys rather than reversing the result, so rows with equal keys keep
    // their order in both directions.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return descending_ ? key(b) < key(a) : key(a) < key(b); });
    std::vector<Item> sorted;
    sorted.reserve(rows_.size());
    // Each index occurs once in order, so no row is moved from twice.
    for (std::size_t i : order) sorted.push_back(std::move(rows_[i]));
    rows_ = std::move(sorted);
    return order;
}

int ListView::addRow(Row cells) {
    // A short row is filled up with empty cells to the number of columns; a longer one keeps its
    // extra cells.
    cells.resize(std::max(cells.size(), columns->size()));
    auto at = rows_.end();
    // upper_bound puts the new row after those with an equal key.
    if (sorted)
        at = std::upper_bound(rows_.begin(), rows_.end(), cells,
                              [this](const Row& r, const Item& item) { return before(r, item.cells); });
    at = rows_.insert(at, Item{std::move(cells), false, false});
    currentRow_ = -1;
    notify(Change::Items);
    return static_cast<int>(at - rows_.begin());
}

std::vector<int> ListView::addRows(std::vector<Row> rows) {
    std::vector<int> at(rows.size());
    const std::size_t had = rows_.size();
    // A few rows go to their places one by one (a binary search each); many are appended and the list
    // sorted once, which keeps rows of equal keys in their order: the old ones first, then the new ones
    // as given, as one by one would place them.
    const bool fewRows = rows.size() * 16 <= had;
    // In a list of 1000 rows, up to 62 new ones are placed singly (62 * 16 = 992); 63 make 1008
    // and take the whole sort.
    if (sorted && fewRows) {
        for (std::size_t j = 0; j < rows.size(); ++j) {
            rows[j].resize(std::max(rows[j].size(), columns->size()));
            const auto it = std::upper_bound(rows_.begin(), rows_.end(), rows[j],
                                             [this](const Row& r, const Item& item) { return before(r, item.cells); });
            const int index = static_cast<int>(it - rows_.begin());
            // Inserting pushes down the new rows placed earlier at or after this index: with the
            // first at 4 and the second going to 2, the results become 5 and 2.
            for (std::size_t k = 0; k < j; ++k)
                if (at[k] >= index) ++at[k];
            at[j] = index;
            rows_.insert(it, Item{std::move(rows[j]), false, false});
        }
    } else {
        rows_.reserve(had + rows.size());
        for (Row& r : rows) {
            r.resize(std::max(r.size(), columns->size()));
            rows_.push_back(Item{std::move(r), false, false});
        }
        for (std::size_t j = 0; j < at.size(); ++j) at[j] = static_cast<int>(had + j);
        if (sorted && !rows.empty()) {
            // Old indexes from had on are the new rows. With had 2 and the order 2, 0, 1, the one
            // new row is at place 0.
            const std::vector<std::size_t> order = resort();
            for (std::size_t p = 0; p < order.size(); ++p)
                if (order[p] >= had) at[order[p] - had] = static_cast<int>(p);
        }
    }
    currentRow_ = -1;
    notify(Change::Items);
    return at;
}

// The index must be that of an existing row; it isn't checked. The row keeps its selection and
// check marks even when it moves.
int ListView::setRow(int index, Row cells) {
    cells.resize(std::max(cells.size(), columns->size()));
    auto at = rows_.begin() + index;
    if (sorted) {
        // The other rows are in order already: the row leaves its place and goes in where it now belongs.
        Item item{std::move(cells), at->selected, at->checked};
        // Erasing invalidates the iterator, so the marks are saved in item first and the place is
        // searched afresh.
        rows_.erase(at);
        at = std::upper_bound(rows_.begin(), rows_.end(), item.cells,
                              [this](const Row& r, const Item& i) { return before(r, i.cells); });
        at = rows_.insert(at, std::move(item));
    } else {
        at->cells = std::move(cells);
    }
    currentRow_ = -1;
    notify(Change::Items);
    return static_cast<int>(at - rows_.begin());
}

void ListView::deleteRow(int index) {
    rows_.erase(rows_.begin() + index);
    currentRow_ = -1;
    notify(Change::Items);
}

void ListView::clear() {
    // The rows may hold secrets: each one's text is zeroed, and the rows' own buffer is given back,
    // where the short texts held inside the rows lay.
    for (Item& i : rows_) i.cells.wipe();
    std::vector<Item>().swap(rows_);
    if (revealed_) revealed_->wipe();
    revealed_.reset();
    currentRow_ = -1;
    notify(Change::Items);
}

void ListView::setRows(std::vector<Row> rows) {
    currentRow_ = -1;
    rows_.clear();
    rows_.reserve(rows.size());
    for (Row& r : rows) {
        r.resize(std::max(r.size(), columns->size()));
        rows_.push_back(Item{std::move(r), false, false});
    }
    if (sorted) resort();
    notify(Change::Items);
}

void ListView::setSelected(int index, bool selected) {
    // In a single-selection list, selecting a row first deselects the others; deselecting touches
    // only the row given.
    if (!multiSelect && selected)
        for (Item& i : rows_) i.selected = false;
    rows_[static_cast<std::size_t>(index)].selected = selected;
    notify(Change::Selection);
}

void ListView::selectAll() {
    if (!multiSelect) return;
    for (Item& i : rows_) i.selected = true;
    notify(Change::Selection);
}

void ListView::clearSelection() {
    for (Item& i : rows_) i.selected = false;
    notify(Change::Selection);
}

int ListView::selectedCount() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Item& i) { return i.selected; }));
}

int ListView::firstSelected() const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].selected) return static_cast<int>(i);
    return -1;
}

// Indexes out of range are skipped. The view isn't notified, as the selection came from it.
void ListView::selectionFromView(const std::vector<int>& selectedRows) {
    for (Item& i : rows_) i.selected = false;
    for (int r : selectedRows)
        if (r >= 0 && r < rowCount()) rows_[static_cast<std::size_t>(r)].selected = true;
    if (onSelectionChanged) onSelectionChanged();
}

// The indexes must be valid. The first one given becomes the current row, so 5, 2 makes row 5
// current; an empty list leaves none.
void ListView::selectRows(const std::vector<int>& indexes) {
    for (Item& i : rows_) i.selected = false;
    for (int r : indexes) rows_[static_cast<std::size_t>(r)].selected = true;
    currentRow_ = indexes.empty() ? -1 : indexes.front();
    notify(Change::Selection);
    if (currentRow_ >= 0) notify(Change::Current);
}

void ListView::setChecked(int index, bool checked) {
    Item& item = rows_[static_cast<std::size_t>(index)];
    // No change, no notice to the view.
    if (item.checked == checked) return;
    item.checked = checked;
    notify(Change::Checked);
}

void ListView::setAllChecked(bool checked) {
    for (Item& i : rows_) i.checked = checked;
    notify(Change::Checked);
}

int ListView::checkedCount() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const Item& i) { return i.checked; }));
}

void ListView::toggleCheckedFromView(int index) {
    if (!checkBoxes || index < 0 || index >= rowCount()) return;
    Item& item = rows_[static_cast<std::size_t>(index)];
    item.checked = !item.checked;
    // The view is told before the callback runs, and the callback may change the list again.
    notify(Change::Checked);
    if (onItemChecked) onItemChecked(index);
}

void ListView::clickedFromView(int column) {
    // A click outside the columns counts as one on column 0.
    clickedColumn_ = column >= 0 && column < static_cast<int>(columns->size()) ? column : 0;
    if (onClick) onClick();
}

// Sorts at once, whatever sorted says; that flag decides how later rows are placed.
void ListView::sortBy(int column, bool descending) {
    currentRow_ = -1;
    sortColumn_ = column;
    descending_ = descending;
    resort();
    notify(Change::Items);
}

// A new column starts ascending; the same column again turns the direction round.
void ListView::columnClicked(int column) { sortBy(column, column == sortColumn_ ? !descending_ : false); }

void ListView::setMaskedColumn(int column) {
    if (column == maskedColumn_) return;
    // Must be worked out before maskedColumn_ changes, since both the old and the new masked
    // column matter. Unmasking the sort column sorts by its texts; masking it keeps the rows in
    // their present order.
    const bool reorder = sorted && (sortColumn_ == column || sortColumn_ == maskedColumn_);
    maskedColumn_ = column;
    notify(Change::Mask);
    if (reorder) {
        currentRow_ = -1;
        resort();
        notify(Change::Items);
    }
}

void ListView::setRevealed(std::optional<Row> row) {
    if (row == revealed_) return;
    revealed_ = std::move(row);
    // Without a masked column, a revealed row changes nothing on the screen.
    if (maskedColumn_ >= 0) notify(Change::Mask);
}

std::string_view ListView::shownText(int row, int column) const {
    const Row& cells = this->row(row);
    const std::string_view text = column >= 0 && static_cast<std::size_t>(column) < cells.size()
                                      ? cells[static_cast<std::size_t>(column)]
                                      : std::string_view();
    // The revealed row is matched by its cells, not by its index, so it stays revealed after a
    // sort, and rows with identical cells are revealed together.
    if (column != maskedColumn_ || text.empty() || (revealed_ && *revealed_ == cells)) return text;
    return kMask;
}

} // namespace ql::ui
