/*
 * Holds the container's process-wide state and its lookup path. The header's resolve and optional
 * call lookup, which first runs the registration handler and then walks this container and its
 * parents. The default handler, runRegistrationOnce, lets a root container that implements
 * ResolverRegistering register its services once, then clears itself. A failed resolve prints the
 * demangled type and name and aborts.
 */
#include "platform/runtime/Resolver.h"

#include "platform/runtime/ResolverRegistering.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <mutex>

namespace signet {

namespace {

std::atomic<Resolver*> gRootContainer{nullptr};

std::mutex gStandardScopeMutex;
std::shared_ptr<ResolverScope> gStandardScope;

// Guards the handler variable only; the routine it runs takes the registration lock.
std::mutex gHandlerMutex;
// It starts out set so that the first lookup in the process triggers registration. Once it is
// cleared, later lookups skip it.
std::function<void()> gRegistrationHandler = &Resolver::runRegistrationOnce;

std::mutex gRegistrationLock;

QString typeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // Falls back on the mangled name when demangling fails; free on a null pointer does nothing.
    const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    return name;
}

} // namespace

Resolver::Resolver(std::unique_ptr<Resolver> parent)
    : parent_(std::move(parent)) {
    registrations_.reserve(32);
}

Resolver::~Resolver() = default;

Resolver& Resolver::mainContainer() {
    static Resolver container;
    return container;
}

Resolver& Resolver::rootContainer() {
    Resolver* root = gRootContainer.load();
    return root ? *root : mainContainer();
}

void Resolver::setRootContainer(Resolver* container) {
    gRootContainer = container;
}

std::shared_ptr<ResolverScope> Resolver::standardScope() {
    std::lock_guard lock(gStandardScopeMutex);
    // When no scope has been set explicitly, new registrations use the graph scope.
    return gStandardScope ? gStandardScope : ResolverScope::graph();
}

void Resolver::setStandardScope(std::shared_ptr<ResolverScope> scope) {
    std::lock_guard lock(gStandardScopeMutex);
    gStandardScope = std::move(scope);
}

void Resolver::setRegistrationHandler(std::function<void()> handler) {
    std::lock_guard lock(gHandlerMutex);
    gRegistrationHandler = std::move(handler);
}

// The registration lock serialises concurrent first lookups. A second thread waits here, then
// finds the handler already cleared and does not register again.
void Resolver::runRegistrationOnce() {
    std::lock_guard registering(gRegistrationLock);
    bool stillSet = false;
    {
        std::lock_guard lock(gHandlerMutex);
        stillSet = static_cast<bool>(gRegistrationHandler);
    }
    if (stillSet)
        if (auto* registering = dynamic_cast<ResolverRegistering*>(&rootContainer()))
            registering->registerServices();
    std::lock_guard lock(gHandlerMutex);
    // Cleared even when the root container does not register, so the handler runs at most once
    // unless setRegistrationHandler sets it again.
    gRegistrationHandler = nullptr;
}

void Resolver::runRegistrationHandler() {
    std::function<void()> handler;
    {
        std::lock_guard lock(gHandlerMutex);
        handler = gRegistrationHandler;
    }
    if (handler)
        handler();
}

void Resolver::file(ResolverTypeKey key, const std::optional<QString>& name,
                    std::shared_ptr<ResolverRegistration> entry) {
    std::lock_guard lock(registrationsMutex_);
    auto& named = registrations_[key];
    if (named.isEmpty())
        named.reserve(32);
    // Filing under an existing type and name replaces that registration. Unnamed registrations all
    // share the NONAME key.
    named.insert(name.value_or(QString::fromLatin1(NONAME)), std::move(entry));
}

std::shared_ptr<ResolverRegistration> Resolver::lookup(ResolverTypeKey key,
                                                       const std::optional<QString>& name) {
    runRegistrationHandler();
    for (Resolver* container = this; container; container = container->parent_.get()) {
        std::lock_guard lock(container->registrationsMutex_);
        auto it = container->registrations_.find(key);
        if (it == container->registrations_.end())
            continue;
        // A container with any registration of the type answers alone; its parent is not asked.
        auto entry = it->second.constFind(name.value_or(QString::fromLatin1(NONAME)));
        return entry == it->second.constEnd() ? nullptr : *entry;
    }
    return nullptr;
}

void Resolver::failResolve(const std::type_info& type, const std::optional<QString>& name) {
    const QString line =
        QStringLiteral("RESOLVER: '") + typeName(type) + QStringLiteral(":") + name.value_or(QString()) +
        QStringLiteral("' not resolved. To disambiguate optionals use resover.optional().\n");
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
    // The message is flushed before abort, because abort may not flush stdio buffers.
    std::abort();
}

} // namespace signet
