#pragma once

#include "platform/keychain/KeychainBackend.h"

#include <memory>
#include <optional>
#include <QByteArray>
#include <QString>

namespace signet {

class UserPresence;

// A description of how items of one service are found and written: a value, and every setting
// gives a new store, leaving this one as it was. Items are always found whatever their
// synchronizable state. Reading an item written with user presence asks the presence authority
// first, showing the store's prompt. Operations throw KeychainError.
class KeychainItemStore {
public:
    // An empty service takes the main bundle's identifier; absent backend and presence take the
    // process-wide ones.
    explicit KeychainItemStore(QString service = {}, std::shared_ptr<KeychainBackend> backend = {},
                               std::shared_ptr<UserPresence> presence = {});

    [[nodiscard]] KeychainItemStore synchronizable(bool value) const;
    [[nodiscard]] KeychainItemStore accessibility(KeychainAccessibility value) const;
    // The item may then be read only after the person confirms their presence.
    [[nodiscard]] KeychainItemStore accessibilityWithUserPresence(KeychainAccessibility value) const;
    [[nodiscard]] KeychainItemStore authenticationPrompt(QString prompt) const;

    [[nodiscard]] const QString& service() const { return service_; }
    [[nodiscard]] bool isSynchronizable() const { return synchronizable_; }
    [[nodiscard]] KeychainAccessibility accessibilityValue() const { return accessibility_; }
    [[nodiscard]] bool requiresUserPresence() const { return userPresence_; }
    [[nodiscard]] const QString& prompt() const { return prompt_; }

    // Nothing when the item is missing; InvalidData when its bytes are not UTF-8.
    [[nodiscard]] std::optional<QString> getString(const QString& account) const;
    [[nodiscard]] std::optional<QByteArray> getData(const QString& account) const;
    void set(const QString& value, const QString& account) const;
    void set(const QByteArray& value, const QString& account) const;
    void remove(const QString& account) const;

private:
    [[nodiscard]] KeychainBackend& backend() const;
    [[nodiscard]] UserPresence& presence() const;

    QString service_;
    // Resolved at first use, so a test backend installed after the store was made still counts.
    mutable std::shared_ptr<KeychainBackend> backend_;
    mutable std::shared_ptr<UserPresence> presence_;
    bool synchronizable_ = false;
    KeychainAccessibility accessibility_ = KeychainAccessibility::AfterFirstUnlock;
    bool userPresence_ = false;
    QString prompt_;
};

} // namespace signet
