// The UI kit's states: base screens, a form, toasts, alerts, tabs and pages.

#include "Gallery.h"

#include "uikit/BarButtonItem.h"
#include "uikit/NavigationBar.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/PageViewControllerDataSource.h"
#include "uikit/TabBarItem.h"
#include "uikit/ViewStyle.h"
#include "uikit/Window.h"
#include "widgets/AlertPresenter.h"
#include "widgets/CopyableLabel.h"
#include "widgets/TextImage.h"
#include "widgets/Theme.h"
#include "widgets/Toast.h"
#include "widgets/ZyFormView.h"
#include "widgets/ZyPageViewController.h"
#include "widgets/ZySQRLBaseUIButton.h"
#include "widgets/ZySQRLBaseUILabel.h"
#include "widgets/ZySQRLBaseViewController.h"
#include "widgets/ZySQRLUISlider.h"
#include "widgets/ZyTabBarController.h"
#include "widgets/ZyTextView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTextStream>
#include <QVBoxLayout>

using namespace signet;

namespace {

// The stack view is centred in the view. The label gets a 300x60 minimum so word wrapping cannot
// shrink it, and the untitled button shows the default look.
class PlainScreen : public ZyBaseViewController {
protected:
    void viewDidLoad() override {
        ZyBaseViewController::viewDidLoad();
        setTitle(QStringLiteral("Plain base screen"));
        auto* layout = new QVBoxLayout(view());
        layout->addWidget(stackView(), 0, Qt::AlignCenter);
        auto* label = new ZyBaseUILabel(QRect(0, 0, 300, 60));
        label->setText(QStringLiteral("ZyBaseUILabel on a plain base screen"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setMinimumSize(300, 60);
        stackView()->addArrangedSubview(label);
        stackView()->addArrangedSubview(new ZyBaseUIButton);
    }
};

// The navigation bar is styled only when the screen sits in a navigation controller. The stretch
// after the stack keeps the controls at the top, inside 20-pixel margins.
class ThemedScreen : public ZySQRLBaseViewController {
protected:
    void viewDidLoad() override {
        ZySQRLBaseViewController::viewDidLoad();
        setTitle(QStringLiteral("Themed screen"));
        if (navigationController())
            applyStyle(navigationController()->navigationBar(), navigationBarStyle());
        navigationItem().setRightBarButtonItem(std::make_unique<BarButtonItem>(QStringLiteral("\u2699")));
        navigationItem().setLeftBarButtonItem(std::make_unique<BarButtonItem>(QStringLiteral("Tip Jar")));
        auto* layout = new QVBoxLayout(view());
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(stackView());
        layout->addStretch();

        auto* label = new ZySQRLBaseUILabel(QRect(0, 0, 400, 48));
        label->setText(QStringLiteral("Log in to bank.example <b>(plain text)</b>"));
        label->setWordWrap(true);
        label->setMinimumHeight(48);
        // Copying is enabled on this label so its shot shows that state. The bold markup in its
        // text shows how the label treats tags.
        setIsCopyingEnabled(*label, true);
        stackView()->addArrangedSubview(label);

        auto* enabled = new ZySQRLBaseUIButton;
        enabled->setTitle(QStringLiteral("Import ID from QR Code"));
        stackView()->addArrangedSubview(enabled);
        // An enabled, a disabled and an untitled button show the three looks side by side.
        auto* disabled = new ZySQRLBaseUIButton;
        disabled->setTitle(QStringLiteral("Disabled & gray"));
        disabled->setEnabled(false);
        stackView()->addArrangedSubview(disabled);
        stackView()->addArrangedSubview(new ZySQRLBaseUIButton);

        // The slider runs from 1 to 3 and sits at 2, the middle, with text images drawn at size 30
        // on both ends.
        auto* slider = new ZySQRLUISlider;
        slider->setMinimumValue(1);
        slider->setMaximumValue(3);
        slider->setValue(2);
        slider->setMinimumValueImage(renderTextImage(QStringLiteral("\u2715"), 30));
        slider->setMaximumValueImage(renderTextImage(QStringLiteral("\u25A0"), 30));
        stackView()->addArrangedSubview(slider);

        auto* text = new ZyTextView;
        text->setText(
            QStringLiteral("ZyTextView starting look: justified white text on red with rounded corners. "
                           "Screens restyle it after creation."));
        text->setScrollEnabled(false);
        stackView()->addArrangedSubview(text);
    }
};

// rows_ sets how many text fields sit between the title and the Next button. renderAppScreens uses
// 2 for a form that fits and 14 for one that must scroll.
class FormScreen : public ViewController {
public:
    explicit FormScreen(int rows)
        : rows_(rows) {}

protected:
    // The form is built in loadView because setView makes it the screen's view itself. The title,
    // each field and the button go to layoutForm in top-to-bottom order.
    void loadView() override {
        auto* form = new ZyFormView;
        setBackgroundColor(*form, themeBackgroundColor());
        std::vector<QWidget*> views;
        auto* title = new QLabel(QStringLiteral("Set your identity password"));
        applyStyle(*title, labelStyle());
        title->setWordWrap(true);
        title->setAlignment(Qt::AlignCenter);
        views.push_back(title);
        for (int i = 0; i < rows_; ++i) {
            auto* field = new QLineEdit;
            field->setPlaceholderText(QStringLiteral("Field %1").arg(i + 1));
            applyStyle(*field, textFieldStyle());
            views.push_back(field);
        }
        auto* next = new Button;
        next->setTitle(QStringLiteral("Next"));
        applyStyle(*next, buttonStyle());
        views.push_back(next);
        form->layoutForm(views);
        setView(form);
    }

private:
    int rows_;
};

// The pager is its own data source. It owns its three pages in pages, and the page controller is
// handed only raw pointers, so the vector must outlive any page shown.
class Pages : public ZyPageViewController, public PageViewControllerDataSource {
public:
    Pages()
        : ZyPageViewController(PageTransitionStyle::Scroll, PageNavigationOrientation::Horizontal) {
        // Each page is a themed base screen with one centred label, created as a child of that
        // page's view.
        for (const char* text : {"First page", "Second page", "Third page"}) {
            auto page = std::make_unique<ZySQRLBaseViewController>();
            auto* label = new ZySQRLBaseUILabel(QRect(0, 0, 300, 60), page->view());
            label->setText(QString::fromLatin1(text));
            label->setAlignment(Qt::AlignCenter);
            pages.push_back(std::move(page));
        }
        setDataSource(this);
    }
    std::vector<std::unique_ptr<ViewController>> pages;

    // The pages are searched by address. Starting at 1 means the first page, like any page not in
    // the list, has nothing before it.
    ViewController* viewControllerBefore(PageViewController&, ViewController& page) override {
        for (std::size_t i = 1; i < pages.size(); ++i)
            if (pages[i].get() == &page)
                return pages[i - 1].get();
        return nullptr;
    }
    // The loop stops one short of the end, so the last page has no page after it, and unknown
    // pages also get nullptr.
    ViewController* viewControllerAfter(PageViewController&, ViewController& page) override {
        for (std::size_t i = 0; i + 1 < pages.size(); ++i)
            if (pages[i].get() == &page)
                return pages[i + 1].get();
        return nullptr;
    }
    // The count matches the three pages, so the dots show three positions.
    int presentationCount(PageViewController&) override { return static_cast<int>(pages.size()); }
};

void renderAppScreens(Gallery& gallery) {
    // Each gallery.window call replaces the previous window, destroying it along with its screens.
    gallery.window(std::make_unique<NavigationController>(std::make_unique<PlainScreen>()));
    gallery.save(QStringLiteral("01-plain-base-screen"));

    // The themed window is kept, and the forms, toasts and alerts below all go onto its navigation
    // controller.
    Window& themed = gallery.window(std::make_unique<NavigationController>(std::make_unique<ThemedScreen>()));
    gallery.save(QStringLiteral("02-themed-screen-and-controls"));

    // The cast holds because the root was built as a NavigationController just above.
    auto* navigation = static_cast<NavigationController*>(themed.rootViewController());
    navigation->pushViewController(std::make_unique<FormScreen>(2), false);
    gallery.save(QStringLiteral("03-short-form-centred"));

    // The 14-row form is pushed over the short form and popped after its shot, so the toasts and
    // alerts below appear over the two-row form.
    navigation->pushViewController(std::make_unique<FormScreen>(14), false);
    gallery.save(QStringLiteral("04-long-form-scrolls"));
    navigation->popViewController(false);

    // The first toast gets 800 ms before its shot. The second toast is shown while the first is
    // still up, which gives the stacked picture.
    Toast::show(QStringLiteral("Options saved"), navigation->topViewController());
    pump(800);
    gallery.save(QStringLiteral("05-toast-over-form"));
    Toast::show(QStringLiteral("A longer message wraps onto several lines and the box grows upwards from its "
                               "bottom edge"),
                navigation->topViewController());
    pump(800);
    gallery.save(QStringLiteral("06-two-toasts-stacked"));
    // Three more seconds pass before the alerts, so the alert shots are taken after this pause.
    pump(3000);

    presentAlert(*navigation->topViewController(), QStringLiteral("bank.example asks"),
                 QStringLiteral("Do you want to <b>continue</b> & log in?"),
                 {QStringLiteral("Yes & go"), QStringLiteral("No")}, false);
    gallery.save(QStringLiteral("07-alert-two-buttons"));
    // The first alert is dismissed and given 50 ms before the next one is presented on the same
    // screen.
    navigation->topViewController()->dismiss(false);
    pump(50);

    // This alert has no message and passes true as the last argument; its file name marks it as
    // the alert with a cancel choice.
    presentAlert(*navigation->topViewController(), QStringLiteral("Server question"), std::nullopt,
                 {QStringLiteral("First answer"), QStringLiteral("Second answer")}, true);
    gallery.save(QStringLiteral("08-alert-with-cancel"));

    // The first tab wraps a themed screen in its own navigation controller, and the second is a
    // plain screen with a system item. The bar is made opaque before the window is shown.
    auto tabs = std::make_unique<ZyTabBarController>();
    auto first = std::make_unique<NavigationController>(std::make_unique<ThemedScreen>());
    first->tabBarItem().set(QStringLiteral("Options"), QIcon(), 2);
    auto second = std::make_unique<PlainScreen>();
    second->tabBarItem().set(TabBarSystemItem::Downloads, 1);
    tabs->tabs.push_back(std::move(first));
    tabs->tabs.push_back(std::move(second));
    tabs->setViewControllers(std::move(tabs->tabs));
    tabs->setTabBarTranslucent(false);
    gallery.window(std::move(tabs));
    gallery.save(QStringLiteral("09-tab-bar"));

    auto pages = std::make_unique<Pages>();
    Pages* pager = pages.get();
    gallery.window(std::move(pages));
    // The pager is given its first page only after it is in a window, then moved one page on, so
    // the shot shows the second page.
    pager->setViewControllers({pager->pages[0].get()}, PageNavigationDirection::Forward, false);
    pager->goToNextPage();
    gallery.save(QStringLiteral("10-pages-with-dots"));
}

// The section registers as "app", which sorts after "admin", so it runs second.
const GallerySection section(QStringLiteral("app"), renderAppScreens);

} // namespace
