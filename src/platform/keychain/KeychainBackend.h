#pragma once

#include <memory>
#include <optional>
#include <QByteArray>
#include <QString>

namespace signet {

enum class KeychainAccessibility { AfterFirstUnlock, WhenUnlocked, WhenUnlockedThisDeviceOnly };

// How one item was written; stored beside its value.
struct KeychainItemAttributes {
    QString service;
    QString account;
    bool synchronizable = false;
    KeychainAccessibility accessibility = KeychainAccessibility::AfterFirstUnlock;
    bool requiresUserPresence = false;

    friend bool operator==(const KeychainItemAttributes&, const KeychainItemAttributes&) = default;
};

struct KeychainItem {
    KeychainItemAttributes attributes;
    QByteArray value;
};

// Where items live. Items are found by service and account alone, whatever else they were
// written with. Every operation throws KeychainError on a failure of the store.
class KeychainBackend {
public:
    virtual ~KeychainBackend() = default;

    [[nodiscard]] virtual std::optional<KeychainItem> find(const QString& service,
                                                           const QString& account) = 0;
    // Adds the item, or replaces the one of the same service and account. The earlier item stays
    // in place when the write fails.
    virtual void write(const KeychainItemAttributes& attributes, const QByteArray& value) = 0;
    // Removes the item of the service and account; a missing item is no error.
    virtual void remove(const QString& service, const QString& account) = 0;

    // The process-wide store, as registered in the container (the Secret Service in the application).
    [[nodiscard]] static std::shared_ptr<KeychainBackend> shared();
};

} // namespace signet
