#include "screens/signin/AuthenticateViewController.h"

#include "platform/runtime/Logger.h"
#include "protocol/AuthenticateModel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace signet {

namespace {

const Logger& screenLog() {
    static const Logger logger("AuthenticateViewController");
    return logger;
}

} // namespace

AuthenticateViewController::AuthenticateViewController()
    : selfAsDelegate_(static_cast<AuthenticateModelDelegateProtocol*>(this),
                      [](AuthenticateModelDelegateProtocol*) {}) {}

AuthenticateViewController::~AuthenticateViewController() {
    // The model may outlive the screen (a request in flight holds it); it must not call back.
    selfAsDelegate_.reset();
}

void AuthenticateViewController::setModel(std::shared_ptr<AuthenticateModel> model) {
    model_ = std::move(model);
}

std::weak_ptr<AuthenticateModelDelegateProtocol> AuthenticateViewController::modelDelegate() {
    return selfAsDelegate_;
}

void AuthenticateViewController::showLoopbackServerUnavailable() {
    screenLog().error(QStringLiteral("The loopback server could not start on port 25519"));
    setStatusText(tr("Signet could not open its local port 25519, so your browser cannot follow "
                     "this login. Close other programs that use the port and open the link again."));
}

void AuthenticateViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(QStringLiteral("Authenticate"));
    auto* layout = new QVBoxLayout(view());
    statusLabel_ = new QLabel(statusText_);
    statusLabel_->setObjectName(QStringLiteral("statusMessageLabel"));
    statusLabel_->setTextFormat(Qt::PlainText);
    statusLabel_->setWordWrap(true);
    layout->addWidget(statusLabel_);
    layout->addStretch();
}

QString AuthenticateViewController::statusText() const {
    return statusText_;
}

void AuthenticateViewController::setStatusText(const QString& text) {
    statusText_ = text;
    if (statusLabel_)
        statusLabel_->setText(text);
}

void AuthenticateViewController::presentAsk(const std::vector<ASKParameter::ASKButton>&) {}
void AuthenticateViewController::showError(const std::exception_ptr&) {}
void AuthenticateViewController::showUnhandledError(const std::exception_ptr&) {}
void AuthenticateViewController::showStaleNut() {}
void AuthenticateViewController::showNotAssociated() {}
void AuthenticateViewController::authenticationDidFinish(const std::optional<QUrl>&,
                                                         const std::optional<Browser>&) {}
void AuthenticateViewController::updateViewFromModel() {}

} // namespace signet
