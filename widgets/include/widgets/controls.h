// The controls' base and the simple controls of the widget models. Every control's state lives here;
// a backend view (Win32, or none in tests) draws it and reports the user's actions back through the
// models' methods.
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
    TopMost,
    Mask // a list's masked column or its revealed row
};

// The kind of a control, by which a backend makes the view that draws it.
enum class ControlKind {
    Label,
    Picture,
    Button,
    Edit,
    CheckBox,
    HotKeyEdit,
    Panel,
    ComboBox,
    ListView,
    Form,
    PageControl
};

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
    // The short help that the control offers (a tooltip). A control has its tooltip when it has a
    // hint as its view is made; the text may change later.
    std::string hint;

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
    bool isDefault = false;  // Enter presses it
    bool isCancel = false;   // Esc presses it
    bool handCursor = false; // the mouse over it shows the hand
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
    // Empties the edit with its text zeroed where it lay (a password typed, a secret shown).
    void clearSecret();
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
    // The user ticked or unticked the box: fires onClick.
    void checkedFromView(bool c);
    std::function<void()> onClick;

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
    // The focus left the box.
    void exitFromView() {
        if (onExit) onExit();
    }
    bool editable = true;
    int maxLength = 0; // the most characters that can be typed into the edit field; 0: no limit
    // A pick is reported when the list closes or the box loses the focus, not at each arrow key that
    // moves the selection on the way (for a box whose change is slow or has effects, as a drive's).
    bool reportOnChoice = false;
    std::function<void()> onChange;
    std::function<void()> onExit;

private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
    std::string text_;
};

} // namespace ql::ui
