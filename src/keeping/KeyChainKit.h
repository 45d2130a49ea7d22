#pragma once

#include "platform/keychain/KeychainError.h"
#include "platform/keychain/KeychainItemStore.h"
#include "platform/keychain/KeyedArchive.h"

#include <exception>
#include <optional>
#include <QByteArray>
#include <type_traits>

namespace signet {

// One keychain item whose value is a keyed archive with a top-level object of kind T. Reading
// never throws: the last failure is kept in projectedValue.
template <typename T> class KeyChainKit {
    static_assert(std::is_same_v<T, QByteArray>, "only data objects are read from archives");

public:
    KeyChainKit(KeychainItemStore keychain, QString key)
        : keychain(std::move(keychain))
        , key(std::move(key)) {}

    // Nothing when there is no item, when its archive's top-level object is not a T, or on a
    // failure of the keychain or the unarchiver (then kept in projectedValue).
    [[nodiscard]] std::optional<T> value() {
        try {
            const std::optional<QByteArray> archive = keychain.getData(key);
            if (!archive) {
                return std::nullopt;
            }
            return KeyedArchive::unarchiveTopLevelData(*archive);
        } catch (const KeychainError&) {
            projectedValue = std::current_exception();
        } catch (const KeyedArchiveError&) {
            projectedValue = std::current_exception();
        }
        return std::nullopt;
    }

    KeychainItemStore keychain;
    QString key;
    // The last error met while reading; null until one is met.
    std::exception_ptr projectedValue;
};

} // namespace signet
