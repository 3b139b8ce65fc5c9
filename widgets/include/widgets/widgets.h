// The widget models. Every control's state lives here; a backend view (Win32, or none in tests)
// draws it and reports the user's actions back through the models' methods.
#pragma once

#include "host.h"

#include <platform/timers.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ql::ui {

// Positions and sizes are in logical units of 96 per inch; the view scales them to the screen's pixels.
struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
    int width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Current: a list's current row moved (it gets the keyboard's focus mark and is scrolled into view).
// ReadOnly, PasswordChar, Columns and TopMost: a Property of that name was given a new value.
enum class Change {
    Text,
    Visible,
    Enabled,
    Bounds,
    Items,
    Selection,
    Checked,
    Font,
    Menu,
    Focus,
    Border,
    Current,
    ReadOnly,
    PasswordChar,
    Columns,
    TopMost
};

// The kind of a control, by which a backend makes the view that draws it.
enum class ControlKind { Label, Picture, Button, Edit, CheckBox, HotKeyEdit, Panel, ComboBox, ListView, Form };

// Implemented by a backend; the model tells it what changed.
class ControlView {
public:
    virtual ~ControlView() = default;
    virtual void changed(Change what) = 0;
};

struct Font {
    std::string face;  // empty: the system's dialog font
    int pointSize = 0; // 0: the system's size
    bool bold = false;
    bool underline = false;
    friend bool operator==(const Font&, const Font&) = default;
};

enum class Align { Left, Center, Right };

class Control;
class Panel;
class MenuItem;

// A setting of a control that may change while its window exists: assigning a new value tells the
// view, which applies it. It reads like the value it holds. The plain setting fields of the controls
// (multiline, align, isDefault, editable, multiSelect, showInTaskbar, ...) are creation arguments:
// the view reads them when it makes the window, so they are set before the form's view is made.
template <typename T> class Property {
public:
    Property(Control& owner, Change what, T value = T{}) : owner_(owner), what_(what), value_(std::move(value)) {}
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
    Property& operator=(T value);
    operator const T&() const { return value_; }
    [[nodiscard]] const T& get() const { return value_; }
    const T* operator->() const { return &value_; }

private:
    Control& owner_;
    Change what_;
    T value_;
};

class Control {
public:
    explicit Control(std::string name) : name_(std::move(name)) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    [[nodiscard]] virtual ControlKind kind() const = 0;

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] bool visible() const { return visible_; }
    void setVisible(bool v);
    [[nodiscard]] bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    [[nodiscard]] const Rect& bounds() const { return bounds_; }
    void setBounds(Rect r);
    void setPosition(int left, int top) { setBounds({left, top, bounds_.width, bounds_.height}); }
    [[nodiscard]] const Font& font() const { return font_; }
    void setFont(Font f);
    [[nodiscard]] bool tabStop() const { return tabStop_; }
    void setTabStop(bool t) { tabStop_ = t; }
    [[nodiscard]] Panel* parent() const { return parent_; }

    // Which edges of the parent the control keeps its distance to when the parent is resized.
    enum Anchor : unsigned { AnchorLeft = 1, AnchorTop = 2, AnchorRight = 4, AnchorBottom = 8 };
    unsigned anchors = AnchorLeft | AnchorTop;

    void attach(ControlView* view) { view_ = view; }
    [[nodiscard]] ControlView* view() const { return view_; }

protected:
    void notify(Change what) {
        if (view_) view_->changed(what);
    }

private:
    friend class Panel;
    template <typename T> friend class Property;
    std::string name_;
    bool visible_ = true, enabled_ = true, tabStop_ = true;
    Rect bounds_;
    Font font_;
    Panel* parent_ = nullptr;
    ControlView* view_ = nullptr;
};

template <typename T> Property<T>& Property<T>::operator=(T value) {
    if (value_ == value) return *this;
    value_ = std::move(value);
    owner_.notify(what_);
    return *this;
}

class Label : public Control {
public:
    using Control::Control;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::Label; }
    [[nodiscard]] const std::string& text() const { return text_; }
    void setText(std::string t);
    Align align = Align::Left;
    unsigned textColor = 0xFFFFFFFFu; // 0x00BBGGRR, or the system colour
    // "&" marks the mnemonic: Alt and that letter move the focus to the next control in tab order.
    bool mnemonic = false;

private:
    std::string text_;
};

// A picture of the program's own: the icon resource of that number, at the system's icon size.
class Picture : public Control {
public:
    using Control::Control;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::Picture; }
    int iconResource = 1;
};

class Button : public Control {
public:
    using Control::Control;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::Button; }
    [[nodiscard]] const std::string& caption() const { return caption_; }
    void setCaption(std::string c);
    bool isDefault = false; // Enter presses it
    bool isCancel = false;  // Esc presses it
    std::function<void()> onClick;
    // What a press does: nothing while disabled or hidden.
    void click();

private:
    std::string caption_;
};

class Edit : public Control {
public:
    using Control::Control;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::Edit; }
    [[nodiscard]] const std::string& text() const { return text_; }
    void setText(std::string t);
    // The user typed: the view reports the new text without being told back.
    void textFromView(std::string t);
    Property<char> passwordChar{*this, Change::PasswordChar};
    Property<bool> readOnly{*this, Change::ReadOnly};
    bool multiline = false;
    Align align = Align::Left;
    std::function<void()> onChange;

private:
    std::string text_;
};

class CheckBox : public Control {
public:
    using Control::Control;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::CheckBox; }
    [[nodiscard]] const std::string& caption() const { return caption_; }
    void setCaption(std::string c);
    [[nodiscard]] bool checked() const { return checked_; }
    void setChecked(bool c);
    void checkedFromView(bool c) { checked_ = c; }

private:
    std::string caption_;
    bool checked_ = false;
};

// A hot-key field. A key typed without a modifier, or with Shift alone, counts as Ctrl+Alt+key.
class HotKeyEdit : public Control {
public:
    using Control::Control;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::HotKeyEdit; }
    [[nodiscard]] std::uint8_t key() const { return key_; }
    [[nodiscard]] unsigned modifiers() const { return modifiers_; }
    void setHotKey(std::uint8_t key, unsigned modifiers);
    void hotKeyFromView(std::uint8_t key, unsigned modifiers);

private:
    std::uint8_t key_ = 0;
    unsigned modifiers_ = 0;
};

class Panel : public Control {
public:
    using Control::Control;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::Panel; }
    void add(Control& child) {
        child.parent_ = this;
        children_.push_back(&child);
    }
    // Adds a child in front of another one, which it then precedes in tab order; at the end when
    // `next` is not a child. Before the view is made.
    void insertBefore(Control& child, const Control& next) {
        child.parent_ = this;
        children_.insert(std::find(children_.begin(), children_.end(), &next), &child);
    }
    [[nodiscard]] const std::vector<Control*>& children() const { return children_; }
    void bringToFront() { notify(Change::Visible); }

private:
    std::vector<Control*> children_;
};

class ComboBox : public Control {
public:
    using Control::Control;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::ComboBox; }
    [[nodiscard]] const std::vector<std::string>& items() const { return items_; }
    [[nodiscard]] int itemCount() const { return static_cast<int>(items_.size()); }
    void setItems(std::vector<std::string> items);
    void insertItem(int index, std::string item);
    void addItem(std::string item) { insertItem(itemCount(), std::move(item)); }
    void deleteItem(int index);
    void setItem(int index, std::string item);
    // The first row equal to text without regard to case, or -1.
    [[nodiscard]] int indexOf(const std::string& text) const;
    [[nodiscard]] int itemIndex() const { return itemIndex_; }
    // Selects a row (or none with -1) and takes its text.
    void setItemIndex(int index);
    [[nodiscard]] const std::string& text() const { return text_; }
    void setText(std::string t);
    // The user picked or typed; fires onChange.
    void itemIndexFromView(int index);
    void textFromView(std::string t);
    bool editable = true;
    std::function<void()> onChange;

private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
    std::string text_;
};

struct Column {
    std::string caption;
    int width = 80;
    friend bool operator==(const Column&, const Column&) = default;
};

// A report-style list over rows of texts: several rows selectable, sorted by text.
class ListView : public Control {
public:
    using Control::Control;
    using Row = std::vector<std::string>;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::ListView; }

    Property<std::vector<Column>> columns{*this, Change::Columns};
    bool multiSelect = true;
    bool boldHeader = false;
    // With sorted on, rows stay in order of sortColumn (ascending unless descending), also after a row is added or set.
    bool sorted = false;

    [[nodiscard]] int rowCount() const { return static_cast<int>(rows_.size()); }
    [[nodiscard]] const Row& row(int index) const { return rows_[static_cast<std::size_t>(index)].cells; }
    // Adds a row; with sorting it lands in its sorted place. Returns its index.
    int addRow(Row cells);
    // Sets a row; with sorting it moves to its sorted place. Returns its new index.
    int setRow(int index, Row cells);
    void deleteRow(int index);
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

    [[nodiscard]] int sortColumn() const { return sortColumn_; }
    [[nodiscard]] bool sortDescending() const { return descending_; }
    // A header click: sort by that column, a second click on it reverses the order.
    void columnClicked(int column);
    void sortBy(int column, bool descending);

    MenuItem* popupMenu = nullptr; // the context menu
    std::function<void()> onClick;
    std::function<void()> onDoubleClick;
    std::function<void(int virtualKey)> onKeyDown;
    std::function<void()> onSelectionChanged;

private:
    struct Item {
        Row cells;
        bool selected = false;
    };
    [[nodiscard]] bool before(const Row& a, const Row& b) const;
    void resort();
    std::vector<Item> rows_;
    int currentRow_ = -1;
    int sortColumn_ = 0;
    bool descending_ = false;
};

class MenuItem {
public:
    explicit MenuItem(std::string caption = {}, std::string name = {})
        : caption(std::move(caption)), name(std::move(name)) {}
    std::string caption; // "-" is a separator
    std::string name;
    std::string shortcut; // shown at the right, for example "Ctrl+A"
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    std::function<void()> onClick;
    std::function<void()> onPopup; // before a submenu opens
    std::vector<std::unique_ptr<MenuItem>> items;

    MenuItem& add(std::string caption, std::string name = {}, std::function<void()> onClick = {});
    MenuItem& separator() { return add("-"); }
    [[nodiscard]] MenuItem* find(const std::string& itemName);
    void click() {
        if (enabled && onClick) onClick();
    }
};

// An icon in the notification area. The tooltip keeps its first 62 characters.
class TrayIcon {
public:
    TrayIcon() = default;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;
    [[nodiscard]] bool active() const { return active_; }
    void setActive(bool a);
    [[nodiscard]] const std::string& toolTip() const { return toolTip_; }
    void setToolTip(const std::string& t);
    MenuItem* popupMenu = nullptr;
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<void()> onRightClick;
    void attach(ControlView* view) { view_ = view; }

private:
    bool active_ = false;
    std::string toolTip_;
    ControlView* view_ = nullptr;
};

enum class WindowState { Normal, Minimized, Maximized };
// Dialog: a fixed frame and no title-bar buttons; DialogWithClose: a fixed frame with the close box;
// Single: a fixed frame with the minimise and close boxes, never maximised.
enum class BorderStyle { Sizeable, Dialog, DialogWithClose, Single };

class Form : public Panel {
public:
    // A form starts hidden; show() brings it up and runs onShow.
    explicit Form(std::string name) : Panel(std::move(name)) { setVisible(false); }
    [[nodiscard]] ControlKind kind() const override { return ControlKind::Form; }

    [[nodiscard]] const std::string& caption() const { return caption_; }
    void setCaption(std::string c);
    // A dialog's frame: fixed, centred on every show, laid out for a client area of the given size.
    void makeDialog(std::string caption, int clientWidth, int clientHeight, BorderStyle style = BorderStyle::Dialog);
    // OK (the default button) and Cancel (Esc), side by side from left, each ending the modal run.
    void addOkCancel(Button& ok, Button& cancel, int left, int top);
    [[nodiscard]] BorderStyle border() const { return border_; }
    void setBorder(BorderStyle b);
    // With a client size the window is exactly that big inside its frame, whatever the system's frame
    // measures; bounds() then holds the outer size that results. Without, bounds() is the outer size.
    [[nodiscard]] const std::optional<Size>& clientSize() const { return clientSize_; }
    void setClientSize(std::optional<Size> s);
    // The smallest client area that the user can size the window to (none when empty).
    Size minClientSize;
    bool centerOnShow = false; // every show puts the form in the middle of the screen
    bool showInTaskbar = true;
    Property<bool> topMost{*this, Change::TopMost};
    // The client area that the controls' bounds and anchors were laid out for.
    int designClientWidth = 0, designClientHeight = 0;
    unsigned backgroundColor = 0xFFFFFFFFu; // 0x00BBGGRR, or the system colour

    // The menu bar; its top-level items. The view redraws it after menuChanged().
    MenuItem menu;
    void menuChanged() { notify(Change::Menu); }

    [[nodiscard]] WindowState windowState() const { return state_; }
    void setWindowState(WindowState s);
    void windowStateFromView(WindowState s);

    // Shows and hides the form, running onShow and onHide.
    void show();
    void hide();
    // A close request (close box, Alt+F4, a menu): asks onCloseQuery, then hides and runs onClose.
    void close();
    // The view reports the window's new place after the user moved or sized it.
    void boundsFromView(Rect r);

    void setFocus(Control& c);
    [[nodiscard]] Control* focused() const { return focused_; }
    // What Alt and a letter reach: the first visible, enabled tab stop after the shown label whose
    // mnemonic the letter is (in the order the controls were added), or nullptr.
    [[nodiscard]] Control* mnemonicTarget(char letter) const;

    // Enter and Esc: the visible, enabled default or cancel button.
    void pressDefault();
    void pressCancel();

    ModalResult modalResult = ModalResult::None;
    bool modal = false;

    std::function<void()> onShow;
    std::function<void()> onHide;
    std::function<void(bool& canClose)> onCloseQuery;
    std::function<void()> onClose;
    std::function<void()> onMinimize;
    std::function<void(int id)> onHotKey;

private:
    std::string caption_;
    BorderStyle border_ = BorderStyle::Sizeable;
    std::optional<Size> clientSize_;
    WindowState state_ = WindowState::Normal;
    Control* focused_ = nullptr;
};

// A timer of the window thread: while enabled it fires every interval.
class Timer {
public:
    Timer(Timers& timers, unsigned intervalMs) : timers_(timers), interval_(intervalMs) {}
    ~Timer() { setEnabled(false); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    [[nodiscard]] bool enabled() const { return id_.has_value(); }
    void setEnabled(bool on);
    [[nodiscard]] unsigned interval() const { return interval_; }
    std::function<void()> onTimer;

private:
    Timers& timers_;
    unsigned interval_;
    std::optional<TimerId> id_;
};

} // namespace ql::ui
