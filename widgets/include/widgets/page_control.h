// Pages with tabs in the widget models.
#pragma once

#include "controls.h"

#include <vector>

namespace ql::ui {

// One page of a page control: a panel with the caption of its tab.
class TabSheet : public Panel {
public:
    explicit TabSheet(std::string name, std::string tabCaption = {})
        : Panel(std::move(name)), caption(std::move(tabCaption)) {}
    std::string caption;
    bool tabVisible = true; // false: the page has no tab and is never shown
};

// Pages with tabs, one page shown at a time. The pages fill the control below its row of tabs.
class PageControl : public Panel {
public:
    using Panel::Panel;
    [[nodiscard]] ControlKind kind() const override { return ControlKind::PageControl; }
    // Adds a page after the others; set the control's bounds first. The first page with a tab is active.
    void addPage(TabSheet& page);
    [[nodiscard]] const std::vector<TabSheet*>& pages() const { return pages_; }
    // The pages that have tabs, in order: the tab of index i shows tabPages()[i].
    [[nodiscard]] std::vector<TabSheet*> tabPages() const;
    [[nodiscard]] TabSheet* activePage() const { return active_; }
    [[nodiscard]] int activeTabIndex() const;
    // Makes a page active, as a program does: onChange does not run.
    void setActivePage(TabSheet& page);
    // The user picked a tab: that page becomes active and onChange runs.
    void tabFromView(int tabIndex);
    // The user pressed Ctrl+Tab or Ctrl+Page Down (1), Ctrl+Shift+Tab or Ctrl+Page Up (-1): the next or
    // the previous page with a tab becomes active, round from the last to the first, and onChange runs.
    void stepFromView(int direction);
    std::function<void()> onChange;
    // The height of the row of tabs, and the margin around a page.
    static constexpr int kTabHeight = 24, kMargin = 4;

private:
    std::vector<TabSheet*> pages_;
    TabSheet* active_ = nullptr;
};

} // namespace ql::ui
