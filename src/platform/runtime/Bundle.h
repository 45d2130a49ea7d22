#pragma once

#include <any>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QString>

namespace signet {

// A bundle: an identifier, Info values and resources under a Qt resource prefix. The main bundle's
// identifier is "com.brackenmoor.signet1", its resources live under ":/"; its Info values hold
// "CFBundleShortVersionString" (the project version) and "CFBundleVersion" (the build number).
class Bundle {
public:
    Bundle(QString identifier, QString resourcePrefix);
    ~Bundle();

    static Bundle& main();
    // Bundles registered by identifier (the main bundle is always registered); nullptr when none.
    static Bundle* withIdentifier(const QString& identifier);
    static void registerBundle(std::shared_ptr<Bundle> bundle);
    static void unregisterBundle(const QString& identifier);

    [[nodiscard]] QString identifier() const;
    // Any type; an empty std::any when the key is absent.
    [[nodiscard]] std::any infoValue(const QString& key) const;
    void setInfoValue(const QString& key, std::any value);

    // The string table entry for key (table "Localizable" by default); a missing entry reads as
    // value when given, else as the key itself.
    [[nodiscard]] QString localizedString(const QString& key, const QString& value = {},
                                          const QString& table = {}) const;
    // Resource path (":/..."), resolving "name.type" under the bundle's prefix.
    [[nodiscard]] std::optional<QString> path(const QString& name, const QString& type) const;
    [[nodiscard]] std::optional<QByteArray> resource(const QString& name, const QString& type) const;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace signet
