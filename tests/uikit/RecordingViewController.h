/*
 * A view controller for tests that logs each load and appearance callback as "<name>.<event>" into
 * a journal shared with other controllers, so one list shows the order of calls across several
 * screens.
 */
#pragma once

#include "uikit/ViewController.h"

#include <memory>
#include <QStringList>

namespace signet::testing {

// Writes "<name>.<event>" into a shared journal for every load and appearance call.
class RecordingViewController : public ViewController {
    Q_OBJECT
public:
    RecordingViewController(QString name, std::shared_ptr<QStringList> journal)
        : name_(std::move(name))
        , journal_(std::move(journal)) {
        // Tests identify returned controllers by this objectName.
        setObjectName(name_);
    }

    [[nodiscard]] QString name() const { return name_; }

protected:
    void viewDidLoad() override { note(QStringLiteral("load")); }
    void viewWillAppear(bool) override { note(QStringLiteral("willAppear")); }
    void viewDidAppear(bool) override { note(QStringLiteral("didAppear")); }
    void viewWillDisappear(bool) override { note(QStringLiteral("willDisappear")); }
    void viewDidDisappear(bool) override { note(QStringLiteral("didDisappear")); }

private:
    // Several controllers append to the same list, interleaving in call order.
    void note(const QString& event) { journal_->append(name_ + QLatin1Char('.') + event); }

    QString name_;
    std::shared_ptr<QStringList> journal_;
};

} // namespace signet::testing
