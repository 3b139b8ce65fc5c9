/*
 * Shows one page at a time and tracks it in active_. Tab indexes count only pages with tabVisible,
 * so they are not indexes into pages_. User actions pass through tabFromView, which lets
 * setActivePage switch the pages and then runs onChange.
 */
#include <widgets/page_control.h>

#include <algorithm>

namespace ql::ui {

void PageControl::addPage(TabSheet& page) {
    const Rect& r = bounds();
    // A control of 300 by 200 gives a page at 4, 28 of 292 by 168.
    page.setBounds({kMargin, kTabHeight + kMargin, r.width - 2 * kMargin, r.height - kTabHeight - 2 * kMargin});
    page.anchors = AnchorLeft | AnchorTop | AnchorRight | AnchorBottom;
    add(page);
    pages_.push_back(&page);
    const bool first = !active_ && page.tabVisible;
    if (first) active_ = &page;
    page.setVisible(first);
}

std::vector<TabSheet*> PageControl::tabPages() const {
    std::vector<TabSheet*> out;
    for (TabSheet* p : pages_)
        if (p->tabVisible) out.push_back(p);
    return out;
}

int PageControl::activeTabIndex() const {
    const std::vector<TabSheet*> tabs = tabPages();
    const auto at = std::find(tabs.begin(), tabs.end(), active_);
    // -1 when no page is active or the active one has lost its tab.
    return at == tabs.end() ? -1 : static_cast<int>(at - tabs.begin());
}

void PageControl::setActivePage(TabSheet& page) {
    if (!page.tabVisible || &page == active_) return;
    // The new page shows before the old one goes, so the control is never empty.
    page.setVisible(true);
    if (active_) active_->setVisible(false);
    active_ = &page;
    notify(Change::Selection);
}

void PageControl::tabFromView(int tabIndex) {
    const std::vector<TabSheet*> tabs = tabPages();
    if (tabIndex < 0 || tabIndex >= static_cast<int>(tabs.size()) ||
        tabs[static_cast<std::size_t>(tabIndex)] == active_)
        return;
    setActivePage(*tabs[static_cast<std::size_t>(tabIndex)]);
    if (onChange) onChange();
}

void PageControl::stepFromView(int direction) {
    const auto tabs = static_cast<int>(tabPages().size());
    if (tabs < 2 || direction == 0) return;
    const int from = std::max(activeTabIndex(), 0);
    // Adding tabs keeps the remainder from being negative: back from tab 0 of 3, -1 becomes 2, the
    // last tab.
    tabFromView(((from + (direction > 0 ? 1 : -1)) % tabs + tabs) % tabs);
}

} // namespace ql::ui
