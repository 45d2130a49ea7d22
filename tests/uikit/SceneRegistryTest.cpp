/*
 * Checks that scenes registered under a board name are built by their factory on each
 * instantiation, that the initial scene is the one registered as initial, and that lookups are
 * kept per board. The registry is used only through static calls, so its state is shared by the
 * whole process; the test removes board "Main" at the end so nothing is left registered.
 */
#include "uikit/SceneRegistry.h"
#include "uikit/ViewController.h"

#include <QTest>

using namespace signet;

namespace {
class SceneA : public ViewController {};
class SceneB : public ViewController {};
} // namespace

class SceneRegistryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scenesAreMadeAnewByName() {
        SceneRegistry::registerInitialScene(QStringLiteral("Main"), QStringLiteral("A"),
                                            [] { return std::make_unique<SceneA>(); });
        SceneRegistry::registerScene(QStringLiteral("Main"), QStringLiteral("NoNetwork"),
                                     [] { return std::make_unique<SceneB>(); });
        auto initial = SceneRegistry::instantiateInitial(QStringLiteral("Main"));
        QVERIFY(dynamic_cast<SceneA*>(initial.get()));
        auto scene = SceneRegistry::instantiate(QStringLiteral("Main"), QStringLiteral("NoNetwork"));
        auto again = SceneRegistry::instantiate(QStringLiteral("Main"), QStringLiteral("NoNetwork"));
        QVERIFY(dynamic_cast<SceneB*>(scene.get()));
        // Two instantiations of the same name give distinct objects, which shows the factory runs
        // on every call and no instance is reused.
        QVERIFY(scene.get() != again.get());
        QVERIFY(SceneRegistry::hasScene(QStringLiteral("Main"), QStringLiteral("A")));
        QVERIFY(!SceneRegistry::hasScene(QStringLiteral("Main"), QStringLiteral("OnWifi")));
        QVERIFY(!SceneRegistry::hasScene(QStringLiteral("Other"), QStringLiteral("A")));
        SceneRegistry::unregisterBoard(QStringLiteral("Main"));
        QVERIFY(!SceneRegistry::hasScene(QStringLiteral("Main"), QStringLiteral("A")));
    }
};

QTEST_MAIN(SceneRegistryTest)
#include "SceneRegistryTest.moc"
