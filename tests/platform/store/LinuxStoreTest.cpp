/*
 * Checks that LinuxStore lists no products, refuses a payment and refuses a restore. Recorder
 * serves both as the payment-queue observer and as the products-request delegate. Each callback
 * appends to its lists under a mutex, and each read returns a copy under that same mutex. Results
 * can arrive on another thread, so the tests poll with QTRY_ macros until the expected callbacks
 * are recorded.
 */
#include "platform/store/LinuxStore.h"
#include "platform/store/PaymentQueue.h"
#include "platform/store/PaymentTransactionObserver.h"
#include "platform/store/ProductsRequest.h"
#include "platform/store/StoreError.h"

#include <mutex>
#include <QTest>

using namespace signet;

namespace {

// Records what the store tells, from whichever thread it tells it.
class Recorder final : public PaymentTransactionObserver, public ProductsRequestDelegate {
public:
    // The whole batch is appended, so a callback carrying several transactions records each of
    // them.
    void updatedTransactions(PaymentQueue&, const std::vector<PaymentTransaction>& transactions) override {
        std::lock_guard lock(mutex);
        this->transactions.insert(this->transactions.end(), transactions.begin(), transactions.end());
    }
    void restoreCompletedTransactionsFinished(PaymentQueue&) override {
        std::lock_guard lock(mutex);
        events << QStringLiteral("restore finished");
    }
    void restoreCompletedTransactionsFailed(PaymentQueue&, const StoreError& error) override {
        std::lock_guard lock(mutex);
        events << QStringLiteral("restore failed %1").arg(error.code());
    }
    void didReceiveResponse(ProductsRequest&, const ProductsResponse& response) override {
        std::lock_guard lock(mutex);
        events << QStringLiteral("response %1 products, %2 unknown")
                      .arg(response.products.size())
                      .arg(response.invalidProductIdentifiers.size());
    }
    void didFail(ProductsRequest&, const StoreError&) override {
        std::lock_guard lock(mutex);
        events << QStringLiteral("failed");
    }
    void didFinish(ProductsRequest&) override {
        std::lock_guard lock(mutex);
        events << QStringLiteral("finished");
    }
    // The copy is taken under the lock, so the caller can compare it while callbacks keep
    // appending.
    QStringList seen() {
        std::lock_guard lock(mutex);
        return events;
    }
    std::vector<PaymentTransaction> seenTransactions() {
        std::lock_guard lock(mutex);
        return transactions;
    }

private:
    std::mutex mutex;
    QStringList events;
    std::vector<PaymentTransaction> transactions;
};

} // namespace

class LinuxStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void offersNoProducts();
    void aPaymentFailsAsNotAllowed();
    void aRestoreFailsAsNotAllowed();
};

void LinuxStoreTest::offersNoProducts() {
    LinuxStore store;
    // The recorder is held in a shared_ptr, the form that setDelegate and addTransactionObserver
    // accept.
    auto recorder = std::make_shared<Recorder>();
    const auto request = store.makeProductsRequest({QStringLiteral("tip.a"), QStringLiteral("tip.b")});
    request->setDelegate(recorder);
    request->start();
    // Both identifiers are reported unknown with zero products. The expected list also fixes that
    // didFinish comes after didReceiveResponse.
    QTRY_COMPARE(recorder->seen(),
                 (QStringList{QStringLiteral("response 0 products, 2 unknown"), QStringLiteral("finished")}));
}

void LinuxStoreTest::aPaymentFailsAsNotAllowed() {
    LinuxStore store;
    auto recorder = std::make_shared<Recorder>();
    QVERIFY(!store.defaultQueue().canMakePayments());
    store.defaultQueue().addTransactionObserver(recorder);
    const Payment payment(QStringLiteral("tip.a"));
    store.defaultQueue().add(payment);
    // Exactly one transaction is reported, and it is in the Failed state with PaymentNotAllowed.
    QTRY_COMPARE(recorder->seenTransactions().size(), std::size_t(1));
    const PaymentTransaction transaction = recorder->seenTransactions().front();
    QCOMPARE(transaction.payment, payment);
    QCOMPARE(transaction.state, PaymentTransactionState::Failed);
    QVERIFY(transaction.error && transaction.error->isStoreError(StoreError::Code::PaymentNotAllowed));
    // The failed transaction is not left on the queue.
    QVERIFY(store.defaultQueue().transactions().empty());
}

void LinuxStoreTest::aRestoreFailsAsNotAllowed() {
    LinuxStore store;
    auto recorder = std::make_shared<Recorder>();
    store.defaultQueue().addTransactionObserver(recorder);
    store.defaultQueue().restoreCompletedTransactions();
    // The event text formats the error code as a number, so the expected text converts
    // StoreError::Code::PaymentNotAllowed to int the same way.
    QTRY_COMPARE(
        recorder->seen(),
        QStringList{QStringLiteral("restore failed %1").arg(int(StoreError::Code::PaymentNotAllowed))});
}

QTEST_GUILESS_MAIN(LinuxStoreTest)
#include "LinuxStoreTest.moc"
