/*
 * Fills an HTML template with an identity's backup texts and images. The template path comes from
 * the main bundle or is given; composeHTML reads the file and replaces each placeholder in turn
 * with its argument. Nothing is cached: each call reads the template again.
 */
#include "screens/identity/PDFBackupComposer.h"

#include "platform/runtime/Bundle.h"

#include <QFile>

#include <cstdio>
#include <utility>

namespace signet {

// The bundle lookup may find nothing, which leaves the path absent.
PDFBackupComposer::PDFBackupComposer()
    : PDFBackupComposer(
          Bundle::main().path(QStringLiteral("SQRLIdentityBackupTempate"), QStringLiteral("html"))) {}

PDFBackupComposer::PDFBackupComposer(std::optional<QString> path)
    : pathToHTMLTemplate(std::move(path)) {}

std::optional<QString>
PDFBackupComposer::composeHTML(const QString& friendlyName, const QString& idText,
                               const QString& qrImageBase64, const QString& topParagraph,
                               const QString& middleParagraph, const QString& bottomParagraph,
                               const QString& versionText, const QString& footerLogoBase64) const {
    QFile file(pathToHTMLTemplate.value_or(QString()));
    // The absent path is checked first; the file was given an empty name only to be constructed.
    if (!pathToHTMLTemplate || !file.open(QIODevice::ReadOnly)) {
        std::fputs("Unable to open and use HTML template files.\n", stdout);
        std::fflush(stdout);
        return std::nullopt;
    }
    QString html = QString::fromUtf8(file.readAll());
    // Pointers to the arguments, valid only during this call; the order of the table is the order
    // of replacement.
    const std::pair<const char*, const QString*> replacements[] = {
        {"#IDENTITY_NAME#", &friendlyName},  {"#TOP_PARA_TEXT#", &topParagraph},
        {"#QR_IMAGE_DATA#", &qrImageBase64}, {"#MIDDLE_PARA_TEXT#", &middleParagraph},
        {"#BASE56_IDENTITY_TEXT#", &idText}, {"#BOTTOM_PARA_TEXT#", &bottomParagraph},
        {"#VERSION_TEXT#", &versionText},    {"#FOOTER_LOGO#", &footerLogoBase64},
    };
    // Each argument is inserted as it is; text containing a placeholder that comes later in the
    // table is itself replaced by that later argument.
    for (const auto& [placeholder, text] : replacements)
        html.replace(QLatin1String(placeholder), *text, Qt::CaseSensitive);
    return html;
}

} // namespace signet
