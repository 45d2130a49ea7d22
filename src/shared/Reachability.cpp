/*
 * Tracks network flags from a ReachabilityProvider and turns them into a Connection. startNotifier
 * registers a flag callback and the private serial queue, then takes a first reading on that
 * queue; stopNotifier clears both. Flags live in one atomic word. When a store changes that word,
 * delivery is posted to the notification queue, where the current connection chooses a handler and
 * a notification is posted.
 */
#include "shared/Reachability.h"

#include "platform/net/ReachabilityFlags.h"
#include "platform/net/ReachabilityProvider.h"
#include "platform/runtime/NotificationCenter.h"
#include "shared/ReachabilityError.h"

#include <exception>

namespace signet {

namespace {

const QString privateQueueLabel = QStringLiteral("com.brackenmoor.signet1.reachability");

} // namespace

std::shared_ptr<Reachability> Reachability::create(const OperationQueue& notificationQueue) {
    return create(ReachabilityProvider::forAnyAddress(), notificationQueue);
}

std::shared_ptr<Reachability> Reachability::create(std::shared_ptr<ReachabilityProvider> provider,
                                                   const OperationQueue& notificationQueue) {
    // A null provider is the only creation failure checked here; the platform code is 0 because no
    // provider call was made.
    if (!provider)
        throw ReachabilityError(ReachabilityError::Code::FailedToCreateWithAddress, 0,
                                QStringLiteral("Failed to create a reachability monitor for 0.0.0.0"));
    return std::make_shared<Reachability>(Passkey{}, std::move(provider), notificationQueue);
}

Reachability::Reachability(Passkey, std::shared_ptr<ReachabilityProvider> provider,
                           OperationQueue notificationQueue)
    : notificationCenter_(&NotificationCenter::defaultCenter())
    , reachabilityRef_(std::move(provider))
    , reachabilitySerialQueue_(DispatchQueue::makeSerial(privateQueueLabel))
    , notificationQueue_(std::move(notificationQueue)) {}

Reachability::~Reachability() {
    stopNotifier();
}

void Reachability::startNotifier() {
    if (notifierRunning_)
        return;
    const std::weak_ptr<Reachability> weak = weak_from_this();
    // The callback holds a weak pointer, so a reading that arrives after the monitor is gone is
    // dropped.
    if (!reachabilityRef_->setCallback([weak](std::uint32_t flags) {
            if (auto self = weak.lock())
                self->storeFlags(flags);
        })) {
        // Stopping before the throw clears whatever was registered, so a failed start leaves the
        // provider with no callback and no queue.
        stopNotifier();
        throw ReachabilityError(ReachabilityError::Code::UnableToSetCallback, reachabilityRef_->lastError(),
                                QStringLiteral("Unable to set the reachability callback"));
    }
    if (!reachabilityRef_->setDispatchQueue(reachabilitySerialQueue_)) {
        stopNotifier();
        throw ReachabilityError(ReachabilityError::Code::UnableToSetDispatchQueue,
                                reachabilityRef_->lastError(),
                                QStringLiteral("Unable to set the reachability queue"));
    }
    // An exception from updateFlags is captured inside the block and rethrown after it, so the
    // caller receives the original ReachabilityError.
    std::exception_ptr failure;
    auto read = [this, &failure] {
        try {
            updateFlags();
        } catch (...) {
            failure = std::current_exception();
        }
    };
    if (reachabilitySerialQueue_->isCurrent())
        read();
    else
        reachabilitySerialQueue_->sync(read);
    if (failure)
        std::rethrow_exception(failure);
    // This is set only after a successful first reading, so any throw above leaves
    // notifierRunning_ false.
    notifierRunning_ = true;
}

void Reachability::stopNotifier() {
    (void)reachabilityRef_->setCallback({});
    (void)reachabilityRef_->setDispatchQueue(nullptr);
    notifierRunning_ = false;
}

Connection Reachability::connection() {
    if (!flags()) {
        auto read = [this] {
            try {
                updateFlags();
            } catch (const ReachabilityError&) {
                // Leaves the flags absent: the connection reads as unavailable.
            }
        };
        // Read inline when already on the private queue, which would otherwise wait for itself.
        if (reachabilitySerialQueue_->isCurrent())
            read();
        else
            reachabilitySerialQueue_->sync(read);
    }
    const auto flags = this->flags();
    // The order of checks is as follows. No flags, or no Reachable bit, gives Unavailable. IsWWAN
    // gives Cellular only when cellular is allowed. Otherwise the result is Wifi when no
    // connection is required, or when one comes on traffic or demand without intervention. For
    // example, Reachable|ConnectionRequired|ConnectionOnDemand gives Wifi; adding
    // InterventionRequired gives Unavailable.
    if (!flags || !(*flags & ReachabilityFlag::Reachable))
        return Connection::Unavailable;
    if (*flags & ReachabilityFlag::IsWWAN)
        return allowsCellularConnection_ ? Connection::Cellular : Connection::Unavailable;
    const bool onTrafficOrDemand =
        *flags & (ReachabilityFlag::ConnectionOnTraffic | ReachabilityFlag::ConnectionOnDemand);
    if (!(*flags & ReachabilityFlag::ConnectionRequired) ||
        (onTrafficOrDemand && !(*flags & ReachabilityFlag::InterventionRequired)))
        return Connection::Wifi;
    return Connection::Unavailable;
}

std::optional<std::uint32_t> Reachability::flags() const {
    const std::uint64_t word = flags_.load();
    // Without presentBit, no reading has succeeded yet; this keeps a real reading of zero flags
    // distinct from having no reading.
    if (!(word & presentBit))
        return std::nullopt;
    return static_cast<std::uint32_t>(word);
}

QString Reachability::description() const {
    const auto flags = this->flags();
    return flags ? flagsText(*flags) : QStringLiteral("unavailable flags");
}

QString Reachability::flagsText(std::uint32_t flags) {
    auto letter = [flags](std::uint32_t bit, char set) {
        // Each bit becomes its letter when set and '-' when clear; for example, only Reachable set
        // gives "-R -------".
        return QLatin1Char((flags & bit) ? set : '-');
    };
    QString text;
    text += letter(ReachabilityFlag::IsWWAN, 'W');
    text += letter(ReachabilityFlag::Reachable, 'R');
    text += QLatin1Char(' ');
    text += letter(ReachabilityFlag::ConnectionRequired, 'c');
    text += letter(ReachabilityFlag::TransientConnection, 't');
    text += letter(ReachabilityFlag::InterventionRequired, 'i');
    text += letter(ReachabilityFlag::ConnectionOnTraffic, 'C');
    text += letter(ReachabilityFlag::ConnectionOnDemand, 'D');
    text += letter(ReachabilityFlag::IsLocalAddress, 'l');
    text += letter(ReachabilityFlag::IsDirect, 'd');
    return text;
}

void Reachability::setWhenReachable(Handler handler) {
    std::lock_guard lock(handlersMutex_);
    whenReachable_ = std::move(handler);
}

void Reachability::setWhenUnreachable(Handler handler) {
    std::lock_guard lock(handlersMutex_);
    whenUnreachable_ = std::move(handler);
}

NotificationCenter& Reachability::notificationCenter() const {
    return *notificationCenter_.load();
}

void Reachability::setNotificationCenter(NotificationCenter& center) {
    notificationCenter_ = &center;
}

void Reachability::updateFlags() {
    const auto flags = reachabilityRef_->flags();
    if (!flags) {
        // A failed reading also stops the notifier, even when it is reached from connection(),
        // which swallows the error.
        stopNotifier();
        throw ReachabilityError(ReachabilityError::Code::UnableToGetFlags, reachabilityRef_->lastError(),
                                QStringLiteral("Unable to get the reachability flags"));
    }
    storeFlags(*flags);
}

void Reachability::storeFlags(std::uint32_t flags) {
    const std::uint64_t word = presentBit | flags;
    // exchange stores and compares in one step, so only a real change is reported and a repeated
    // identical reading stays silent. The first success always counts as a change, because the old
    // word lacked presentBit.
    if (flags_.exchange(word) != word)
        reportChange();
}

void Reachability::reportChange() {
    // The posted block holds only a weak pointer, so a monitor destroyed before delivery is not
    // touched.
    const std::weak_ptr<Reachability> weak = weak_from_this();
    auto delivery = [weak] {
        if (auto self = weak.lock())
            self->deliver();
    };
    if (notificationQueue_)
        notificationQueue_->async(delivery);
    else
        delivery();
}

void Reachability::deliver() {
    // The connection is read at delivery time rather than captured at the change, so several quick
    // changes can each deliver the same latest state.
    const Connection connection = this->connection();
    Handler handler;
    {
        std::lock_guard lock(handlersMutex_);
        handler = connection == Connection::Unavailable ? whenUnreachable_ : whenReachable_;
    }
    if (handler)
        handler(*this);
    // The notification is posted after the handler, with this monitor as its object.
    notificationCenter().post(QString::fromLatin1(reachabilityChangedNotification), this);
}

} // namespace signet
