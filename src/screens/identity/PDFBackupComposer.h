#pragma once

#include <optional>
#include <QString>

namespace signet {

// Fills the backup page's HTML template, the bundle's "SQRLIdentityBackupTempate.html".
class PDFBackupComposer {
public:
    // Looks the template up in the main bundle.
    PDFBackupComposer();
    // A template at the given path; none is the same as a missing one.
    explicit PDFBackupComposer(std::optional<QString> pathToHTMLTemplate);

    std::optional<QString> pathToHTMLTemplate;

    // Replaces every occurrence of each placeholder, in the template's order, as plain text (the
    // two images' texts are base64 JPEG without a prefix). Absent, with a message on the standard
    // output, when the template cannot be read.
    [[nodiscard]] std::optional<QString>
    composeHTML(const QString& friendlyName, const QString& idText, const QString& qrImageBase64,
                const QString& topParagraph, const QString& middleParagraph, const QString& bottomParagraph,
                const QString& versionText, const QString& footerLogoBase64) const;
};

} // namespace signet
