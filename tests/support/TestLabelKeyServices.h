#pragma once

#include "platform/keychain/KeyAttributes.h"
#include "platform/keychain/KeyServices.h"
#include "platform/keychain/SecretServiceKeyServices.h"
#include "support/TestServices.h"

#include <memory>

namespace signet::testing {

// The session's real key services with every key label renamed, so that a test which makes and
// deletes the application's own key pairs never touches the keys of a user's own session. The
// code under test still asks for, and is told, the application's labels.
class TestLabelKeyServices final : public KeyServices {
public:
    [[nodiscard]] static QString renamed(const QString& label) { return label + QStringLiteral(".tests"); }

    // Makes one and registers it as the process-wide key services.
    [[nodiscard]] static std::shared_ptr<TestLabelKeyServices> install() {
        auto services = std::make_shared<TestLabelKeyServices>();
        useService<KeyServices>(services);
        return services;
    }

    [[nodiscard]] OSStatus copyMatching(const QVariantMap& query, QVariant* result) override {
        const OSStatus status = real_.copyMatching(renamedIn(query), result);
        if (result && result->typeId() == QMetaType::QVariantMap) {
            QVariantMap attributes = result->toMap();
            if (attributes.contains(KeyAttribute::label)) {
                QString label = attributes.value(KeyAttribute::label).toString();
                label.chop(renamed(QString()).size());
                attributes.insert(KeyAttribute::label, label);
            }
            *result = attributes;
        }
        return status;
    }

    [[nodiscard]] OSStatus add(const QVariantMap& attributes) override {
        return real_.add(renamedIn(attributes));
    }

    [[nodiscard]] OSStatus remove(const QVariantMap& query) override {
        return real_.remove(renamedIn(query));
    }

    [[nodiscard]] OSStatus generatePair(const QVariantMap& parameters, KeyRef* publicKey,
                                        KeyRef* privateKey) override {
        QVariantMap renamedParameters = parameters;
        for (const QString& half : {KeyAttribute::privateKeyAttrs, KeyAttribute::publicKeyAttrs}) {
            if (parameters.contains(half))
                renamedParameters.insert(half, renamedIn(parameters.value(half).toMap()));
        }
        return real_.generatePair(renamedParameters, publicKey, privateKey);
    }

private:
    [[nodiscard]] static QVariantMap renamedIn(QVariantMap attributes) {
        if (attributes.contains(KeyAttribute::label))
            attributes.insert(KeyAttribute::label, renamed(attributes.value(KeyAttribute::label).toString()));
        return attributes;
    }

    SecretServiceKeyServices real_;
};

} // namespace signet::testing
