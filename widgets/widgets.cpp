/*
 * Holds the state of the controls, menus, forms and timers, independent of the platform's windows.
 * A setter stores the new value and then notifies the attached view with the kind of change. The
 * methods ending in FromView carry the user's input the other way: they store it and run the
 * handler, but do not send the change back to the window it came from. Handlers run inside the
 * call that triggers them. Buttons of a dialog only set the form's modalResult, which the modal
 * loop watches.
 */
#include <widgets/widgets.h>

#include <platform/secure_text.h>
#include <platform/text.h>

#include <algorithm>
#include <numeric>

namespace ql::ui {

// Only exceptions derived from std::exception end here; others pass on to the caller. What the
// handler did before it threw stays done.
void runGuarded(Dialogs& dialogs, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        dialogs.message(MessageKind::Error, e.what(), MessageButtons::Ok);
    }
}

void Control::setVisible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    notify(Change::Visible);
}

void Control::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    notify(Change::Enabled);
}

void Control::setBounds(Rect r) {
    if (bounds_ == r) return;
    bounds_ = r;
    notify(Change::Bounds);
}

void Control::setFont(Font f) {
    if (font_ == f) return;
    font_ = std::move(f);
    notify(Change::Font);
}

void Label::setText(std::string t) {
    text_ = std::move(t);
    notify(Change::Text);
}

void Button::setCaption(std::string c) {
    caption_ = std::move(c);
    notify(Change::Text);
}

void Button::click() {
    if (enabled() && visible() && onClick) onClick();
}

// Runs onChange for text set by the program too. The comparison also ends the recursion when an
// onChange handler sets the same text again, as text_ is stored before the handler runs.
void Edit::setText(std::string t) {
    if (text_ == t) return;
    text_ = std::move(t);
    notify(Change::Text);
    if (onChange) onChange();
}

void Edit::clearSecret() {
    const bool had = !text_.empty();
    if (had) {
        // The view's own copy is written over with blanks first, in place, before it empties.
        std::fill(text_.begin(), text_.end(), ' ');
        // The view takes the blanks as a text of the same length, so six characters are
        // overwritten by six blanks; the second notification then shows the empty text.
        notify(Change::Text);
    }
    wipeText(text_);
    notify(Change::Text);
    // Decided by the value taken before the wipe, because text_ can no longer tell. Clearing an
    // empty field does not run onChange.
    if (had && onChange) onChange();
}

void Edit::textFromView(std::string t) {
    if (text_ == t) return;
    text_ = std::move(t);
    if (onChange) onChange();
}

void CheckBox::setCaption(std::string c) {
    caption_ = std::move(c);
    notify(Change::Text);
}

void CheckBox::setChecked(bool c) {
    checked_ = c;
    notify(Change::Checked);
}

// The state is stored before onClick, so the handler reads the new one. setChecked, the program's
// way in, notifies the view and leaves onClick alone.
void CheckBox::checkedFromView(bool c) {
    checked_ = c;
    if (onClick) onClick();
}

namespace {
unsigned withHotKeyRule(std::uint8_t key, unsigned modifiers) {
    // A bare key, or one with Shift alone, would take ordinary typing away as a global shortcut.
    // ModShift becomes Shift, Ctrl and Alt together, while ModCtrl alone stays as it is.
    if (key && (modifiers == 0 || modifiers == ModShift)) modifiers |= ModCtrl | ModAlt;
    return modifiers;
}
} // namespace

void HotKeyEdit::setHotKey(std::uint8_t key, unsigned modifiers) {
    key_ = key;
    // Key 0 means no shortcut, so no modifiers are kept with it. Others are stored as given: the
    // Ctrl+Alt rule is applied only to keys coming from the view.
    modifiers_ = key ? modifiers : 0;
    notify(Change::Text);
}

void HotKeyEdit::hotKeyFromView(std::uint8_t key, unsigned modifiers) {
    key_ = key;
    modifiers_ = withHotKeyRule(key, modifiers);
}

void TrayIcon::setActive(bool a) {
    if (a == active_) return;
    active_ = a;
    if (view_) view_->changed(Change::Visible);
}

void TrayIcon::setToolTip(const std::string& t) {
    // Cut to the first 62 bytes; a shorter or empty text is kept whole.
    toolTip_ = t.substr(0, 62);
    if (view_) view_->changed(Change::Text);
}

// ComboBox

void ComboBox::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    // The old index belonged to the replaced rows. text_ is not touched, so an editable box keeps
    // its text across a refill.
    itemIndex_ = -1;
    notify(Change::Items);
}

void ComboBox::insertItem(int index, std::string item) {
    // An index out of range is moved to the nearest end: -1 inserts at the front, one past the
    // count appends.
    index = std::clamp(index, 0, itemCount());
    items_.insert(items_.begin() + index, std::move(item));
    // Keeps the same row selected. With row 2 selected, inserting at 1 or at 2 moves the selection
    // to 3; no selection (-1) is below every clamped index and stays.
    if (itemIndex_ >= index) ++itemIndex_;
    notify(Change::Items);
}

void ComboBox::deleteItem(int index) {
    if (index < 0 || index >= itemCount()) return;
    items_.erase(items_.begin() + index);
    // Deleting the selected row leaves none selected; deleting one above it moves the index down,
    // so 3 becomes 2 when row 1 goes.
    if (itemIndex_ == index)
        itemIndex_ = -1;
    else if (itemIndex_ > index)
        --itemIndex_;
    notify(Change::Items);
}

void ComboBox::setItem(int index, std::string item) {
    if (index < 0 || index >= itemCount()) return;
    items_[static_cast<std::size_t>(index)] = std::move(item);
    // The selected row's text is also the box's text and must follow the new wording.
    if (index == itemIndex_) text_ = items_[static_cast<std::size_t>(index)];
    notify(Change::Items);
}

int ComboBox::indexOf(const std::string& text) const {
    for (int i = 0; i < itemCount(); ++i) {
        if (equalIgnoringCase(items_[static_cast<std::size_t>(i)], text)) return i;
    }
    return -1;
}

void ComboBox::setItemIndex(int index) {
    // An index outside the list counts as no selection and empties the text as well.
    itemIndex_ = index >= 0 && index < itemCount() ? index : -1;
    text_ = itemIndex_ >= 0 ? items_[static_cast<std::size_t>(itemIndex_)] : std::string();
    notify(Change::Selection);
}

void ComboBox::setText(std::string t) {
    text_ = std::move(t);
    itemIndex_ = -1;
    // The comparison is exact, unlike indexOf, and the loop runs on, so the last of several equal
    // rows is selected. Without a match the text stays and the index is -1.
    for (int i = 0; i < itemCount(); ++i)
        if (items_[static_cast<std::size_t>(i)] == text_) itemIndex_ = i;
    notify(Change::Text);
}

void ComboBox::itemIndexFromView(int index) {
    itemIndex_ = index >= 0 && index < itemCount() ? index : -1;
    text_ = itemIndex_ >= 0 ? items_[static_cast<std::size_t>(itemIndex_)] : std::string();
    if (onChange) onChange();
}

void ComboBox::textFromView(std::string t) {
    text_ = std::move(t);
    // Typed text is free text: no row is looked up, even if one reads the same.
    itemIndex_ = -1;
    if (onChange) onChange();
}

// Menus

MenuItem& MenuItem::add(std::string itemCaption, std::string itemName, std::function<void()> click) {
    // Each item is allocated on its own, so the returned reference stays valid when later
    // additions make the vector grow.
    items.push_back(std::make_unique<MenuItem>(std::move(itemCaption), std::move(itemName)));
    items.back()->onClick = std::move(click);
    return *items.back();
}

// Looks at the item itself first, then depth first through its children; of several items with one
// name the first found wins.
MenuItem* MenuItem::find(const std::string& itemName) {
    if (name == itemName) return this;
    for (auto& child : items)
        if (MenuItem* found = child->find(itemName)) return found;
    return nullptr;
}

// Form

void Form::setCaption(std::string c) {
    caption_ = std::move(c);
    notify(Change::Text);
}

void Form::setBorder(BorderStyle b) {
    if (border_ == b) return;
    border_ = b;
    notify(Change::Border);
}

void Form::setClientSize(std::optional<Size> s) {
    if (clientSize_ == s) return;
    clientSize_ = s;
    notify(Change::Bounds);
}

void Form::makeDialog(std::string c, int clientWidth, int clientHeight, BorderStyle style) {
    setCaption(std::move(c));
    border_ = style;
    centerOnShow = true;
    designClientWidth = clientWidth;
    designClientHeight = clientHeight;
    // The outer size until the view has measured the frame.
    setBounds({0, 0, clientWidth, clientHeight});
    setClientSize(Size{clientWidth, clientHeight});
}

void Form::addOkCancel(Button& ok, Button& cancel, int left, int top) {
    ok.setCaption("OK");
    ok.isDefault = true;
    ok.setBounds({left, top, 78, 27});
    // The handlers capture the form, so it must outlive any click. Setting modalResult ends the
    // loop in showModal, which then hides the form.
    ok.onClick = [this] { modalResult = ModalResult::Ok; };
    cancel.setCaption("Cancel");
    cancel.isCancel = true;
    // Cancel starts 86 to the right of OK, whose width is 78, leaving a gap of 8: with left at
    // 100, OK ends at 178 and Cancel begins at 186.
    cancel.setBounds({left + 86, top, 78, 27});
    cancel.onClick = [this] { modalResult = ModalResult::Cancel; };
    add(ok);
    add(cancel);
}

void Form::setWindowState(WindowState s) {
    if (state_ == s) return;
    state_ = s;
    notify(Change::Bounds);
}

void Form::windowStateFromView(WindowState s) {
    if (state_ == s) return;
    state_ = s;
    // The state is stored by now, so onMinimize sees a minimised form.
    if (s != WindowState::Minimized || !onMinimize) return;
    onMinimize();
    // Minimising hid the form: it is no longer a minimised window, and it comes back restored.
    if (!visible()) state_ = WindowState::Normal;
}

void Form::show() {
    if (visible()) return;
    setVisible(true);
    if (onShow) onShow();
}

void Form::hide() {
    if (!visible()) return;
    setVisible(false);
    if (onHide) onHide();
}

void Form::close() {
    bool canClose = true;
    if (onCloseQuery) onCloseQuery(canClose);
    if (!canClose) return;
    // A modal form closed without an answer counts as cancelled. Were the result left at None,
    // showModal would keep looping with its form hidden.
    if (modal && modalResult == ModalResult::None) modalResult = ModalResult::Cancel;
    hide();
    if (onClose) onClose();
}

void Form::boundsFromView(Rect r) {
    // Kept without telling the view back: it is where the window already is.
    ControlView* v = view();
    attach(nullptr);
    setBounds(r);
    attach(v);
}

void Form::setFocus(Control& c) {
    focused_ = &c;
    if (c.view()) c.view()->changed(Change::Focus);
}

namespace {
// The shown controls of a panel and of the panels in it, in the order they were added.
void shownControls(const Panel& panel, std::vector<Control*>& out) {
    for (Control* c : panel.children()) {
        // Skipping a hidden panel also skips its contents, since the recursion below is not
        // reached.
        if (!c->visible()) continue;
        out.push_back(c);
        if (auto* p = dynamic_cast<Panel*>(c)) shownControls(*p, out);
    }
}

bool isMnemonicOf(const Label& label, char letter) {
    const std::string& t = label.text();
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != '&') continue;
        // The first single "&" decides, whatever follows later. In "R&&D &name" the pair is
        // stepped over and the letter is n. A "&" at the very end marks nothing, as the loop stops
        // before it.
        if (t[i + 1] != '&') return startsWithIgnoringCase(std::string_view(t).substr(i + 1), std::string(1, letter));
        ++i; // "&&" is a plain "&"
    }
    return false;
}
} // namespace

Control* Form::mnemonicTarget(char letter) const {
    std::vector<Control*> shown;
    shownControls(*this, shown);
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        auto* label = dynamic_cast<Label*>(*it);
        if (!label || !label->mnemonic || !isMnemonicOf(*label, letter)) continue;
        // The list is flat, so the target may lie in a later panel. The search does not wrap
        // round, and with nothing to focus after the first matching label no other label is tried.
        auto next = std::find_if(it + 1, shown.end(), [](Control* c) {
            return c->tabStop() && c->enabled() && !dynamic_cast<Label*>(c) && !dynamic_cast<Panel*>(c);
        });
        return next == shown.end() ? nullptr : *next;
    }
    return nullptr;
}

namespace {
// Depth first in the order of adding. Hidden or disabled buttons are passed over, so a later
// usable one can answer instead.
Button* findButton(const Panel& panel, bool wantDefault) {
    for (Control* c : panel.children()) {
        if (auto* b = dynamic_cast<Button*>(c);
            b && b->visible() && b->enabled() && (wantDefault ? b->isDefault : b->isCancel))
            return b;
        if (auto* p = dynamic_cast<Panel*>(c); p && p->visible())
            if (Button* b = findButton(*p, wantDefault)) return b;
    }
    return nullptr;
}
} // namespace

void Form::pressDefault() {
    if (Button* b = findButton(*this, true)) b->click();
}

void Form::pressCancel() {
    // A true result means onEscape has dealt with the key, and no button is pressed.
    if (onEscape && onEscape()) return;
    if (Button* b = findButton(*this, false)) b->click();
}

void Timer::setEnabled(bool on) {
    if (on == enabled()) return;
    if (on) {
        // The callback captures this timer, so it must be stopped before the object goes. onTimer
        // is looked up at each tick and may be replaced while the timer runs.
        id_ = timers_.start(interval_, [this] {
            if (onTimer) onTimer();
        });
    } else {
        timers_.stop(*id_);
        id_.reset();
    }
}

} // namespace ql::ui
