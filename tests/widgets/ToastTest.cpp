#include "widgets/Toast.h"
#include "support/MainQueue.h"
#include "uikit/ViewController.h"

#include <atomic>
#include <limits>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTest>
#include <thread>

using namespace signet;

namespace {

QList<QWidget*> toastsOn(ViewController& screen) {
    return screen.view()->findChildren<QWidget*>(QStringLiteral("ToastView"), Qt::FindDirectChildrenOnly);
}

// Every toast box anywhere in the application.
int toastsAnywhere() {
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets())
        count += widget->objectName() == QStringLiteral("ToastView") ? 1 : 0;
    return count;
}

qreal opacityOf(QWidget* toast) {
    return static_cast<QGraphicsOpacityEffect*>(toast->graphicsEffect())->opacity();
}

} // namespace

class ToastTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Short phases, so a toast's whole life fits in a moment.
    void initTestCase() {
        Toast::setTiming(
            {std::chrono::milliseconds(100), std::chrono::milliseconds(600), std::chrono::milliseconds(100)});
    }

    void boxKeepsItsMarginsAndGrowsUpwards_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("short") << QStringLiteral("Saved");
        QTest::newRow("long") << QStringLiteral(
            "A long message that cannot fit on one line of a narrow screen, so it "
            "wraps onto several lines and the box grows upwards");
        QTest::newRow("empty") << QString();
    }
    void boxKeepsItsMarginsAndGrowsUpwards() {
        QFETCH(QString, message);
        ViewController screen;
        screen.view()->resize(375, 600);
        screen.view()->show();
        Toast::show(message, &screen);
        QVERIFY(toastsOn(screen).isEmpty());
        QTRY_COMPARE(toastsOn(screen).size(), 1);
        QWidget* box = toastsOn(screen).front();
        auto* label = box->findChild<QLabel*>(QStringLiteral("ToastLabel"));
        QCOMPARE(label->text(), message);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(box->x(), 65);
        QCOMPARE(box->width(), 375 - 130);
        QCOMPARE(box->geometry().bottom() + 1, 600 - 75);
        QCOMPARE(label->geometry(), box->rect().adjusted(15, 15, -15, -15));
        const QFontMetrics metrics(label->font());
        if (message.isEmpty())
            QCOMPARE(box->height(), 30);
        else if (message.size() > 40)
            QVERIFY(label->height() >= 2 * metrics.height());
        else
            QCOMPARE(label->height(), label->heightForWidth(label->width()));

        // The box follows the screen.
        screen.view()->resize(500, 700);
        QCOMPARE(box->width(), 500 - 130);
        QCOMPARE(box->geometry().bottom() + 1, 700 - 75);
    }

    void fadesInHoldsFadesOutAndGoes() {
        ViewController screen;
        screen.view()->resize(375, 600);
        screen.view()->show();
        Toast::show(QStringLiteral("Hello"), &screen);
        QTRY_COMPARE(toastsOn(screen).size(), 1);
        QPointer<QWidget> box = toastsOn(screen).front();
        QCOMPARE(opacityOf(box), 0.0);
        QTRY_COMPARE(opacityOf(box), 1.0);
        // Second toast on top of the first, on its own schedule.
        Toast::show(QStringLiteral("World"), &screen);
        QTRY_COMPARE(toastsOn(screen).size(), 2);
        QPointer<QWidget> second = toastsOn(screen).back();
        QCOMPARE(second->geometry().bottom(), box->geometry().bottom());
        QTRY_VERIFY_WITH_TIMEOUT(box.isNull(), 3000);
        QVERIFY(!second.isNull());
        QTRY_VERIFY_WITH_TIMEOUT(second.isNull(), 3000);
    }

    void showFromAnotherThreadIsSafeWhenTheScreenGoesFirst() {
        auto screen = std::make_unique<ViewController>();
        screen->view()->show();
        std::thread worker([&] { Toast::show(QStringLiteral("from a queue"), screen.get()); });
        worker.join();
        // The screen dies before the main thread makes the toast: nothing runs.
        screen.reset();
        QVERIFY(testing::drainMainQueue());
        QCOMPARE(toastsAnywhere(), 0);

        auto live = std::make_unique<ViewController>();
        live->view()->show();
        std::thread again([&] { Toast::show(QStringLiteral("from a queue"), live.get()); });
        again.join();
        QTRY_COMPARE(toastsOn(*live).size(), 1);
        // And the screen may die during the animation: the toast and its animation go with it.
        const QPointer<QWidget> box = toastsOn(*live).front();
        live.reset();
        QVERIFY(box.isNull());
        QVERIFY(testing::drainMainQueue());
        QCOMPARE(toastsAnywhere(), 0);
    }

    void aReferenceMakesTheCallSafeWhileTheScreenGoesAway() {
        // A worker keeps showing toasts through a reference while the main thread deletes the
        // screen; nothing may touch it afterwards (the address sanitizer build catches that).
        auto screen = std::make_unique<ViewController>();
        screen->view()->show();
        const ScreenReference reference = screen->reference();
        // The worker may run ahead of the main thread only up to `allowed` calls: unbounded, it
        // posts faster than toasts are made and a slow machine never drains the queue.
        std::atomic<bool> stop = false;
        std::atomic<int> calls = 0;
        std::atomic<int> allowed = 60;
        std::thread worker([&] {
            while (!stop) {
                if (calls >= allowed) {
                    std::this_thread::yield();
                    continue;
                }
                Toast::show(QStringLiteral("racing"), reference);
                ++calls;
            }
        });
        QTRY_COMPARE(calls.load(), 60);
        QCoreApplication::processEvents();
        QVERIFY(!toastsOn(*screen).isEmpty());
        // Free running while the screen goes: every call after this point races the deletion.
        allowed = std::numeric_limits<int>::max();
        screen.reset();
        QVERIFY(!reference.isAlive());
        const int after = calls;
        QTRY_VERIFY(calls > after + 50);
        stop = true;
        worker.join();
        QVERIFY(testing::drainMainQueue());
        QCOMPARE(toastsAnywhere(), 0);
    }
};

QTEST_MAIN(ToastTest)
#include "ToastTest.moc"
