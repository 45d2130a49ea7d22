#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <utility>

namespace signet {

// An answer of the loopback web server to a browser request.
struct WebserverResponse {
    int statusCode = 200;
    QByteArray contentType;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;

    [[nodiscard]] static WebserverResponse data(QByteArray body, QByteArray contentType) {
        return WebserverResponse{200, std::move(contentType), std::move(body), {}};
    }
    [[nodiscard]] static WebserverResponse html(const QString& page) {
        return WebserverResponse{200, QByteArrayLiteral("text/html; charset=utf-8"), page.toUtf8(), {}};
    }
    // Not permanent: 302 with a "Location" header.
    [[nodiscard]] static WebserverResponse redirect(const QUrl& location) {
        return WebserverResponse{
            302, {}, {}, {{QByteArrayLiteral("Location"), location.toString(QUrl::FullyEncoded).toUtf8()}}};
    }
};

// The answer channel of a waiting browser request. Copies share one channel; the first call
// answers, from any thread, and every later call does nothing.
class WebserverResponseCompletion {
public:
    using Handler = std::function<void(std::optional<WebserverResponse>)>;

    WebserverResponseCompletion() = default;
    explicit WebserverResponseCompletion(Handler handler)
        : state_(std::make_shared<State>()) {
        state_->handler = std::move(handler);
    }

    void operator()(std::optional<WebserverResponse> response) const {
        if (!state_)
            return;
        Handler handler;
        {
            std::lock_guard lock(state_->mutex);
            handler = std::move(state_->handler);
            state_->handler = nullptr;
        }
        if (handler)
            handler(std::move(response));
    }
    [[nodiscard]] bool isAnswered() const {
        if (!state_)
            return true;
        std::lock_guard lock(state_->mutex);
        return !state_->handler;
    }
    friend bool operator==(const WebserverResponseCompletion& a, const WebserverResponseCompletion& b) {
        return a.state_ == b.state_;
    }

private:
    struct State {
        std::mutex mutex;
        Handler handler;
    };
    std::shared_ptr<State> state_;
};

} // namespace signet
