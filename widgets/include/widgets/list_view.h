// The report list of the widget models: rows of texts, sorted, selected and ticked.
#pragma once

#include "controls.h"
#include "list_row.h"

#include <optional>
#include <string>
#include <vector>

namespace ql::ui {

struct Column {
    std::string caption;
    int width = 80;
    friend bool operator==(const Column&, const Column&) = default;
};

// A report-style list over rows of texts: several rows selectable, sorted by text.
class ListView : public Control {
public:
    using Control::Control;
    using Row = ListRow;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::ListView; }

    Property<std::vector<Column>> columns{*this, Change::Columns};
    bool multiSelect = true;
    bool boldHeader = false;
    // With sorted on, rows stay in order of sortColumn (ascending unless descending), also after a row is added or set.
    bool sorted = false;
    // A check box in front of every row; a row's tick travels with it when the rows are sorted.
    bool checkBoxes = false;
    bool gridLines = false; // lines between the rows and columns, as a grid has
    int rowHeight = 0;      // the rows' height in logical units; 0: as the font makes them
    // The columns share the list's width: whenever the list's width changes, each column keeps its
    // share of the whole, so that no horizontal scroll bar is needed.
    bool fitColumns = false;

    [[nodiscard]] int rowCount() const { return static_cast<int>(rows_.size()); }
    [[nodiscard]] const Row& row(int index) const { return rows_[static_cast<std::size_t>(index)].cells; }
    // Adds a row; with sorting it lands in its sorted place. Returns its index.
    int addRow(Row cells);
    // Adds rows in one step, one change for the view, where they land as addRow one after the other
    // would put them (with sorting, each after the rows equal to it). Returns their indexes in the order
    // given.
    std::vector<int> addRows(std::vector<Row> rows);
    // Sets a row; with sorting it moves to its sorted place. Returns its new index.
    int setRow(int index, Row cells);
    void deleteRow(int index);
    // Every row goes, its texts zeroed where they lay, and the rows' memory is given back.
    void clear();
    void setRows(std::vector<Row> rows);

    [[nodiscard]] bool isSelected(int index) const { return rows_[static_cast<std::size_t>(index)].selected; }
    void setSelected(int index, bool selected);
    void selectAll();
    void clearSelection();
    [[nodiscard]] int selectedCount() const;
    // The first selected row in list order, or -1.
    [[nodiscard]] int firstSelected() const;
    // The view reports the user's selection.
    void selectionFromView(const std::vector<int>& selectedRows);
    // Selects exactly these rows and makes the first the current one: it takes the keyboard's focus
    // mark and is scrolled into view.
    void selectRows(const std::vector<int>& indexes);
    void selectOnly(int index) { selectRows({index}); }
    // The row made current last, or -1 (any change of the rows forgets it).
    [[nodiscard]] int currentRow() const { return currentRow_; }

    [[nodiscard]] bool isChecked(int index) const { return rows_[static_cast<std::size_t>(index)].checked; }
    void setChecked(int index, bool checked);
    // Ticks or unticks every row.
    void setAllChecked(bool checked);
    [[nodiscard]] int checkedCount() const;
    // The user clicked a row's box (or pressed the space bar on it): its tick turns over.
    void toggleCheckedFromView(int index);

    // A click in the list: the column of the cell it hit is kept, then onClick runs.
    void clickedFromView(int column);
    [[nodiscard]] int clickedColumn() const { return clickedColumn_; }

    [[nodiscard]] int sortColumn() const { return sortColumn_; }
    [[nodiscard]] bool sortDescending() const { return descending_; }
    // A header click: sort by that column, a second click on it reverses the order.
    void columnClicked(int column);
    void sortBy(int column, bool descending);

    // A column whose texts are drawn as bullets (a password column), or -1. A row revealed draws its
    // own text there. The rows keep their real texts; only what is drawn changes. Sorted by that
    // column, the rows count as equal and keep their order, which would otherwise tell how the hidden
    // texts compare.
    [[nodiscard]] int maskedColumn() const { return maskedColumn_; }
    void setMaskedColumn(int column);
    // The row whose masked text shows, by its content, so that it stays revealed as rows move; nullopt
    // masks every row again.
    void setRevealed(std::optional<Row> row);
    [[nodiscard]] const std::optional<Row>& revealed() const { return revealed_; }
    // What the view draws in a cell: its text, or bullets in the masked column (none for empty text,
    // and always the same number, which tells nothing of the text's length).
    [[nodiscard]] std::string_view shownText(int row, int column) const;
    static constexpr std::string_view kMask =
        "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";

    MenuItem* popupMenu = nullptr; // the context menu
    std::function<void()> onClick;
    std::function<void()> onDoubleClick;
    std::function<void(int virtualKey)> onKeyDown;
    // A printable ASCII character typed in the list. True when the handler took it and moved the focus
    // elsewhere: the view then hands the character on to the control that has the focus now, instead
    // of the list's own search for a row by its first letters.
    std::function<bool(char typed)> onCharacter;
    std::function<void()> onSelectionChanged;
    std::function<void(int row)> onItemChecked;

private:
    struct Item {
        Row cells;
        bool selected = false;
        bool checked = false;
    };
    [[nodiscard]] bool before(const Row& a, const Row& b) const;
    // Sorts the rows whole, stable; returns the old index of each row in its new place.
    std::vector<std::size_t> resort();
    std::vector<Item> rows_;
    int currentRow_ = -1;
    int maskedColumn_ = -1;
    std::optional<Row> revealed_;
    int clickedColumn_ = 0;
    int sortColumn_ = 0;
    bool descending_ = false;
};

} // namespace ql::ui
