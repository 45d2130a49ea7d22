#pragma once

#include "uikit/ScreenReference.h"
#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

#include <QWidget>

namespace signet {

class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;

enum class RectEdge { None = 0, Top = 1, Left = 2, Bottom = 4, Right = 8, All = 15 };
enum class ModalPresentationStyle { Automatic, FullScreen, OverFullScreen };
enum class ModalTransitionStyle { CoverVertical, CrossDissolve };

// One screen: a view loaded once on first use, told when it will and did appear or disappear, and
// placed in containers (navigation, tabs, pages) or presented over the window.
//
// Appearance follows the view being shown and hidden (never window activation); containers pass
// their own appearance on to the children they show, parents before children. A presentation is
// hosted at window level by the window's top-level widget and owned by the root of the
// presenter's containment tree (its presentation context), so it outlives a change of that root's
// content. A screen taken out of a container is released with deleteLater(), never inside the call
// that removed it.
class ViewController : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void()>;

    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Loads the view on first use (loadView, then viewDidLoad).
    QWidget* view();
    [[nodiscard]] bool isViewLoaded() const { return !view_.isNull(); }
    [[nodiscard]] QWidget* viewIfLoaded() const { return view_.data(); }
    // The screen whose view w is, or nullptr.
    [[nodiscard]] static ViewController* owning(const QWidget* w);

    [[nodiscard]] QString title() const { return title_; }
    // Also the title of the screen's navigation item.
    void setTitle(const QString& title);
    NavigationItem& navigationItem();
    TabBarItem& tabBarItem();

    [[nodiscard]] ViewController* parentViewController() const { return parent_.data(); }
    [[nodiscard]] std::vector<ViewController*> childViewControllers() const;
    // The nearest navigation / tab bar controller among the ancestors.
    [[nodiscard]] NavigationController* navigationController() const;
    [[nodiscard]] TabBarController* tabBarController() const;

    // Containment. The child's view is not placed: the container decides where it goes.
    ViewController* addChild(std::unique_ptr<ViewController> child);
    // Gives the child back to the caller; its view stays where it is.
    [[nodiscard]] std::unique_ptr<ViewController> removeChild(ViewController* child);
    // Hides the screen's view and deletes the screen later, from the event loop.
    static void releaseLater(std::unique_ptr<ViewController> controller);

    // What this screen's presentation context presents, and who presents this screen.
    [[nodiscard]] ViewController* presentedViewController() const;
    // For a screen inside a presented container, the presenter of the nearest presented ancestor.
    [[nodiscard]] ViewController* presentingViewController() const;
    // Refused, with a log line, when the presentation context already presents a screen; the
    // refused screen is released. The completion runs from the event loop.
    void present(std::unique_ptr<ViewController> controller, bool animated, Completion completion = {});
    // Dismisses what this screen presents or, when it presents nothing, this screen itself.
    void dismiss(bool animated, Completion completion = {});

    // A reference that other threads may hold (see ScreenReference).
    [[nodiscard]] ScreenReference reference() const { return ScreenReference(liveness_); }

    [[nodiscard]] bool isAppeared() const { return appearance_ == Appearance::Appeared; }

    [[nodiscard]] RectEdge edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(RectEdge edges) { edgesForExtendedLayout_ = edges; }
    [[nodiscard]] bool extendedLayoutIncludesOpaqueBars() const { return extendedLayoutIncludesOpaqueBars_; }
    void setExtendedLayoutIncludesOpaqueBars(bool includes) { extendedLayoutIncludesOpaqueBars_ = includes; }
    [[nodiscard]] ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { modalPresentationStyle_ = style; }
    [[nodiscard]] ModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { modalTransitionStyle_ = style; }
    [[nodiscard]] bool isModalInPresentation() const { return modalInPresentation_; }
    void setModalInPresentation(bool modal) { modalInPresentation_ = modal; }

protected:
    // Makes the view; the default is a plain widget. An override calls setView once.
    virtual void loadView();
    void setView(QWidget* view);
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }
    // After the view was resized or laid out again.
    virtual void viewDidLayoutSubviews() {}

    // The children a container shows, to which it passes its appearance; by default the children
    // whose views are visible.
    [[nodiscard]] virtual std::vector<ViewController*> appearanceChildren() const;
    // Containers call these around a change of the child they show: begin tells will-appear or
    // will-disappear, end tells did-appear or did-disappear. Each call happens once per change.
    static void beginAppearanceTransition(ViewController* controller, bool appearing, bool animated);
    static void endAppearanceTransition(ViewController* controller);
    // Containment of a child owned elsewhere (the pages of a page view controller).
    void addUnownedChild(ViewController* child);
    void removeUnownedChild(ViewController* child);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    friend class PresentationHost;

    ViewController* presentationContext();
    void dismissPresented(bool animated, Completion completion);

    std::shared_ptr<ScreenReference::Liveness> liveness_;
    QPointer<QWidget> view_;
    bool loading_ = false;
    QString title_;
    std::unique_ptr<NavigationItem> navigationItem_;
    std::unique_ptr<TabBarItem> tabBarItem_;
    QPointer<ViewController> parent_;
    std::vector<QPointer<ViewController>> children_;
    QPointer<ViewController> presented_;
    QPointer<ViewController> presenting_;
    bool lastAnimated_ = false;
    Appearance appearance_ = Appearance::Disappeared;
    RectEdge edgesForExtendedLayout_ = RectEdge::All;
    bool extendedLayoutIncludesOpaqueBars_ = false;
    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::Automatic;
    ModalTransitionStyle modalTransitionStyle_ = ModalTransitionStyle::CoverVertical;
    bool modalInPresentation_ = false;
};

} // namespace signet
