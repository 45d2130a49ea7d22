/*
 * Tests the Resolver container. Later registrations replace earlier ones for the same type and
 * name. A child asks its parent only for types it has never registered. Scopes decide reuse,
 * factories take arguments and mutators, and alsoRegisterAs files a service under a second type.
 * Injected and LazyInjected resolve from a given container, and the root's registration routine
 * runs once. An unresolved lookup ends the process: this executable reruns itself with
 * childVariable set, so initTestCase makes that lookup in the child.
 */
#include "platform/runtime/Resolver.h"
#include "platform/runtime/Injected.h"
#include "platform/runtime/LazyInjected.h"
#include "platform/runtime/ResolverRegistering.h"
#include "platform/runtime/ResolverScopeCache.h"

#include <QProcess>
#include <QTest>

using namespace signet;

namespace {

struct Widget {
    int id;
};
struct Engine {
    int serial;
};
struct Part {
    std::shared_ptr<Engine> engine;
};
struct Car {
    std::shared_ptr<Part> left;
    std::shared_ptr<Part> right;
    int plate;
};
// The virtual destructor makes Animal polymorphic, so std::dynamic_pointer_cast can recover the
// Dog.
struct Animal {
    virtual ~Animal() = default;
};
struct Dog : Animal {};
// Never registered anywhere, so resolving it fails.
struct Missing {};

// A root container that registers its services once, before the first lookup.
class RegisteringResolver : public Resolver, public ResolverRegistering {
public:
    // Counts registerServices calls, so the test can show the routine ran once.
    int runs = 0;
    void registerServices() override {
        ++runs;
        registerService<Widget>([] { return Widget{7}; });
    }
};

// Set only in the child process started by unresolvedServiceEndsTheProcess.
constexpr char childVariable[] = "SIGNET_RESOLVER_FATAL_CHILD";

} // namespace

class ResolverTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void laterRegistrationReplacesEarlier();
    void childFallsBackOnlyForUnknownTypes();
    void graphSharesObjectsWithinOneResolution();
    void shareKeepsOnlyWhatOthersHold();
    void applicationCacheAndUniqueScopes();
    void factoryFormsArgumentsAndMutators();
    void alsoRegisterAsFilesAnotherType();
    void holdersResolveFromTheirContainer();
    void registrationRoutineRunsOnce();
    void unresolvedServiceEndsTheProcess();
};

void ResolverTest::initTestCase() {
    if (qEnvironmentVariableIsSet(childVariable)) {
        // resolve, unlike optional, has no empty result, so this lookup of Missing named "spare"
        // is expected to end the child process.
        Resolver container;
        (void)container.resolve<Missing>(QStringLiteral("spare"));
    }
}

void ResolverTest::laterRegistrationReplacesEarlier() {
    Resolver container;
    container.registerService<Widget>([] { return Widget{1}; }).withScope(ResolverScope::unique());
    // Registered under "*", yet the unnamed lookup returns it: 2 replaces 1.
    container.registerService<Widget>([] { return Widget{2}; }, QString("*"))
        .withScope(ResolverScope::unique());
    QCOMPARE(container.resolve<Widget>().id, 2);
    container.registerService<Widget>([] { return Widget{3}; }, QString("named"))
        .withScope(ResolverScope::unique());
    // A named registration leaves the unnamed one in place.
    QCOMPARE(container.resolve<Widget>().id, 2);
    QCOMPARE(container.resolve<Widget>(QString("named")).id, 3);
    // An unknown name or an unregistered type gives an empty optional.
    QVERIFY(!container.optional<Widget>(QString("other")));
    QVERIFY(!container.optional<Engine>());
}

void ResolverTest::childFallsBackOnlyForUnknownTypes() {
    auto parent = std::make_unique<Resolver>();
    parent->registerService<Widget>([] { return Widget{1}; }).withScope(ResolverScope::unique());
    parent->registerService<Widget>([] { return Widget{2}; }, QString("b"))
        .withScope(ResolverScope::unique());
    parent->registerService<Engine>([] { return Engine{5}; }).withScope(ResolverScope::unique());
    // The child takes ownership of its parent.
    Resolver child(std::move(parent));
    child.registerService<Widget>([] { return Widget{10}; }, QString("a")).withScope(ResolverScope::unique());
    QCOMPARE(child.resolve<Widget>(QString("a")).id, 10);
    QVERIFY(!child.optional<Widget>(QString("b"))); // has Widget, so the parent is not asked
    // The unnamed Widget lives only in the parent, but the child knows Widget, so it is not found.
    QVERIFY(!child.optional<Widget>());
    // Engine is unknown to the child, so the parent supplies serial 5.
    QCOMPARE(child.resolve<Engine>().serial, 5);
}

void ResolverTest::graphSharesObjectsWithinOneResolution() {
    Resolver container;
    int engines = 0;
    int plates = 0;
    container
        .registerService<std::shared_ptr<Engine>>([&] { return std::make_shared<Engine>(Engine{++engines}); })
        .withScope(ResolverScope::graph());
    container
        .registerService<std::shared_ptr<Part>>(
            [](Resolver& r) { return std::make_shared<Part>(Part{r.resolve<std::shared_ptr<Engine>>()}); })
        .withScope(ResolverScope::graph());
    container.registerService<int>([&] { return ++plates; }).withScope(ResolverScope::graph());
    container
        .registerService<Car>([](Resolver& r) {
            auto left = r.resolve<std::shared_ptr<Part>>();
            auto right = r.resolve<std::shared_ptr<Part>>();
            (void)r.resolve<int>();
            // In one resolution both Parts are the same object holding Engine 1; the int factory
            // runs twice, the first value is discarded, so plate is 2.
            return Car{left, right, r.resolve<int>()};
        })
        .withScope(ResolverScope::graph());

    const Car car = container.resolve<Car>();
    QCOMPARE(car.left, car.right);
    QCOMPARE(car.left->engine->serial, 1);
    QCOMPARE(car.plate, 2); // plain values are made anew each time
    // A new top-level resolve starts a fresh graph: a new Part and Engine 2.
    const Car next = container.resolve<Car>();
    QVERIFY(next.left != car.left);
    QCOMPARE(next.left->engine->serial, 2);
}

void ResolverTest::shareKeepsOnlyWhatOthersHold() {
    Resolver container;
    int made = 0;
    container
        .registerService<std::shared_ptr<Engine>>([&] { return std::make_shared<Engine>(Engine{++made}); })
        .withScope(ResolverScope::shared());
    auto first = container.resolve<std::shared_ptr<Engine>>();
    auto again = container.resolve<std::shared_ptr<Engine>>();
    // The shared scope reuses the instance while callers hold it; once both are released the next
    // resolve makes serial 2.
    QCOMPARE(first, again);
    first.reset();
    again.reset();
    QCOMPARE(container.resolve<std::shared_ptr<Engine>>()->serial, 2);
}

void ResolverTest::applicationCacheAndUniqueScopes() {
    Resolver container;
    int made = 0;
    container.registerService<Widget>([&] { return Widget{++made}; }, QString("app"))
        .withScope(ResolverScope::application());
    container.registerService<Widget>([&] { return Widget{++made}; }, QString("cache"))
        .withScope(ResolverScope::cached());
    container.registerService<Widget>([&] { return Widget{++made}; }, QString("unique"))
        .withScope(ResolverScope::unique());
    // The application scope returns the same id each time.
    const int app = container.resolve<Widget>(QString("app")).id;
    QCOMPARE(container.resolve<Widget>(QString("app")).id, app);
    const int cached = container.resolve<Widget>(QString("cache")).id;
    QCOMPARE(container.resolve<Widget>(QString("cache")).id, cached);
    // cached() is cast to ResolverScopeCache and emptied, so the next lookup calls the factory
    // again.
    std::static_pointer_cast<ResolverScopeCache>(ResolverScope::cached())->empty();
    QVERIFY(container.resolve<Widget>(QString("cache")).id != cached);
    // The unique scope makes a new Widget on every resolve.
    const int unique = container.resolve<Widget>(QString("unique")).id;
    QVERIFY(container.resolve<Widget>(QString("unique")).id != unique);
}

void ResolverTest::factoryFormsArgumentsAndMutators() {
    Resolver container;
    container
        .registerService<Widget>(
            [](Resolver&, const std::any& args) { return Widget{std::any_cast<int>(args)}; })
        .withScope(ResolverScope::unique())
        .withMutator(
            [](Resolver&, Widget& w, const std::any& args) { w.id += 100 * std::any_cast<int>(args); });
    // No name, argument 3: the factory makes Widget{3} and the mutator adds 100 * 3, giving 303.
    QCOMPARE(container.resolve<Widget>(std::nullopt, 3).id, 303);

    // A factory giving std::nullopt, or a null shared_ptr as below, makes optional empty.
    container.registerService<Engine>([]() -> std::optional<Engine> { return std::nullopt; });
    QVERIFY(!container.optional<Engine>()); // a factory that gives nothing
    container.registerService<std::shared_ptr<Part>>([] { return std::shared_ptr<Part>(); });
    QVERIFY(!container.optional<std::shared_ptr<Part>>());
}

void ResolverTest::alsoRegisterAsFilesAnotherType() {
    Resolver container;
    // Also filed as shared_ptr<Animal> under "pet"; the unnamed Animal lookup stays empty.
    container.registerService<std::shared_ptr<Dog>>([] { return std::make_shared<Dog>(); })
        .withScope(ResolverScope::unique())
        .alsoRegisterAs<std::shared_ptr<Animal>>(QString("pet"));
    auto pet = container.optional<std::shared_ptr<Animal>>(QString("pet"));
    QVERIFY(pet && *pet);
    QVERIFY(std::dynamic_pointer_cast<Dog>(*pet));
    QVERIFY(!container.optional<std::shared_ptr<Animal>>());
}

void ResolverTest::holdersResolveFromTheirContainer() {
    Resolver container;
    int made = 0;
    container.registerService<Widget>([&] { return Widget{++made}; }).withScope(ResolverScope::unique());
    // Injected resolves on construction (made becomes 1); LazyInjected waits until service(),
    // keeps that result, and resolves again after dropService.
    Injected<Widget> injected(std::nullopt, &container);
    QCOMPARE(injected.service().id, 1);
    LazyInjected<Widget> lazy(std::nullopt, &container);
    QVERIFY(lazy.lacksService());
    QCOMPARE(made, 1);
    QCOMPARE(lazy.service().id, 2);
    QCOMPARE(lazy.service().id, 2);
    lazy.dropService();
    QVERIFY(lazy.lacksService());
    QCOMPARE(lazy.service().id, 3);
}

void ResolverTest::registrationRoutineRunsOnce() {
    RegisteringResolver root;
    // resolveGlobal reads the root; runRegistrationOnce calls registerServices before the first
    // lookup only, so three global lookups leave runs at 1.
    Resolver::setRootContainer(&root);
    Resolver::setRegistrationHandler(&Resolver::runRegistrationOnce);
    QCOMPARE(Resolver::resolveGlobal<Widget>().id, 7);
    QCOMPARE(Resolver::resolveGlobal<Widget>().id, 7);
    QVERIFY(!Resolver::optionalGlobal<Engine>());
    QCOMPARE(root.runs, 1);
    // root is a local, so it is cleared before going out of scope.
    Resolver::setRootContainer(nullptr);
}

void ResolverTest::unresolvedServiceEndsTheProcess() {
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childVariable, "1");
    // QTEST_DISABLE_STACK_DUMP keeps QtTest from adding a stack dump to the child's output.
    environment.insert("QTEST_DISABLE_STACK_DUMP", "1");
    child.setProcessEnvironment(environment);
    // initTestCase runs first in any run and resolves the missing service there.
    child.start(QCoreApplication::applicationFilePath(), {"laterRegistrationReplacesEarlier"});
    // Waits up to 30 seconds for the child to end.
    QVERIFY(child.waitForFinished(30000));
    // The test library's signal handler may turn the abort into a plain failing exit.
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // The message is compared verbatim: the type as "(anonymous namespace)::Missing", then a colon
    // and the name "spare".
    QVERIFY2(out.contains(
                 "RESOLVER: '(anonymous namespace)::Missing:spare' not resolved. To disambiguate optionals "
                 "use resover.optional().\n"),
             qPrintable(out));
}

QTEST_GUILESS_MAIN(ResolverTest)
#include "ResolverTest.moc"
