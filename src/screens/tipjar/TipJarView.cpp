/*
 * Lays out the tip-jar form. Construction subscribes to the view model's update notification, and
 * each notification queues layoutProducts on the main thread. layoutProducts rebuilds the whole
 * column from viewModel's products. A button's click is re-emitted as buyProduct with the button,
 * from which the controller reads the product.
 */
#include "screens/tipjar/TipJarView.h"

#include "screens/tipjar/IAPButton.h"
#include "screens/tipjar/TipJarTexts_p.h"
#include "screens/tipjar/TipJarViewModel.h"
#include "uikit/MainThread.h"
#include "uikit/ViewStyle.h"
#include "widgets/Theme.h"

#include <QLabel>

namespace signet {

namespace {

// Shared styling for every text in the form: plain text, wrapped and centred.
QLabel* makeLabel(const QString& objectName, const QString& text) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    applyStyle(*label, labelStyle());
    label->setText(text);
    return label;
}

} // namespace

TipJarView::TipJarView(QWidget* parent)
    : ZyFormView(parent) {
    setBackgroundColor(*this, themeBackgroundColor());
    observeModel();
}

TipJarView::TipJarView(const QRect& frame, QWidget* parent)
    : ZyFormView(frame, parent) {
    setBackgroundColor(*this, themeBackgroundColor());
    observeModel();
}

// The observation is a member: it is removed before the widget is torn down.
TipJarView::~TipJarView() = default;

void TipJarView::observeModel() {
    modelUpdated_ = NotificationCenter::defaultCenter().addObserver(
        TipJarViewModel::kUpdated, [this](const Notification&) { updateViewfromViewModel(); });
}

void TipJarView::updateViewfromViewModel() {
    // The widgets are touched only inside the queued call on the main thread, with this as its
    // context.
    asyncOnMain(this, [this] { layoutProducts(); });
}

void TipJarView::layoutProducts() {
    // With no view model set, the form keeps whatever it showed before.
    if (!viewModel)
        return;
    const QString give = tipJarText(QStringLiteral("Give"));
    std::vector<QWidget*> views{
        makeLabel(QStringLiteral("explanationLabel"), tipJarText(QStringLiteral("TipJarExplaination"))),
        makeLabel(QStringLiteral("oneTimeHeading"), tipJarText(QStringLiteral("One Time Tips")))};
    // One-time tips come first, in model order. The subscription heading follows even when no
    // product is a subscription.
    for (const auto& product : viewModel->model.products)
        if (!product.susbcription)
            views.push_back(makeButton(product.appStoreProduct, give + QLatin1Char(' ') + product.price));
    views.push_back(makeLabel(QStringLiteral("subscriptionHeading"),
                              tipJarText(QStringLiteral("Recurring Subscription Tips"))));
    const QString every = tipJarText(QStringLiteral("every"));
    // A subscription's title joins Give, price, every and period with spaces, such as "Give $0.99
    // every 1 month" in English.
    for (const auto& product : viewModel->model.products)
        if (product.susbcription)
            views.push_back(makeButton(product.appStoreProduct,
                                       give + QLatin1Char(' ') + product.price + QLatin1Char(' ') + every +
                                           QLatin1Char(' ') + product.subscriptionPeriod));
    // The form replaces any column laid out before, buttons and all.
    layoutForm(views);
}

IAPButton* TipJarView::makeButton(const StoreProduct& product, const QString& title) {
    auto* button = new IAPButton(product);
    button->setObjectName(QStringLiteral("iapButton"));
    applyStyle(*button, buttonStyle());
    button->setTitle(title);
    // The slot has this as its context, so it no longer runs once the view is destroyed; it emits
    // the button itself.
    connect(button, &Button::clicked, this, [this, button] { Q_EMIT buyProduct(button); });
    return button;
}

} // namespace signet
