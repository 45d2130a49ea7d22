#pragma once

#include <chrono>
#include <httplib.h>
#include <mutex>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <thread>

namespace signet::testing {

// A site's web pages, served over plain HTTP on loopback so that a browser loads them without a
// certificate: the login page and the success page, each GET recorded.
class SitePages {
public:
    explicit SitePages(QByteArray loginPage)
        : loginPage_(std::move(loginPage)) {
        server_.Get("/login", [this](const httplib::Request&, httplib::Response& res) {
            record("/login");
            res.set_content(loginPage_.toStdString(), "text/html; charset=utf-8");
        });
        server_.Get("/success", [this](const httplib::Request&, httplib::Response& res) {
            record("/success");
            res.set_content("<html><body><p>Signed in</p></body></html>", "text/html; charset=utf-8");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~SitePages() {
        while (thread_.joinable() && !server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server_.stop();
        if (thread_.joinable())
            thread_.join();
    }
    SitePages(const SitePages&) = delete;
    SitePages& operator=(const SitePages&) = delete;

    void setLoginPage(QByteArray page) { loginPage_ = std::move(page); }
    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }
    [[nodiscard]] QStringList gets() const {
        std::lock_guard lock(mutex_);
        return gets_;
    }

    // The login page of a site: it loads the loopback server's GIF and, once the image is there,
    // hands the link to the loopback server.
    [[nodiscard]] static QByteArray loginPage(const QString& link) {
        const QByteArray path =
            link.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        return "<!DOCTYPE html><html><body><img id=\"pixel\" alt=\"\"><script>\n"
               "const pixel = document.getElementById('pixel');\n"
               "pixel.onload = () => { window.location.href = 'http://localhost:25519/" +
               path +
               "'; };\n"
               "pixel.onerror = () => { document.title = 'no gif'; };\n"
               "pixel.src = 'http://localhost:25519/pixel.gif';\n"
               "</script></body></html>";
    }

private:
    void record(const QString& path) {
        std::lock_guard lock(mutex_);
        gets_ << path;
    }

    httplib::Server server_;
    QByteArray loginPage_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    QStringList gets_;
};

} // namespace signet::testing
