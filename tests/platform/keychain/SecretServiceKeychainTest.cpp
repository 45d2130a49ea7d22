/*
 * Tests SecretServiceKeychain through KeychainItemStore against the session's real secret service,
 * with a ScriptedUserPresence answering presence requests from a script. Each test builds a fresh
 * store from the shared backend and presence and works under a service name unique to this
 * process. cleanup() resets the presence and removes every account the tests write, so no test
 * sees another's items. Beside the store's own reads, countItems() searches the keyring through
 * libsecret and setLocked() drives the default collection over D-Bus. This lets the tests check
 * what really sits in the keyring and how a locked keyring is reported.
 */
#include "platform/keychain/SecretServiceKeychain.h"
#include "platform/keychain/KeychainError.h"
#include "platform/keychain/KeychainItemStore.h"
#include "platform/keychain/LibSecret_p.h"
#include "platform/presence/ScriptedUserPresence.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QtTest>

using namespace signet;

namespace {

// The password scripts/keyring-session gives the login keyring.
constexpr auto keyringPassword = "signet-test";

// Counts the keyring items whose service and account attributes match, going to libsecret directly
// rather than through the store, so a write that left an older item behind shows up as a count
// above 1.
int countItems(const QString& service, const QString& account) {
    // Only service and account, so items written with any other settings are counted too.
    static const SecretSchema any = libsecret::makeSchema(
        "com.brackenmoor.signet1.KeychainItem",
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}});
    const libsecret::TablePtr attributes = libsecret::newTable();
    libsecret::put(attributes.get(), "service", service.toUtf8().constData());
    libsecret::put(attributes.get(), "account", account.toUtf8().constData());
    GError* raw = nullptr;
    // SECRET_SEARCH_ALL returns every match instead of only the first, which a count needs.
    const libsecret::ListPtr items(
        secret_password_searchv_sync(&any, attributes.get(), SECRET_SEARCH_ALL, nullptr, &raw));
    const libsecret::ErrorPtr error(raw);
    // -1 never equals an expected count, so a failed search fails the caller's QCOMPARE instead of
    // passing as an empty keyring.
    if (error) {
        return -1;
    }
    return static_cast<int>(g_list_length(items.get()));
}

// Builds a call to the secret service's well-known bus name; callers append arguments with
// operator<< before sending it on the session bus.
QDBusMessage secretCall(const QString& path, const QString& interface, const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), path, interface, method);
}

// Resolves the alias "default" to its collection's object path, giving an empty string when the
// call fails or has no reply argument.
QString defaultCollectionPath() {
    auto message = secretCall(QStringLiteral("/org/freedesktop/secrets"),
                              QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    message << QStringLiteral("default");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().first().value<QDBusObjectPath>().path();
}

// Locks or unlocks the default collection over D-Bus without going through the store, returning
// true only when the service sends a normal reply; an unresolved collection gives false.
bool setLocked(bool locked) {
    const QString collection = defaultCollectionPath();
    if (collection.isEmpty()) {
        return false;
    }
    auto bus = QDBusConnection::sessionBus();
    if (locked) {
        auto message = secretCall(QStringLiteral("/org/freedesktop/secrets"),
                                  QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        // Lock takes a list of object paths; here the list holds only the default collection.
        message << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(collection)});
        return bus.call(message).type() == QDBusMessage::ReplyMessage;
    }
    // The keyring daemon unlocks without a prompter when given the password over a session.
    auto open = secretCall(QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"));
    // The "plain" algorithm takes an empty variant as input and sends the secret unencrypted, so
    // the password below can go as raw bytes.
    open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    const QDBusMessage opened = bus.call(open);
    // OpenSession replies with the algorithm output and the session path, so anything other than
    // two arguments means no session was opened.
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() != 2) {
        return false;
    }
    const QDBusObjectPath session = opened.arguments().at(1).value<QDBusObjectPath>();
    // Marshalled as the (session, parameters, value, content type) structure; parameters stay
    // empty because the plain algorithm uses none.
    QDBusArgument secret;
    secret.beginStructure();
    secret << session << QByteArray() << QByteArray(keyringPassword) << QStringLiteral("text/plain");
    secret.endStructure();
    auto unlock = secretCall(QStringLiteral("/org/freedesktop/secrets"),
                             QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                             QStringLiteral("UnlockWithMasterPassword"));
    unlock << QVariant::fromValue(QDBusObjectPath(collection)) << QVariant::fromValue(secret);
    return bus.call(unlock).type() == QDBusMessage::ReplyMessage;
}

} // namespace

// Every slot runs against the live keyring; QtTest calls cleanup() after each test function and
// after each data row.
class SecretServiceKeychainTest : public QObject {
    Q_OBJECT

private:
    // Set in initTestCase from the process id, so two runs at the same time write under different
    // services.
    QString service_;
    std::shared_ptr<SecretServiceKeychain> backend_ = std::make_shared<SecretServiceKeychain>();
    std::shared_ptr<ScriptedUserPresence> presence_ = std::make_shared<ScriptedUserPresence>();

    // A new store on each call, so settings chained onto one call do not carry into the next;
    // setReplacesWhateverTheSynchronizableState relies on this when it expects synchronizable to
    // be false.
    KeychainItemStore store() const { return KeychainItemStore(service_, backend_, presence_); }

private Q_SLOTS:
    void initTestCase() {
        // For a process id of 4242, for example, this gives "signet.test.keychain.4242".
        service_ = QStringLiteral("signet.test.keychain.%1").arg(QCoreApplication::applicationPid());
    }

    // Puts presence back to available and granting with no recorded prompts, then removes each
    // account written by the tests below.
    void cleanup() {
        presence_->setAvailable(true);
        presence_->setDefaultAnswer(PresenceAnswer::Granted);
        presence_->clearPrompts();
        for (const char* account : {"a", "b", "secret"}) {
            store().remove(QString::fromLatin1(account));
        }
    }

    void roundTrip_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("ascii") << QByteArray("hello");
        QTest::newRow("utf8") << QStringLiteral("Grüße ✓").toUtf8();
        QTest::newRow("json") << QByteArray(R"([{"uuid":"X"}])");
    }

    void roundTrip() {
        QFETCH(QByteArray, value);
        // Written as text, then read back both as text and as bytes, which must equal the value's
        // UTF-8 encoding.
        store().set(QString::fromUtf8(value), QStringLiteral("a"));
        QCOMPARE(store().getString(QStringLiteral("a")), std::optional<QString>(QString::fromUtf8(value)));
        QCOMPARE(store().getData(QStringLiteral("a")), std::optional<QByteArray>(value));
    }

    // All 256 byte values, including 0x00, must come back unchanged through getData, while
    // getString must refuse them with InvalidData rather than return altered text.
    void binaryValueKeepsEveryByte() {
        QByteArray value;
        for (int i = 0; i < 256; ++i) {
            value.append(static_cast<char>(i));
        }
        store().set(value, QStringLiteral("b"));
        QCOMPARE(store().getData(QStringLiteral("b")), std::optional<QByteArray>(value));
        // 0x80 onwards is not UTF-8 text.
        try {
            (void)store().getString(QStringLiteral("b"));
            // Reached only if getString returned instead of throwing.
            QFAIL("binary bytes read as text");
        } catch (const KeychainError& error) {
            QCOMPARE(error.code(), KeychainErrorCode::InvalidData);
        }
    }

    // After cleanup nothing exists under account "a", so both reads give nullopt instead of
    // throwing.
    void missingItemGivesNothing() {
        QCOMPARE(store().getString(QStringLiteral("a")), std::nullopt);
        QCOMPARE(store().getData(QStringLiteral("a")), std::nullopt);
    }

    void itemsOfOtherServicesStayApart() {
        store().set(QStringLiteral("mine"), QStringLiteral("a"));
        // Same backend, presence and account; only the service name differs, so nullopt shows
        // items are kept per service.
        const KeychainItemStore other(service_ + QStringLiteral(".other"), backend_, presence_);
        QCOMPARE(other.getString(QStringLiteral("a")), std::nullopt);
    }

    // The second write comes from a fresh store that is not synchronizable; exactly one item must
    // remain, holding the second value and attributes.
    void setReplacesWhateverTheSynchronizableState() {
        store().synchronizable(true).set(QStringLiteral("first"), QStringLiteral("a"));
        store()
            .accessibility(KeychainAccessibility::WhenUnlocked)
            .set(QStringLiteral("second"), QStringLiteral("a"));
        // Counted through libsecret, so an item the store's own lookup would skip is still seen.
        QCOMPARE(countItems(service_, QStringLiteral("a")), 1);
        const auto item = backend_->find(service_, QStringLiteral("a"));
        QVERIFY(item);
        QCOMPARE(item->value, QByteArray("second"));
        QCOMPARE(item->attributes.synchronizable, false);
        QCOMPARE(item->attributes.accessibility, KeychainAccessibility::WhenUnlocked);
    }

    void removeFindsItemWhateverItsState() {
        store().synchronizable(true).set(QStringLiteral("x"), QStringLiteral("a"));
        // The item was written as synchronizable, and removal from a plain store must still reach
        // it.
        store().remove(QStringLiteral("a"));
        QCOMPARE(countItems(service_, QStringLiteral("a")), 0);
        // A second removal of the missing item is no error.
        store().remove(QStringLiteral("a"));
    }

    void presenceGuardsReading_data() {
        // The error column holds -1 when the read must succeed, otherwise the expected
        // KeychainErrorCode as an int.
        QTest::addColumn<PresenceAnswer>("answer");
        QTest::addColumn<int>("error");
        QTest::newRow("granted") << PresenceAnswer::Granted << -1;
        QTest::newRow("refused") << PresenceAnswer::Refused << int(KeychainErrorCode::AuthenticationFailed);
        QTest::newRow("cancelled") << PresenceAnswer::Cancelled << int(KeychainErrorCode::UserCanceled);
    }

    void presenceGuardsReading() {
        QFETCH(PresenceAnswer, answer);
        QFETCH(int, error);
        store()
            .accessibilityWithUserPresence(KeychainAccessibility::WhenUnlockedThisDeviceOnly)
            .set(QStringLiteral("guarded"), QStringLiteral("secret"));
        // Writing a guarded item asks for no presence; only reading does.
        QVERIFY(presence_->prompts().isEmpty());
        // The queued answer is consumed by the next presence request, the read below.
        presence_->enqueue(answer);
        const auto reader = store().authenticationPrompt(QStringLiteral("Confirm it is you"));
        try {
            const auto value = reader.getString(QStringLiteral("secret"));
            QCOMPARE(error, -1);
            QCOMPARE(value, std::optional<QString>(QStringLiteral("guarded")));
        } catch (const KeychainError& thrown) {
            QCOMPARE(int(thrown.code()), error);
        }
        // Exactly one prompt, carrying the store's prompt text, is recorded whatever the answer
        // was.
        QCOMPARE(presence_->prompts(), QStringList{QStringLiteral("Confirm it is you")});
    }

    void missingGuardedItemAsksNothing() {
        // With no item under "secret" there is nothing to guard, so the read returns nullopt
        // without prompting.
        QCOMPARE(store().authenticationPrompt(QStringLiteral("p")).getString(QStringLiteral("secret")),
                 std::nullopt);
        QVERIFY(presence_->prompts().isEmpty());
    }

    void noGuardedItemWithoutPresence() {
        // With presence unavailable, a guarded write must throw PresenceUnavailable and leave
        // nothing in the keyring.
        presence_->setAvailable(false);
        try {
            store()
                .accessibilityWithUserPresence(KeychainAccessibility::WhenUnlockedThisDeviceOnly)
                .set(QStringLiteral("guarded"), QStringLiteral("secret"));
            QFAIL("a guarded item was written without presence");
        } catch (const KeychainError& error) {
            QCOMPARE(error.code(), KeychainErrorCode::PresenceUnavailable);
        }
        QCOMPARE(countItems(service_, QStringLiteral("secret")), 0);
    }

    void writeToLockedKeyringIsReported() {
        store().set(QStringLiteral("before"), QStringLiteral("a"));
        // Locks the real default collection, so every later step must unlock it again.
        QVERIFY(setLocked(true));
        bool reported = false;
        try {
            store().set(QStringLiteral("after"), QStringLiteral("a"));
        } catch (const KeychainError& error) {
            reported = true;
            QVERIFY(!error.localizedDescription().isEmpty());
        }
        // Unlocked before checking reported, because a failing QVERIFY returns at once and would
        // leave the keyring locked for the tests after it.
        QVERIFY(setLocked(false));
        QVERIFY(reported);
        // The refused write left the earlier value in place.
        QCOMPARE(store().getString(QStringLiteral("a")), std::optional<QString>(QStringLiteral("before")));
    }
};

QTEST_GUILESS_MAIN(SecretServiceKeychainTest)
#include "SecretServiceKeychainTest.moc"
