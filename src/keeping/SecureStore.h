#pragma once

#include <optional>
#include <QString>

namespace signet {

// A store for one secret text.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    // True once the text is safely kept.
    [[nodiscard]] virtual bool store(const QString& text) = 0;
    [[nodiscard]] virtual std::optional<QString> read() = 0;
    virtual void remove() = 0;
};

} // namespace signet
