/*
 * Helpers shared by the keychain tests. They build password blocks and identities cheaply, clear
 * accounts straight from the platform store, and drive the session's Secret Service over D-Bus to
 * lock and unlock the login keyring. The keyring helpers share one message builder and look up the
 * default collection by its alias on every call.
 */
#pragma once

#include "identity/S4Identity.h"
#include "identity/S4Type1Record.h"
#include "keeping/ZyKeychain.h"
#include "platform/keychain/KeychainItemStore.h"
#include "support/JumpingClock.h"
#include "support/RandomBytes.h"
#include "support/TestServiceKeychain.h"

#include <optional>
#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QString>

namespace signet::testing {

// A sealed password block made with one iteration of stretching.
inline S4Type1Record passwordBlock(const QString& password) {
    // The jumping clock makes the timed stretching stop after its first iteration, so the call
    // stays fast; the random key makes each block distinct.
    std::optional<S4Type1Record> record =
        S4Type1Record::create(ByteView(randomBytes(32)), password, false, nullptr, jumpingClock());
    Q_ASSERT(record);
    return std::move(*record);
}

// Leaving type1 absent gives an identity with no password block.
inline S4Identity identityWith(const QString& uuid, std::optional<S4Type1Record> type1 = std::nullopt) {
    S4Identity identity;
    identity.uuid = uuid;
    identity.type1Record = std::move(type1);
    return identity;
}

// The application's own service, renamed by TestServiceKeychain when a test installed it.
inline KeychainItemStore rawStore() {
    // Built afresh on each call, going through the same store the application uses, under the
    // bundle identifier.
    return KeychainItemStore(ZyKeychain::bundleIdentifier());
}

inline void removeAccounts(std::initializer_list<const char*> accounts) {
    for (const char* account : accounts) {
        // The result is ignored, so accounts that are already absent are simply passed over.
        rawStore().remove(QString::fromLatin1(account));
    }
}

namespace keyring {

// The password scripts/keyring-session gives the login keyring.
inline constexpr char password[] = "signet-test";

// Every keyring request goes to the Secret Service's fixed object; only the interface and method
// change.
inline QDBusMessage call(const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                          QStringLiteral("/org/freedesktop/secrets"), interface, method);
}

// Returns the object path of the collection behind the "default" alias, or an empty string when
// the call fails.
inline QString defaultCollection() {
    auto message = call(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    message << QStringLiteral("default");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().first().value<QDBusObjectPath>().path();
}

// Locks the login keyring, as a screen lock does; writes then fail.
inline bool lock() {
    auto message = call(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
    // Lock takes a list of objects; here it holds only the default collection.
    message << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(defaultCollection())});
    // Success means a normal reply; the list of objects it locked is not checked.
    return QDBusConnection::sessionBus().call(message).type() == QDBusMessage::ReplyMessage;
}

// Unlocks it again without a prompter, handing the daemon its password over a plain session.
inline bool unlock() {
    auto bus = QDBusConnection::sessionBus();
    auto open = call(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"));
    // The "plain" algorithm needs an empty input and sends the secret unencrypted.
    open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage opened = bus.call(open);
    // The reply carries two arguments, an output value and the session path; the secret below
    // needs the path.
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() != 2) {
        return false;
    }
    QDBusArgument secret;
    secret.beginStructure();
    // The secret structure follows the Secret Service layout: session, parameters, value, content
    // type.
    secret << opened.arguments().at(1).value<QDBusObjectPath>() << QByteArray() << QByteArray(password)
           << QStringLiteral("text/plain");
    secret.endStructure();
    // This uses the keyring daemon's internal interface, which unlocks with a password and without
    // showing a prompt.
    auto unlock = call(QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                       QStringLiteral("UnlockWithMasterPassword"));
    unlock << QVariant::fromValue(QDBusObjectPath(defaultCollection())) << QVariant::fromValue(secret);
    return bus.call(unlock).type() == QDBusMessage::ReplyMessage;
}

} // namespace keyring

} // namespace signet::testing
