/*
 * Tests the in-app purchase adaptor against a scripted store and payment queue: reading product
 * identifiers from a property list in the bundle, fetching products, buying, restoring, and
 * registering as the queue's observer. Each test builds a `Fixture` whose adaptor is already
 * observing and which collects every line the adaptor prints. The test then plays the store's side
 * by hand, answering requests or delivering transactions, and checks the outcome the handlers got,
 * reduced to text by `outcomeText`. The last tests check price and subscription-period formatting.
 */
#include "screens/tipjar/InAppPurchase.h"
#include "platform/runtime/Bundle.h"
#include "platform/store/StoreError.h"
#include "screens/tipjar/PeriodFormatter.h"
#include "screens/tipjar/TipJarModel.h"
#include "support/ExceptionOf.h"
#include "support/ScriptedStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace signet;
using testing::exceptionOf;
using testing::ScriptedPaymentQueue;
using testing::ScriptedStore;
using State = PaymentTransactionState;
using Code = InAppPurchaseError::Code;

namespace {

// This is the shared opening of every property list written here. Callers append a body and the
// closing tag.
const QString kPlistHead =
    QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">");

// What a buy handler was given, as one comparable text: "true", "false", the adaptor's error case,
// "store:<code>", "other:<domain>:<code>" or "-" for nothing.
QString outcomeText(const std::optional<InAppPurchase::BuyResult>& result) {
    // No call of the handler at all gives "-", which is how the rows for unfinished transactions
    // expect nothing.
    if (!result)
        return QStringLiteral("-");
    if (const bool* success = std::get_if<bool>(&*result))
        return *success ? QStringLiteral("true") : QStringLiteral("false");
    const auto& error = std::get<std::exception_ptr>(*result);
    // The adaptor's own error type is checked before the store's. Of the adaptor's codes only
    // `paymentWasCancelled` gets its own text.
    if (const auto adaptor = exceptionOf<InAppPurchaseError>(error))
        return adaptor->code() == Code::paymentWasCancelled ? QStringLiteral("paymentWasCancelled")
                                                            : QStringLiteral("other adaptor error");
    // `isStoreError` separates the store's own errors from those of other domains. For example,
    // `networkError()` yields "other:network:7".
    if (const auto store = exceptionOf<StoreError>(error))
        return store->isStoreError() ? QStringLiteral("store:%1").arg(store->code())
                                     : QStringLiteral("other:%1:%2").arg(store->domain()).arg(store->code());
    return QStringLiteral("unknown error");
}

// This is the store's cancel code with a message. The rows expect the adaptor to turn it into
// `paymentWasCancelled`, printing the message for a purchase but not for a restore.
StoreError cancelled() {
    return StoreError(StoreError::Code::PaymentCancelled, QStringLiteral("You cancelled."));
}

// It is built from a domain and a number rather than a store code, so the adaptor must treat it as
// some other kind of error.
StoreError networkError() {
    return StoreError(QStringLiteral("network"), 7, QStringLiteral("The network went away."));
}

// An adaptor over a scripted store whose bundle is a temporary folder, recording what it prints.
struct Fixture {
    QTemporaryDir folder;
    // Members are initialised in declaration order. The bundle needs the folder, and the adaptor
    // needs the store and `printed`, whose lambda appends through `this`.
    Bundle bundle{QStringLiteral("test.tipjar"), folder.path()};
    std::shared_ptr<ScriptedStore> store = std::make_shared<ScriptedStore>();
    QStringList printed;
    std::shared_ptr<InAppPurchase> adaptor =
        InAppPurchase::make(store, bundle, [this](const QString& line) { printed.append(line); });

    // The adaptor observes the queue for the fixture's whole life, so deliveries reach it without
    // each test starting it.
    Fixture() { adaptor->startObserving(); }
    ~Fixture() { adaptor->stopObserving(); }

    // This writes the file under the name the adaptor looks for in the bundle folder. Writing
    // nothing leaves the file absent.
    void writeIdentifiers(const QByteArray& content) {
        QFile file(folder.filePath(QStringLiteral("IAP_Identifiers.plist")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    void writeIdentifierArray(const QStringList& identifiers) {
        QString body = kPlistHead + QStringLiteral("<array>");
        for (const QString& identifier : identifiers)
            body += QStringLiteral("<string>%1</string>").arg(identifier);
        writeIdentifiers((body + QStringLiteral("</array></plist>")).toUtf8());
    }
    ScriptedPaymentQueue& queue() { return store->queue(); }
};

} // namespace

class InAppPurchaseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void identifierFile_data();
    void identifierFile();
    void productsAnswer_data();
    void productsAnswer();
    void eachFetchGetsItsOwnAnswer();
    void purchaseOutcome_data();
    void purchaseOutcome();
    void anOutcomeInsideAddIsNotLost();
    void outcomesReachTheirOwnRequest();
    void aPurchaseFromAnEarlierRunIsOnlyFinished();
    void restore_data();
    void restore();
    void observingFollowsStartAndStop();
    void priceText_data();
    void priceText();
    void period_data();
    void period();
    void anUnknownPeriodUnitCountsAsDay();
};

// Rows: a missing file makes no request and prints nothing. Unparsable bytes print one line. In
// both cases `noProductIDsFound` is answered at once. A dictionary, or an array holding a
// non-string, still makes a request, but for no identifiers.
void InAppPurchaseTest::identifierFile_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("present");
    // A request for these identifiers, or none and noProductIDsFound at once.
    QTest::addColumn<bool>("requested");
    QTest::addColumn<QStringList>("identifiers");
    QTest::addColumn<int>("printedLines");

    const auto plist = [](const QString& body) {
        return (kPlistHead + body + QStringLiteral("</plist>")).toUtf8();
    };
    QTest::newRow("no file") << QByteArray() << false << false << QStringList() << 0;
    QTest::newRow("not a property list")
        << QByteArray("identifiers: tip") << true << false << QStringList() << 1;
    QTest::newRow("an array, duplicates collapse")
        << plist(QStringLiteral(
               "<array><string>tip.b</string><string>tip.a</string><string>tip.b</string></array>"))
        << true << true << QStringList{QStringLiteral("tip.a"), QStringLiteral("tip.b")} << 0;
    QTest::newRow("a dictionary, not an array")
        << plist(QStringLiteral("<dict><key>tip</key><string>tip.a</string></dict>")) << true << true
        << QStringList() << 0;
    QTest::newRow("an array with a number")
        << plist(QStringLiteral("<array><string>tip.a</string><integer>3</integer></array>")) << true << true
        << QStringList() << 0;
}

// With a request made, no answer may come until the store replies, and the request must already
// have been started.
void InAppPurchaseTest::identifierFile() {
    QFETCH(QByteArray, content);
    QFETCH(bool, present);
    QFETCH(bool, requested);
    QFETCH(QStringList, identifiers);
    QFETCH(int, printedLines);
    Fixture f;
    if (present)
        f.writeIdentifiers(content);

    std::optional<InAppPurchase::ProductsResult> answer;
    f.adaptor->fetchProducts([&](const InAppPurchase::ProductsResult& result) { answer = result; });

    QCOMPARE(f.printed.size(), printedLines);
    if (!requested) {
        QVERIFY(f.store->requests().empty());
        QVERIFY(answer);
        QCOMPARE(std::get<InAppPurchaseError>(*answer).code(), Code::noProductIDsFound);
        return;
    }
    QVERIFY(!answer);
    QCOMPARE(f.store->requests().size(), std::size_t(1));
    const auto request = f.store->requests().front();
    QVERIFY(request->isStarted());
    // The asked identifiers are sorted, so the comparison does not depend on their order. With
    // "tip.b" listed twice, only one copy may remain.
    QStringList asked(request->productIdentifiers().begin(), request->productIdentifiers().end());
    asked.sort();
    QCOMPARE(asked, identifiers);
}

// `expectedError` holds a `Code` as an int, or -1 for success.
void InAppPurchaseTest::productsAnswer_data() {
    QTest::addColumn<int>("productCount");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("expectedError"); // -1: success

    QTest::newRow("two products") << 2 << false << -1;
    QTest::newRow("no products") << 0 << false << int(Code::noProductsFound);
    QTest::newRow("request failed") << 0 << true << int(Code::productRequestFailed);
}

void InAppPurchaseTest::productsAnswer() {
    QFETCH(int, productCount);
    QFETCH(bool, fails);
    QFETCH(int, expectedError);
    Fixture f;
    f.writeIdentifierArray({QStringLiteral("tip.b"), QStringLiteral("tip.a")});
    // For i = 0 the name is "tip.b" and for i = 1 it is "tip.a", the reverse of the file, so an
    // equal answer shows that the store's order is kept.
    std::vector<StoreProduct> products;
    // The store's order, not the file's.
    for (int i = 0; i < productCount; ++i)
        products.push_back(
            testing::oneTimeProduct(QStringLiteral("tip.%1").arg(QChar('b' - i)), QStringLiteral("1")));

    std::vector<InAppPurchase::ProductsResult> answers;
    f.adaptor->fetchProducts([&](const InAppPurchase::ProductsResult& result) { answers.push_back(result); });
    const auto request = f.store->requests().at(0);
    if (fails)
        request->fail(networkError());
    else
        request->respond(products);

    QCOMPARE(answers.size(), std::size_t(1));
    if (expectedError < 0)
        QCOMPARE(std::get<std::vector<StoreProduct>>(answers.front()), products);
    else
        QCOMPARE(int(std::get<InAppPurchaseError>(answers.front()).code()), expectedError);
}

// The two fetches get separate requests, which are answered in order here. `index()` is 1 for the
// error alternative and 0 for the product list, so "first 1" then "second 0" shows each answer
// reached its own handler.
void InAppPurchaseTest::eachFetchGetsItsOwnAnswer() {
    Fixture f;
    f.writeIdentifierArray({QStringLiteral("tip.a")});
    QStringList got;
    f.adaptor->fetchProducts(
        [&](const InAppPurchase::ProductsResult& r) { got << QStringLiteral("first %1").arg(r.index()); });
    f.adaptor->fetchProducts(
        [&](const InAppPurchase::ProductsResult& r) { got << QStringLiteral("second %1").arg(r.index()); });
    const auto requests = f.store->requests();
    QCOMPARE(requests.size(), std::size_t(2));

    requests.at(0)->fail(networkError());
    QCOMPARE(got, QStringList{QStringLiteral("first 1")});
    requests.at(1)->respond({testing::oneTimeProduct(QStringLiteral("tip.a"), QStringLiteral("1"))});
    QCOMPARE(got, (QStringList{QStringLiteral("first 1"), QStringLiteral("second 0")}));
}

// Every `Failed` row finishes the transaction and calls the handler. `Purchasing` and `Deferred`
// leave the transaction in the queue and the handler uncalled. A failure carrying no error still
// reports a store error with code 0.
void InAppPurchaseTest::purchaseOutcome_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<std::optional<StoreError>>("error");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<bool>("finished");

    const StoreError notAllowed(StoreError::Code::PaymentNotAllowed, QStringLiteral("Not allowed here."));
    QTest::newRow("purchased") << int(State::Purchased) << std::optional<StoreError>() << "true"
                               << QStringList() << true;
    QTest::newRow("cancelled") << int(State::Failed) << std::optional(cancelled()) << "paymentWasCancelled"
                               << QStringList{QStringLiteral("IAP Error: You cancelled.")} << true;
    QTest::newRow("another store code")
        << int(State::Failed) << std::optional(notAllowed) << "store:2"
        << QStringList{QStringLiteral("IAP Error: Not allowed here.")} << true;
    // Not a store error, or none at all: still a failure, so the caller does not wait for ever.
    QTest::newRow("another kind of error")
        << int(State::Failed) << std::optional(networkError()) << "other:network:7" << QStringList() << true;
    QTest::newRow("failed without error")
        << int(State::Failed) << std::optional<StoreError>() << "store:0" << QStringList() << true;
    QTest::newRow("purchasing") << int(State::Purchasing) << std::optional<StoreError>() << "-"
                                << QStringList() << false;
    QTest::newRow("deferred") << int(State::Deferred) << std::optional<StoreError>() << "-" << QStringList()
                              << false;
}

// Buying must add exactly one payment, for the product's identifier. The test then delivers a
// transaction for that payment in the row's state.
void InAppPurchaseTest::purchaseOutcome() {
    QFETCH(int, state);
    QFETCH(std::optional<StoreError>, error);
    QFETCH(QString, outcome);
    QFETCH(QStringList, printed);
    QFETCH(bool, finished);
    Fixture f;
    std::optional<InAppPurchase::BuyResult> result;
    f.adaptor->purchase(testing::oneTimeProduct(QStringLiteral("tip.a"), QStringLiteral("0.99")),
                        [&](const InAppPurchase::BuyResult& r) { result = r; });
    QCOMPARE(f.queue().payments().size(), std::size_t(1));
    const Payment payment = f.queue().payments().front();
    QCOMPARE(payment.productIdentifier(), QStringLiteral("tip.a"));

    f.queue().deliver({ScriptedPaymentQueue::transaction(payment, State(state), error)});

    QCOMPARE(outcomeText(result), outcome);
    QCOMPARE(f.printed, printed);
    // A finished transaction leaves the queue's open transactions, so the two counts always add up
    // to one.
    QCOMPARE(f.queue().finished().size(), std::size_t(finished ? 1 : 0));
    QCOMPARE(f.queue().transactions().size(), std::size_t(finished ? 0 : 1));
}

// The queue delivers `Purchased` while the payment is still being added. The handler must still
// receive "true".
void InAppPurchaseTest::anOutcomeInsideAddIsNotLost() {
    Fixture f;
    f.queue().answerPaymentsAtOnce(State::Purchased);
    std::optional<InAppPurchase::BuyResult> result;
    f.adaptor->purchase(testing::oneTimeProduct(QStringLiteral("tip.a"), QStringLiteral("0.99")),
                        [&](const InAppPurchase::BuyResult& r) { result = r; });
    QCOMPARE(outcomeText(result), QStringLiteral("true"));
}

// The outcomes arrive in a different order from the requests: b first, then a restore with nothing
// restored, then a's cancellation. Each must reach only its own handler.
void InAppPurchaseTest::outcomesReachTheirOwnRequest() {
    Fixture f;
    QStringList got;
    const auto record = [&got](const QString& who) {
        return [&got, who](const InAppPurchase::BuyResult& r) {
            got << who + QLatin1Char(' ') + outcomeText(r);
        };
    };
    f.adaptor->purchase(testing::oneTimeProduct(QStringLiteral("tip.a"), QStringLiteral("1")), record("a"));
    f.adaptor->purchase(testing::oneTimeProduct(QStringLiteral("tip.b"), QStringLiteral("2")), record("b"));
    f.adaptor->restorePurchases(record("restore"));
    const auto payments = f.queue().payments();

    f.queue().deliver({ScriptedPaymentQueue::transaction(payments.at(1), State::Purchased)});
    f.queue().finishRestore();
    f.queue().deliver({ScriptedPaymentQueue::transaction(payments.at(0), State::Failed, cancelled())});

    QCOMPARE(got, (QStringList{QStringLiteral("b true"), QStringLiteral("restore false"),
                               QStringLiteral("a paymentWasCancelled")}));
}

// The payment is built here rather than taken from the queue, though for the same product
// identifier. It must be finished without calling the pending handler.
void InAppPurchaseTest::aPurchaseFromAnEarlierRunIsOnlyFinished() {
    Fixture f;
    std::optional<InAppPurchase::BuyResult> result;
    f.adaptor->purchase(testing::oneTimeProduct(QStringLiteral("tip.a"), QStringLiteral("1")),
                        [&](const InAppPurchase::BuyResult& r) { result = r; });
    const Payment earlier(QStringLiteral("tip.a"), 0);
    f.queue().deliver({ScriptedPaymentQueue::transaction(earlier, State::Purchased)});
    QVERIFY(!result);
    QCOMPARE(f.queue().finished().size(), std::size_t(1));
}

// Finishing with nothing restored answers false and prints a line. Any restored transaction makes
// it true. A cancel answers `paymentWasCancelled` silently, a store error prints with the restore
// prefix, and a non-store error prints nothing.
void InAppPurchaseTest::restore_data() {
    QTest::addColumn<int>("restored");
    QTest::addColumn<std::optional<StoreError>>("failure");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("printed");

    const StoreError unknown(StoreError::Code::Unknown, QStringLiteral("Something broke."));
    QTest::newRow("nothing to restore") << 0 << std::optional<StoreError>() << "false"
                                        << QStringList{QStringLiteral("IAP: No purchases to restore!")};
    QTest::newRow("three restored") << 3 << std::optional<StoreError>() << "true" << QStringList();
    QTest::newRow("cancelled") << 0 << std::optional(cancelled()) << "paymentWasCancelled" << QStringList();
    QTest::newRow("another store error")
        << 0 << std::optional(unknown) << "store:0"
        << QStringList{QStringLiteral("IAP Restore Error: Something broke.")};
    QTest::newRow("another kind of error")
        << 0 << std::optional(networkError()) << "other:network:7" << QStringList();
}

// A restore must send one restore request to the queue. It then gets exactly one answer, however
// many transactions come back, and every restored transaction is finished and counted.
void InAppPurchaseTest::restore() {
    QFETCH(int, restored);
    QFETCH(std::optional<StoreError>, failure);
    QFETCH(QString, outcome);
    QFETCH(QStringList, printed);
    Fixture f;
    std::vector<InAppPurchase::BuyResult> results;
    f.adaptor->restorePurchases([&](const InAppPurchase::BuyResult& r) { results.push_back(r); });
    QCOMPARE(f.queue().restoreRequests(), 1);

    std::vector<PaymentTransaction> transactions;
    for (int i = 0; i < restored; ++i)
        transactions.push_back(
            ScriptedPaymentQueue::transaction(Payment(QStringLiteral("tip.%1").arg(i), 0), State::Restored));
    // With none restored, nothing is delivered, so the zero row reaches finish or failure without
    // any transaction.
    if (!transactions.empty())
        f.queue().deliver(transactions);
    if (failure)
        f.queue().failRestore(*failure);
    else
        f.queue().finishRestore();

    QCOMPARE(results.size(), std::size_t(1));
    QCOMPARE(outcomeText(results.front()), outcome);
    QCOMPARE(f.printed, printed);
    QCOMPARE(f.adaptor->totalRestoredPurchases(), restored);
    QCOMPARE(f.queue().finished().size(), std::size_t(restored));
}

// A second start must not register a second observer, and a single stop removes the only one.
void InAppPurchaseTest::observingFollowsStartAndStop() {
    Fixture f;
    QCOMPARE(f.queue().observerCount(), std::size_t(1));
    f.adaptor->startObserving();
    QCOMPARE(f.queue().observerCount(), std::size_t(1));
    f.adaptor->stopObserving();
    QCOMPARE(f.queue().observerCount(), std::size_t(0));
}

// Prices are formatted in the product's locale with its currency. A price that is not a finite
// number, including an empty one, gives no text.
void InAppPurchaseTest::priceText_data() {
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<std::optional<QString>>("text");

    QTest::newRow("dollars") << "0.99"
                             << "en_US" << std::optional(QStringLiteral("$0.99"));
    QTest::newRow("euros") << "4.5"
                           << "de_DE" << std::optional(QStringLiteral("4,50\u00a0\u20ac"));
    QTest::newRow("yen") << "120"
                         << "ja_JP" << std::optional(QStringLiteral("\uffe5120"));
    QTest::newRow("not a number") << "ninety-nine"
                                  << "en_US" << std::optional<QString>();
    QTest::newRow("empty") << ""
                           << "en_US" << std::optional<QString>();
    QTest::newRow("infinite") << "inf"
                              << "en_US" << std::optional<QString>();
}

void InAppPurchaseTest::priceText() {
    QFETCH(QString, price);
    QFETCH(QString, locale);
    QFETCH(std::optional<QString>, text);
    QCOMPARE(InAppPurchase::priceText(testing::oneTimeProduct(QStringLiteral("tip"), price, locale)), text);
}

// The unit is first mapped to a calendar unit by `TipJarModel` and then formatted with a plural. A
// count of zero gives no text.
void InAppPurchaseTest::period_data() {
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("count");
    QTest::addColumn<std::optional<QString>>("text");

    QTest::newRow("one month") << int(SubscriptionPeriodUnit::Month) << 1
                               << std::optional(QStringLiteral("1 month"));
    QTest::newRow("two weeks") << int(SubscriptionPeriodUnit::Week) << 2
                               << std::optional(QStringLiteral("2 weeks"));
    QTest::newRow("one year") << int(SubscriptionPeriodUnit::Year) << 1
                              << std::optional(QStringLiteral("1 year"));
    QTest::newRow("three days") << int(SubscriptionPeriodUnit::Day) << 3
                                << std::optional(QStringLiteral("3 days"));
    QTest::newRow("zero days") << int(SubscriptionPeriodUnit::Day) << 0 << std::optional<QString>();
}

void InAppPurchaseTest::period() {
    QFETCH(int, unit);
    QFETCH(int, count);
    QFETCH(std::optional<QString>, text);
    QCOMPARE(PeriodFormatter::format(TipJarModel::calendarUnit(SubscriptionPeriodUnit(unit)), count), text);
}

// The unit value 9 is none of the units used above. A count of 2 must then read as days, and the
// debug message must be emitted.
void InAppPurchaseTest::anUnknownPeriodUnitCountsAsDay() {
    QTest::ignoreMessage(QtDebugMsg, "Unknown period unit");
    StoreProduct product = testing::subscriptionProduct(QStringLiteral("tip.m"), QStringLiteral("1"),
                                                        SubscriptionPeriod{2, SubscriptionPeriodUnit(9)});
    QCOMPARE(TipJarModel::Product::from(product).subscriptionPeriod, QStringLiteral("2 days"));
}

// The tests create no widgets, so a test main without a GUI application is used.
QTEST_GUILESS_MAIN(InAppPurchaseTest)
#include "InAppPurchaseTest.moc"
