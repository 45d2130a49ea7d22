/*
 * Reads the accessibility tree of one process's windows as a flat list of elements, each with a
 * name, role, focus and showing state, and an on-screen box. read() asks the registry's root for
 * its applications and keeps those whose bus connection belongs to the given process id. It walks
 * each of them depth-first, making one blocking call per property of each element. The resulting
 * Snapshot answers lookups by name or focus without going back to the bus. Every call goes over a
 * private connection to the session's accessibility bus, opened in the constructor and closed in
 * the destructor.
 */
#pragma once

// What another process's windows show, read as a screen reader reads it: through the session's
// accessibility bus (AT-SPI). The process must publish its widgets there, which Qt does with
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace signet::testing {

class AccessibleScreen {
public:
    // The role and states of the accessibility bus that the tests look for.
    static constexpr uint kRolePasswordText = 40;
    // State numbers are bit positions in the state set that GetState returns; collect() tests them
    // as bit n%32 of word n/32.
    static constexpr int kStateFocused = 12;
    static constexpr int kStateShowing = 24;

    // One accessible object as read; fields whose reply had no arguments keep these defaults, and
    // extents stays a null rectangle.
    struct Element {
        QString name;
        uint role = 0;
        bool focused = false;
        bool showing = false;
        // Where it is on the screen.
        QRect extents;
    };

    // The process's windows as read at one moment: each question about them is asked of the same
    // reading, which takes a few hundred calls over the bus.
    struct Snapshot {
        // Every element, shown or not, in the order of the tree.
        std::vector<Element> elements;

        // The first element on the screen with this name.
        [[nodiscard]] std::optional<Element> shown(const QString& name) const {
            // Elements are in pre-order, so an ancestor with the same name wins over its
            // descendants.
            for (const Element& element : elements)
                if (element.showing && element.name == name)
                    return element;
            return std::nullopt;
        }
        [[nodiscard]] bool shows(const QString& name) const { return shown(name).has_value(); }
        // Unlike shown(), this ignores the showing state.
        [[nodiscard]] std::optional<Element> focused() const {
            for (const Element& element : elements)
                if (element.focused)
                    return element;
            return std::nullopt;
        }
        // The shown names, for a failure message.
        [[nodiscard]] QString describe() const {
            // Unnamed elements are skipped; two shown buttons, the first focused, give "[focus] OK
            // | Cancel".
            QStringList names;
            for (const Element& element : elements)
                if (element.showing && !element.name.isEmpty())
                    names.append((element.focused ? QStringLiteral("[focus] ") : QString()) + element.name);
            return names.join(QStringLiteral(" | "));
        }
    };

    // When busAddress() is empty the connection does not open, every call then returns an error,
    // and read() yields an empty snapshot.
    explicit AccessibleScreen(qint64 pid)
        : bus_(QDBusConnection::connectToBus(busAddress(), QStringLiteral("signet-accessible-screen")))
        , pid_(pid) {}
    // The connection is registered under a fixed name, so it is dropped by that name.
    ~AccessibleScreen() { QDBusConnection::disconnectFromBus(bus_.name()); }
    AccessibleScreen(const AccessibleScreen&) = delete;
    AccessibleScreen& operator=(const AccessibleScreen&) = delete;

    // The session's accessibility bus; empty when the session has none.
    static QString busAddress() {
        // Blocks up to kPatienceMs; any error or empty reply gives an empty address.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, kPatienceMs);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                   ? reply.arguments().front().toString()
                   : QString();
    }

    // Applications are the registry root's children; only those owned by pid_ are walked.
    [[nodiscard]] Snapshot read() const {
        Snapshot now;
        for (const Node& application : children({QStringLiteral("org.a11y.atspi.Registry"),
                                                 QStringLiteral("/org/a11y/atspi/accessible/root")}))
            if (processOf(application.service) == pid_)
                collect(application, now.elements, 0);
        return now;
    }

private:
    static constexpr int kPatienceMs = 5000;
    // Bounds the recursion, so elements deeper than 40 levels below an application are never read.
    static constexpr int kDeepest = 40;
    static constexpr uint kScreenCoordinates = 0;

    struct Node {
        QString service;
        QString path;
    };

    // Every query goes through here and blocks for up to kPatienceMs; a timeout comes back as an
    // error message, not an exception.
    [[nodiscard]] QDBusMessage call(const Node& node, const QString& interface, const QString& method,
                                    const QVariantList& arguments = {}) const {
        QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
        message.setArguments(arguments);
        return bus_.call(message, QDBus::Block, kPatienceMs);
    }

    // Asks the bus daemon which process owns a connection name; -1 on failure, which matches no
    // real pid.
    [[nodiscard]] qint64 processOf(const QString& service) const {
        const QDBusMessage reply = call(
            {QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus")},
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"), {service});
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                   ? reply.arguments().front().toLongLong()
                   : -1;
    }

    // The reply is an array of (service, object path) structures; an error or empty reply gives no
    // children.
    [[nodiscard]] std::vector<Node> children(const Node& node) const {
        std::vector<Node> nodes;
        const QDBusMessage reply = call(node, accessible(), QStringLiteral("GetChildren"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return nodes;
        const auto list = reply.arguments().front().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            Node child;
            QDBusObjectPath path;
            list.beginStructure();
            list >> child.service >> path;
            list.endStructure();
            child.path = path.path();
            nodes.push_back(child);
        }
        list.endArray();
        return nodes;
    }

    void collect(const Node& node, std::vector<Element>& found, int depth) const {
        if (depth > kDeepest)
            return;
        Element element;
        // Properties.Get wraps the value in a variant, which is unwrapped before taking the
        // string.
        const QDBusMessage name = call(node, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("Get"), {accessible(), QStringLiteral("Name")});
        if (!name.arguments().isEmpty())
            element.name = name.arguments().front().value<QDBusVariant>().variant().toString();
        const QDBusMessage role = call(node, accessible(), QStringLiteral("GetRole"));
        if (!role.arguments().isEmpty())
            element.role = role.arguments().front().toUInt();
        const QDBusMessage state = call(node, accessible(), QStringLiteral("GetState"));
        if (!state.arguments().isEmpty()) {
            // The state set arrives as an array of 32-bit words.
            const auto words = state.arguments().front().value<QDBusArgument>();
            std::vector<uint> bits;
            words.beginArray();
            while (!words.atEnd()) {
                uint word = 0;
                words >> word;
                bits.push_back(word);
            }
            words.endArray();
            const auto has = [&bits](int state) {
                // A word missing from a short array counts as unset; for state 24 this reads bit
                // 24 of word 0.
                return std::size_t(state / 32) < bits.size() &&
                       (bits[std::size_t(state / 32)] >> (state % 32)) & 1U;
            };
            element.focused = has(kStateFocused);
            element.showing = has(kStateShowing);
        }
        const QDBusMessage extents = call(node, QStringLiteral("org.a11y.atspi.Component"),
                                          QStringLiteral("GetExtents"), {uint(kScreenCoordinates)});
        if (!extents.arguments().isEmpty()) {
            // The extents are a structure of four integers: x, y, width, height.
            const auto box = extents.arguments().front().value<QDBusArgument>();
            int x = 0, y = 0, width = 0, height = 0;
            box.beginStructure();
            box >> x >> y >> width >> height;
            box.endStructure();
            element.extents = QRect(x, y, width, height);
        }
        // Pushing before recursing keeps the list in tree order, each parent before its
        // descendants.
        found.push_back(element);
        for (const Node& child : children(node))
            collect(child, found, depth + 1);
    }

    static QString accessible() { return QStringLiteral("org.a11y.atspi.Accessible"); }

    QDBusConnection bus_;
    qint64 pid_;
};

} // namespace signet::testing
