/*
 * Shows one child screen at a time in a stacked widget above a QTabBar whose tabs mirror each
 * child's tab bar item. Children are handed to addChild and tracked by index, and selected_ stays
 * -1 until a tab is chosen. Before the view loads, selecting only records the index, and
 * rebuildTabs shows that child later. The rebuilding_ flag keeps the bar's currentChanged signal,
 * raised while tabs are rebuilt or set from code, from re-entering selection. Appearance calls
 * bracket each switch only while the controller is appeared.
 */
#include "uikit/TabBarController.h"

#include "uikit/LiveViewControllers_p.h"
#include "uikit/TabBarItem.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace signet {

TabBarController::TabBarController() = default;
TabBarController::~TabBarController() = default;

void TabBarController::loadView() {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    content_ = new QStackedWidget(view);
    tabBar_ = new QTabBar(view);
    tabBar_->setObjectName(QStringLiteral("tabBar"));
    tabBar_->setShape(QTabBar::RoundedSouth);
    tabBar_->setExpanding(true);
    tabBar_->setDocumentMode(true);
    tabBar_->setDrawBase(!translucent_);
    layout->addWidget(content_, 1);
    layout->addWidget(tabBar_);
    connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) {
        if (!rebuilding_)
            setSelectedIndex(index);
    });
    setView(view);
    rebuildTabs();
}

QTabBar& TabBarController::tabBar() {
    view();
    return *tabBar_;
}

void TabBarController::setTabBarTranslucent(bool translucent) {
    translucent_ = translucent;
    if (tabBar_)
        tabBar_->setDrawBase(!translucent);
}

std::vector<ViewController*> TabBarController::viewControllers() const {
    return liveViewControllers(tabs_);
}

ViewController* TabBarController::selectedViewController() const {
    if (selected_ < 0 || selected_ >= static_cast<int>(tabs_.size()))
        return nullptr;
    return tabs_[static_cast<std::size_t>(selected_)].data();
}

std::vector<ViewController*> TabBarController::appearanceChildren() const {
    if (ViewController* selected = selectedViewController())
        return {selected};
    return {};
}

void TabBarController::setViewControllers(std::vector<std::unique_ptr<ViewController>> controllers, bool) {
    ViewController* oldSelected = selectedViewController();
    // The old tab begins disappearing before the children are replaced; the matching end comes
    // once it has left tabs_.
    if (isAppeared())
        beginAppearanceTransition(oldSelected, false, false);
    std::vector<ViewController*> old = viewControllers();
    tabs_.clear();
    for (auto& c : controllers)
        if (c)
            tabs_.emplace_back(addChild(std::move(c)));
    // Resetting this stops select(0) from treating whatever child now sits at the old index as the
    // one being deselected.
    selected_ = -1;
    if (isAppeared())
        endAppearanceTransition(oldSelected);
    for (ViewController* c : old)
        releaseLater(removeChild(c));
    rebuildTabs();
    if (!tabs_.empty())
        select(0);
}

void TabBarController::setSelectedIndex(int index) {
    // Out-of-range indices and the current index are ignored, so a tab bar signal that echoes the
    // selection does nothing.
    if (index < 0 || index >= static_cast<int>(tabs_.size()) || index == selected_)
        return;
    select(index);
}

void TabBarController::setSelectedViewController(ViewController* controller) {
    // A pointer that is not among the tabs changes nothing.
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i] == controller)
            setSelectedIndex(static_cast<int>(i));
}

void TabBarController::select(int index) {
    ViewController* oldSelected = selectedViewController();
    ViewController* newSelected = tabs_[static_cast<std::size_t>(index)].data();
    selected_ = index;
    // Before the view loads, only the index is stored; rebuildTabs in loadView then shows that
    // child.
    if (!isViewLoaded())
        return;
    const bool appeared = isAppeared();
    if (appeared) {
        beginAppearanceTransition(oldSelected, false, false);
        beginAppearanceTransition(newSelected, true, false);
    }
    QWidget* newView = newSelected->view();
    // A child's view joins the stack the first time it is selected and stays there after that.
    if (content_->indexOf(newView) < 0)
        content_->addWidget(newView);
    content_->setCurrentWidget(newView);
    rebuilding_ = true;
    tabBar_->setCurrentIndex(index);
    rebuilding_ = false;
    if (appeared) {
        endAppearanceTransition(oldSelected);
        endAppearanceTransition(newSelected);
    }
}

void TabBarController::rebuildTabs() {
    if (!tabBar_)
        return;
    rebuilding_ = true;
    while (tabBar_->count() > 0)
        tabBar_->removeTab(0);
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        ViewController* c = tabs_[i].data();
        TabBarItem& item = c->tabBarItem();
        // Doubling '&' keeps a literal ampersand in a title from becoming a mnemonic marker.
        const int index = tabBar_->addTab(
            item.image(), QString(item.title()).replace(QLatin1Char('&'), QStringLiteral("&&")));
        tabBar_->setTabData(index, item.tag());
        // Drops the connection made by the previous rebuild, so each change of an item triggers
        // one rebuild, not one per earlier rebuild.
        QObject::disconnect(&item, nullptr, this, nullptr);
        connect(&item, &TabBarItem::changed, this, [this] { rebuildTabs(); });
    }
    // Removing and adding tabs moves the bar's current index, so it is set back to the stored
    // selection.
    if (selected_ >= 0)
        tabBar_->setCurrentIndex(selected_);
    rebuilding_ = false;
    if (ViewController* selected = selectedViewController()) {
        QWidget* selectedView = selected->view();
        if (content_->indexOf(selectedView) < 0)
            content_->addWidget(selectedView);
        content_->setCurrentWidget(selectedView);
    }
}

} // namespace signet
