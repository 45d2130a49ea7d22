/*
 * Tests the tip jar screen against a scripted store. Each test builds a ScriptedTipJar, which
 * installs a root Resolver serving one InAppPurchase adaptor over that store, then a Stack that
 * shows a window and pushes the screen by scene name. The scripted store records product requests
 * and payments, so a test answers or fails a request, or delivers a transaction, and then reads
 * the laid-out form back through formTexts. Tests declare ScriptedTipJar before Stack, so C++
 * destroys the window and its screens before the root container is cleared and observing stops.
 */
#include "scanner/UseFakeCamera.h"
#include "support/StdoutCapture.h"

#include "platform/runtime/Bundle.h"
#include "platform/runtime/PlatformServices.h"
#include "platform/runtime/Resolver.h"
#include "platform/store/StoreError.h"
#include "screens/ScreenScenes.h"
#include "screens/ScreenServices.h"
#include "screens/signin/QRScannerViewController.h"
#include "screens/tipjar/IAPButton.h"
#include "screens/tipjar/IAPDisabledView.h"
#include "screens/tipjar/InAppPurchase.h"
#include "screens/tipjar/TipJarView.h"
#include "screens/tipjar/TipJarViewController.h"
#include "screens/tipjar/TipJarViewModel.h"
#include "support/ScriptedStore.h"
#include "uikit/BarButtonItem.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/SceneRegistry.h"
#include "uikit/StackView.h"
#include "uikit/Window.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <thread>

using namespace signet;
using testing::oneTimeProduct;
using testing::ScriptedPaymentQueue;
using testing::ScriptedStore;
using testing::subscriptionProduct;

// Lets QTest data columns and QFETCH carry a vector of products, which layout_data and layout
// need.
Q_DECLARE_METATYPE(std::vector<signet::StoreProduct>)

namespace {

// Expected first entry of every laid-out form.
const QString kExplanation =
    QStringLiteral("Signet is free. If it is useful to you, a tip helps keep it going. A "
                   "tip unlocks nothing: every feature is already yours.");
// The only text expected from the disabled view.
const QString kDisabled =
    QStringLiteral("In App Purchases are disabled on this device.  There are other ways to "
                   "support ongoing development that you can find online");
// A one-month period, which the subscription rows expect to read as "every 1 month".
const SubscriptionPeriod kMonthly{1, SubscriptionPeriodUnit::Month};

// The form's column as texts: each label's text, each product button's title.
QStringList formTexts(const ZyFormView& view) {
    QStringList texts;
    // A view whose stack is not built yet yields an empty list; noAnswerLeavesTheViewEmpty relies
    // on this.
    if (!view.wholePageStackView())
        return texts;
    for (QWidget* widget : view.wholePageStackView()->arrangedSubviews()) {
        // Button titles are wrapped in brackets so expected lists tell buttons from labels, e.g.
        // "[Give $0.99]". Widgets that are neither are skipped.
        if (auto* button = qobject_cast<IAPButton*>(widget))
            texts << QStringLiteral("[") + button->title(ControlState::Normal) + QStringLiteral("]");
        else if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
    }
    return texts;
}

// The adaptor of the process, over a scripted store, while it lives; the tip jar's screens made by
// name use it.
struct ScriptedTipJar {
    std::shared_ptr<ScriptedStore> store = std::make_shared<ScriptedStore>();
    std::shared_ptr<InAppPurchase> adaptor = InAppPurchase::make(store, Bundle::main());
    Resolver container;

    ScriptedTipJar() {
        adaptor->startObserving();
        // The factory returns this same adaptor each time, so every screen resolved during the
        // test shares it and its store.
        container.registerService<std::shared_ptr<InAppPurchase>>([adaptor = adaptor] { return adaptor; });
        // The root container is held by pointer, so the destructor must clear it before this
        // member is destroyed.
        Resolver::setRootContainer(&container);
    }
    // Undoes the constructor's steps in reverse order.
    ~ScriptedTipJar() {
        Resolver::setRootContainer(nullptr);
        adaptor->stopObserving();
    }
    // A copy would clear the root container and stop the shared adaptor when it dies, while the
    // original still relies on both.
    ScriptedTipJar(const ScriptedTipJar&) = delete;
    ScriptedTipJar& operator=(const ScriptedTipJar&) = delete;
};

// A window whose navigation stack starts with a plain screen, so screens can be pushed and popped.
struct Stack {
    Window window;
    NavigationController* navigation = nullptr;

    Stack() {
        // The plain root stays beneath the tip jar, so popping the tip jar leaves a valid top
        // screen.
        auto root = std::make_unique<NavigationController>(std::make_unique<ViewController>());
        // The raw pointer is taken before ownership moves into the window.
        navigation = root.get();
        window.setRootViewController(std::move(root));
        window.resize(430, 800);
        window.show();
    }
    TipJarViewController* pushTipJar() {
        navigation->pushViewController(
            SceneRegistry::instantiate(QStringLiteral("Main"), QStringLiteral("TipJarViewController")),
            false);
        // Null if the scene is not a TipJarViewController; callers check this with QVERIFY.
        auto* tipJar = qobject_cast<TipJarViewController*>(navigation->topViewController());
        if (tipJar)
            tipJar->view();
        return tipJar;
    }
};

} // namespace

class TipJarViewControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void layout_data();
    void layout();
    void aSecondUpdateReplacesTheForm();
    void anAnswerFromAnotherThreadIsLaidOutOnTheMainThread();
    void noAnswerLeavesTheViewEmpty_data();
    void noAnswerLeavesTheViewEmpty();
    void aTapBuysAndOnlyPrintsTheOutcome_data();
    void aTapBuysAndOnlyPrintsTheOutcome();
    void reopeningMakesANewViewModelAndRequest();
    void theLinuxStoreShowsTheDisabledView();
    void theScannersTipJarButtonOpensIt();
};

void TipJarViewControllerTest::initTestCase() {
    // Scenes must be registered before SceneRegistry::instantiate can make the tip jar by name.
    // The fake camera lets the scanner screen in the last test open without a device.
    registerScreenScenes();
    ocelot::testing::useFakeCamera();
}

void TipJarViewControllerTest::layout_data() {
    QTest::addColumn<std::vector<StoreProduct>>("products");
    QTest::addColumn<QStringList>("form");

    const QString oneTime = QStringLiteral("One Time Tips");
    const QString recurring = QStringLiteral("Recurring Subscription Tips");
    // Shows that the recurring heading is laid out even with no subscriptions, and that one-time
    // buttons keep the store's order.
    QTest::newRow("one-time products only")
        << std::vector<StoreProduct>{oneTimeProduct(QStringLiteral("tip.small"), QStringLiteral("0.99")),
                                     oneTimeProduct(QStringLiteral("tip.large"), QStringLiteral("9.99"))}
        << QStringList{kExplanation, oneTime, QStringLiteral("[Give $0.99]"), QStringLiteral("[Give $9.99]"),
                       recurring};
    // Grouped by kind, each group in the store's order.
    QTest::newRow("a monthly subscription first")
        << std::vector<StoreProduct>{subscriptionProduct(QStringLiteral("tip.monthly"),
                                                         QStringLiteral("2.99"), kMonthly),
                                     oneTimeProduct(QStringLiteral("tip.small"), QStringLiteral("0.99"))}
        << QStringList{kExplanation, oneTime, QStringLiteral("[Give $0.99]"), recurring,
                       QStringLiteral("[Give $2.99 every 1 month]")};
    // A price that cannot be formatted leaves nothing after "Give " in the title.
    QTest::newRow("an unformattable price")
        << std::vector<StoreProduct>{oneTimeProduct(QStringLiteral("tip.odd"), QStringLiteral("n/a"))}
        << QStringList{kExplanation, oneTime, QStringLiteral("[Give ]"), recurring};
}

void TipJarViewControllerTest::layout() {
    QFETCH(std::vector<StoreProduct>, products);
    QFETCH(QStringList, form);
    ScriptedTipJar tipJar;
    // The answer is scripted before the push, so the request the screen makes on loading gets it.
    tipJar.store->answerWith(products);
    Stack stack;
    TipJarViewController* controller = stack.pushTipJar();
    QVERIFY(controller);
    QCOMPARE(controller->title(), QStringLiteral("Tip Jar"));
    auto* view = qobject_cast<TipJarView*>(controller->mainView());
    QVERIFY(view);
    // Every identifier of the bundle's file was asked for.
    QCOMPARE(tipJar.store->requests().size(), std::size_t(1));
    // Exactly one request, carrying four product identifiers.
    QCOMPARE(tipJar.store->requests().front()->productIdentifiers().size(), 4);

    // QTRY_COMPARE keeps running the event loop until the form matches, since the layout arrives
    // through events.
    QTRY_COMPARE(formTexts(*view), form);
}

void TipJarViewControllerTest::aSecondUpdateReplacesTheForm() {
    ScriptedTipJar tipJar;
    tipJar.store->answerWith(
        {oneTimeProduct(QStringLiteral("tip.small"), QStringLiteral("0.99")),
         subscriptionProduct(QStringLiteral("tip.monthly"), QStringLiteral("2.99"), kMonthly)});
    Stack stack;
    auto* view = qobject_cast<TipJarView*>(stack.pushTipJar()->mainView());
    QTRY_COMPARE(view->findChildren<IAPButton*>().size(), 2);
    const QStringList first = formTexts(*view);

    // A second update with the same products must rebuild the form, not append to it: still two
    // buttons, the same texts and a single explanation label.
    NotificationCenter::defaultCenter().post(TipJarViewModel::kUpdated);
    QTRY_VERIFY(view->findChildren<IAPButton*>().size() == 2 && formTexts(*view) == first &&
                view->findChildren<QLabel*>(QStringLiteral("explanationLabel")).size() == 1);
}

void TipJarViewControllerTest::anAnswerFromAnotherThreadIsLaidOutOnTheMainThread() {
    ScriptedTipJar tipJar;
    Stack stack;
    auto* view = qobject_cast<TipJarView*>(stack.pushTipJar()->mainView());
    // Records the thread that posts the update notification.
    QThread* posted = nullptr;
    const NotificationObservation watching = NotificationCenter::defaultCenter().addObserver(
        TipJarViewModel::kUpdated, [&posted](const Notification&) { posted = QThread::currentThread(); });
    // The store answers on a separate thread; joining first means the only remaining work is
    // whatever was posted back to the main thread.
    std::thread store([request = tipJar.store->requests().at(0)] {
        request->respond({oneTimeProduct(QStringLiteral("tip.small"), QStringLiteral("0.99"))});
    });
    store.join();
    QTRY_COMPARE(view->findChildren<IAPButton*>().size(), 1);
    // The update must be posted on the application's main thread, not on the answering thread.
    QCOMPARE(posted, QCoreApplication::instance()->thread());
}

void TipJarViewControllerTest::noAnswerLeavesTheViewEmpty_data() {
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("printed");
    QTest::newRow("no products") << false << QStringLiteral("No In-App Purchases were found.");
    QTest::newRow("request failed")
        << true << QStringLiteral("Unable to fetch available In-App Purchase products at the moment.");
}

void TipJarViewControllerTest::noAnswerLeavesTheViewEmpty() {
    QFETCH(bool, fails);
    QFETCH(QString, printed);
    ScriptedTipJar tipJar;
    Stack stack;
    auto* view = qobject_cast<TipJarView*>(stack.pushTipJar()->mainView());
    // Capture starts after the push and before the answer, so only the outcome's printout is seen.
    signet::testing::StdoutCapture output;
    int updates = 0;
    const NotificationObservation counting = NotificationCenter::defaultCenter().addObserver(
        TipJarViewModel::kUpdated, [&updates](const Notification&) { ++updates; });
    const auto request = tipJar.store->requests().at(0);
    // The failing row uses a StoreError; the other row answers with no products. Both must only
    // print.
    if (fails)
        request->fail(StoreError(QStringLiteral("network"), 3, QStringLiteral("offline")));
    else
        request->respond({});

    QTRY_VERIFY(output.text().contains(printed.toUtf8()));
    // Flushes any queued update before counting, so a zero count means that no update was posted.
    QCoreApplication::processEvents();
    QCOMPARE(updates, 0);
    QVERIFY(formTexts(*view).isEmpty());
}

void TipJarViewControllerTest::aTapBuysAndOnlyPrintsTheOutcome_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<bool>("printsTheProduct");

    // A purchase prints the product identifier; a cancellation prints a message that must not
    // contain it.
    QTest::newRow("purchased") << int(PaymentTransactionState::Purchased) << QStringLiteral("tip.small")
                               << true;
    QTest::newRow("cancelled") << int(PaymentTransactionState::Failed)
                               << QStringLiteral("In-App Purchase process was cancelled.") << false;
}

void TipJarViewControllerTest::aTapBuysAndOnlyPrintsTheOutcome() {
    QFETCH(int, state);
    QFETCH(QString, printed);
    QFETCH(bool, printsTheProduct);
    ScriptedTipJar tipJar;
    tipJar.store->answerWith({oneTimeProduct(QStringLiteral("tip.small"), QStringLiteral("0.99"))});
    Stack stack;
    auto* view = qobject_cast<TipJarView*>(stack.pushTipJar()->mainView());
    QTRY_COMPARE(view->findChildren<IAPButton*>().size(), 1);
    const QStringList before = formTexts(*view);

    signet::testing::StdoutCapture output;
    // The click must add exactly one payment for the tapped product to the scripted queue.
    QTest::mouseClick(view->findChildren<IAPButton*>().front(), Qt::LeftButton);
    const auto payments = tipJar.store->queue().payments();
    QCOMPARE(payments.size(), std::size_t(1));
    QCOMPARE(payments.front().productIdentifier(), QStringLiteral("tip.small"));
    std::optional<StoreError> error;
    // A cancelled purchase is delivered as Failed, carrying a PaymentCancelled error.
    if (PaymentTransactionState(state) == PaymentTransactionState::Failed)
        error = StoreError(StoreError::Code::PaymentCancelled, QStringLiteral("You cancelled."));
    tipJar.store->queue().deliver(
        {ScriptedPaymentQueue::transaction(payments.front(), PaymentTransactionState(state), error)});

    QTRY_VERIFY(output.text().contains(printed.toUtf8()));
    const QByteArray text = output.text();
    // The identifier appears only in the purchased row; in both rows the form stays as it was.
    QCOMPARE(text.contains("tip.small"), printsTheProduct);
    QCOMPARE(formTexts(*view), before);
}

void TipJarViewControllerTest::reopeningMakesANewViewModelAndRequest() {
    ScriptedTipJar tipJar;
    Stack stack;
    TipJarViewController* first = stack.pushTipJar();
    // A weak_ptr, so the test does not keep the first view model alive.
    const std::weak_ptr<TipJarViewModel> firstModel = first->viewModel();
    QPointer<QWidget> firstView = first->mainView();
    stack.navigation->popViewController(false);
    // The first view is deleted later, so the test waits for the QPointer to become null.
    QTRY_VERIFY(firstView.isNull());

    TipJarViewController* second = stack.pushTipJar();
    // Reopening must send a second request rather than reuse the first.
    QCOMPARE(tipJar.store->requests().size(), std::size_t(2));
    QVERIFY(second->viewModel());
    QVERIFY(second->viewModel() != firstModel.lock());
    // The new screen is laid out by the answer to its own request.
    tipJar.store->requests().at(1)->respond(
        {oneTimeProduct(QStringLiteral("tip.small"), QStringLiteral("0.99"))});
    QTRY_COMPARE(second->mainView()->findChildren<IAPButton*>().size(), 1);
}

void TipJarViewControllerTest::theLinuxStoreShowsTheDisabledView() {
    // The registrations the application makes.
    Resolver container;
    // With the real registrations, InAppPurchase::shared() must return the registered adaptor.
    registerPlatformServices(container);
    registerScreenServices(container);
    Resolver::setRootContainer(&container);
    // Clears the root container on every exit, including a failed QVERIFY that returns early.
    const auto restore = qScopeGuard([] { Resolver::setRootContainer(nullptr); });
    const auto registered = container.optional<std::shared_ptr<InAppPurchase>>();
    QVERIFY(registered && *registered);
    QCOMPARE(InAppPurchase::shared(), *registered);
    Stack stack;
    TipJarViewController* controller = stack.pushTipJar();
    QVERIFY(controller);
    // With purchases disabled the screen has no view model and shows IAPDisabledView, whose form
    // is only the disabled text.
    QVERIFY(!controller->viewModel());
    auto* view = qobject_cast<IAPDisabledView*>(controller->mainView());
    QVERIFY(view);
    QCOMPARE(formTexts(*view), QStringList{kDisabled});
}

void TipJarViewControllerTest::theScannersTipJarButtonOpensIt() {
    ScriptedTipJar tipJar;
    Window window;
    // The scanner screen is the root here, so its navigation item holds the tip jar button.
    auto navigation = std::make_unique<NavigationController>(std::make_unique<QRScannerViewController>());
    NavigationController* stack = navigation.get();
    window.setRootViewController(std::move(navigation));
    window.show();
    BarButtonItem* button = stack->topViewController()->navigationItem().leftBarButtonItem();
    QVERIFY(button);
    QCOMPARE(button->title(), QStringLiteral("Tip Jar"));
    // Triggering the button must push the tip jar; QTRY waits until it is on top.
    button->trigger();
    QTRY_VERIFY(qobject_cast<TipJarViewController*>(stack->topViewController()));
}

// QTEST_MAIN makes a widget application, which the windows and views here need.
QTEST_MAIN(TipJarViewControllerTest)
#include "TipJarViewControllerTest.moc"
