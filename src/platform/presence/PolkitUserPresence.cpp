/*
 * Asks the polkit authority over D-Bus, through CheckAuthorization, whether this process's own bus
 * connection holds one action. A non-interactive call with a short timeout serves as the
 * availability probe. An interactive call, with a long timeout and a cancellation id, lets the
 * authentication agent prompt the person. Each reply is reduced to a CheckResult, which
 * requestPresence maps onto PresenceAnswer. When a bus address is given, the private connection
 * gets a name unique to the instance and the destructor closes it.
 */
#include "platform/presence/PolkitUserPresence.h"

#include "platform/runtime/Logger.h"

#include <atomic>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMap>
#include <QUuid>

namespace signet {

namespace {

constexpr auto authorityService = "org.freedesktop.PolicyKit1";
constexpr auto authorityPath = "/org/freedesktop/PolicyKit1/Authority";
constexpr auto authorityInterface = "org.freedesktop.PolicyKit1.Authority";
// CheckAuthorization flag that lets the authority ask the person; zero forbids any prompt.
constexpr unsigned allowUserInteraction = 0x1;
constexpr int probeTimeoutMs = 3000;
// A person may take a while to answer the authentication dialog.
constexpr int interactiveTimeoutMs = 5 * 60 * 1000;

const Logger& log() {
    static const Logger logger("UserPresence");
    return logger;
}

// answered is true only for a well-formed reply, and errorName holds the D-Bus error or
// signet.InvalidReply; both empty means there was no bus connection.
struct CheckResult {
    bool answered = false;
    bool authorized = false;
    bool dismissed = false;
    QString errorName;
};

// Builds the (sa{sv}) subject of kind system-bus-name, so the authority judges the process that
// owns this connection's unique name.
QDBusArgument subjectFor(const QString& busName) {
    QDBusArgument subject;
    subject.beginStructure();
    subject << QStringLiteral("system-bus-name");
    subject.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QDBusVariant>());
    subject.beginMapEntry();
    subject << QStringLiteral("name") << QDBusVariant(busName);
    subject.endMapEntry();
    subject.endMap();
    subject.endStructure();
    return subject;
}

QDBusArgument detailsWith(const QString& prompt) {
    QDBusArgument details;
    details.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    if (!prompt.isEmpty()) {
        // The action's message expands $(prompt) from this detail.
        details.beginMapEntry();
        details << QStringLiteral("prompt") << prompt;
        details.endMapEntry();
    }
    details.endMap();
    return details;
}

CheckResult parseReply(const QDBusMessage& reply) {
    CheckResult result;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        result.errorName = reply.errorName();
        return result;
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        !reply.arguments().first().canConvert<QDBusArgument>()) {
        result.errorName = QStringLiteral("signet.InvalidReply");
        return result;
    }
    const auto argument = reply.arguments().first().value<QDBusArgument>();
    // The reply is (is_authorized, is_challenge, details); the challenge flag is read only to
    // reach the details map.
    if (argument.currentSignature() != QLatin1String("(bba{ss})")) {
        result.errorName = QStringLiteral("signet.InvalidReply");
        return result;
    }
    bool challenge = false;
    QMap<QString, QString> details;
    argument.beginStructure();
    argument >> result.authorized >> challenge;
    argument.beginMap();
    while (!argument.atEnd()) {
        QString key;
        QString value;
        argument.beginMapEntry();
        argument >> key >> value;
        argument.endMapEntry();
        details.insert(key, value);
    }
    argument.endMap();
    argument.endStructure();
    result.answered = true;
    // A refusal counts as dismissed only when the detail is exactly "true".
    result.dismissed = details.value(QStringLiteral("polkit.dismissed")) == QLatin1String("true");
    return result;
}

} // namespace

PolkitUserPresence::PolkitUserPresence(QString actionId, QString busAddress)
    : actionId_(std::move(actionId))
    , busAddress_(std::move(busAddress)) {
    // Shared by all instances, so each private connection gets its own name and one destructor
    // never closes another instance's connection; the system bus is left unnamed and never
    // disconnected.
    static std::atomic<int> counter{0};
    if (!busAddress_.isEmpty()) {
        connectionName_ = QStringLiteral("signet-presence-%1").arg(counter.fetch_add(1));
    }
}

PolkitUserPresence::~PolkitUserPresence() {
    if (!connectionName_.isEmpty()) {
        QDBusConnection::disconnectFromBus(connectionName_);
    }
}

namespace {

QDBusConnection connectionFor(const QString& address, const QString& name) {
    if (address.isEmpty()) {
        return QDBusConnection::systemBus();
    }
    return QDBusConnection::connectToBus(address, name);
}

CheckResult check(const QDBusConnection& bus, const QString& actionId, const QString& prompt,
                  bool interactive) {
    if (!bus.isConnected()) {
        return {};
    }
    auto message = QDBusMessage::createMethodCall(
        QString::fromLatin1(authorityService), QString::fromLatin1(authorityPath),
        QString::fromLatin1(authorityInterface), QStringLiteral("CheckAuthorization"));
    const QString cancellationId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Non-interactive probes send no flags and an empty cancellation id.
    message << QVariant::fromValue(subjectFor(bus.baseService())) << actionId
            << QVariant::fromValue(detailsWith(prompt)) << (interactive ? allowUserInteraction : 0u)
            << (interactive ? cancellationId : QString());
    const QDBusMessage reply =
        bus.call(message, QDBus::Block, interactive ? interactiveTimeoutMs : probeTimeoutMs);
    return parseReply(reply);
}

} // namespace

bool PolkitUserPresence::isAvailable() {
    // A check without interaction answers only when the authority runs and knows the action.
    const CheckResult result = check(connectionFor(busAddress_, connectionName_), actionId_, {}, false);
    // An empty errorName means there was no connection at all, and that case is not logged.
    if (!result.answered && !result.errorName.isEmpty()) {
        log().info(QStringLiteral("User presence unavailable: %1").arg(result.errorName));
    }
    // A well-formed reply that is not authorized still counts as available.
    return result.answered;
}

// Each call costs a full probe round trip on the bus.
BiometryType PolkitUserPresence::biometryType() {
    // The authentication agent asks for a fingerprint or the user's own password.
    return isAvailable() ? BiometryType::TouchID : BiometryType::None;
}

PresenceAnswer PolkitUserPresence::requestPresence(const QString& prompt) {
    const CheckResult result = check(connectionFor(busAddress_, connectionName_), actionId_, prompt, true);
    if (result.answered) {
        if (result.authorized) {
            return PresenceAnswer::Granted;
        }
        // Authorized wins over a dismissed detail; a dismissed refusal is a cancel, and any other
        // refusal stays a refusal.
        return result.dismissed ? PresenceAnswer::Cancelled : PresenceAnswer::Refused;
    }
    if (result.errorName == QLatin1String("org.freedesktop.PolicyKit1.Error.Cancelled")) {
        return PresenceAnswer::Cancelled;
    }
    if (result.errorName == QLatin1String("org.freedesktop.PolicyKit1.Error.NotAuthorized")) {
        return PresenceAnswer::Refused;
    }
    // Covers timeouts, a missing connection, an invalid reply and every other D-Bus error.
    return PresenceAnswer::Unavailable;
}

} // namespace signet
