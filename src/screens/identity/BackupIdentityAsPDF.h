#pragma once

#include "widgets/ZySQRLBaseUIButton.h"
#include "widgets/ZySQRLBaseViewController.h"

#include <functional>
#include <optional>
#include <QByteArray>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTextBrowser>

class QPrinter;
class QUrl;

namespace signet {

class AspectFitImageView;

// The printable backup page: the identity's QR code, its textual form and explanations filled
// into the bundle's HTML template, shown in a page view and made into a one-page A4 PDF. When the
// page first finishes loading, the backup files are written into Documents: the PDF, the HTML,
// the identity in its password form and its rescue-code form, and a second copy of the PDF.
class BackupIdentityAsPDF : public ZySQRLBaseViewController {
    Q_OBJECT
public:
    static inline const QString pdfFileName = QStringLiteral("SQRL-Identity-Backup.pdf");
    static inline const QString htmlFileName = QStringLiteral("SQRL-Identity-Backup.html");
    static inline const QString passwordBinaryFileName =
        QStringLiteral("SQRL-Idenity-Backup-Binary-With-Password.sqrlc");
    static inline const QString rescueCodeBinaryFileName =
        QStringLiteral("SQRL-Idenity-Backup-Binary-With-RescueCode.sqrlc");
    static inline const QString secondPdfFileName = QStringLiteral("webViewPdf.pdf");
    // The page's size in points: A4.
    static constexpr double pageWidth = 595.2;
    static constexpr double pageHeight = 841.8;

    // The host services behind the share and print choices; tests replace them.
    struct Sharing {
        std::function<bool(const QUrl& file)> openFile;
        // The path to save a copy at, empty when the user declines.
        std::function<QString(QWidget* parent, const QString& suggestedPath)> chooseSaveLocation;
        // Lets the user confirm and set up the print job; false when they cancel.
        std::function<bool(QPrinter& printer, QWidget* parent)> confirmPrint;
    };

    BackupIdentityAsPDF();
    ~BackupIdentityAsPDF() override;

    QPointer<AspectFitImageView> qrImageView;
    std::optional<QString> idText;
    std::optional<QString> backupHTML;
    // Its presence marks the backup files as written, or tried.
    std::optional<QByteArray> PDFData;
    std::optional<QString> friendlyName = QStringLiteral("Placeholder Identity Name");
    QString identityBackupFilename = QStringLiteral("SQRL_identity.pdf");

    [[nodiscard]] QTextBrowser* webpreview() const { return webpreview_.data(); }
    [[nodiscard]] ZySQRLBaseUIButton* button() const { return button_.data(); }
    Sharing& sharing() { return sharing_; }

    // Fills the template and shows the page; its first finished load writes the files.
    void renderBackupHTML();
    // For a changed identity: the page is made again and the files written again.
    void renderAgain();
    // The page's first finished load (later ones do nothing).
    void webViewDidFinishNavigation();

    // The page as one A4 page of PDF; whatever does not fit is cut off.
    [[nodiscard]] QByteArray makePDF() const;

    // The short version and the build, full stops made hyphens ("1-2-3 45"); absent when either
    // value is missing.
    [[nodiscard]] static std::optional<QString> versionString();
    [[nodiscard]] const QString& versionText();

    // The choice of backup medium.
    void shareButton();
    // Prints the PDF's page; nothing before the page has loaded.
    void printPDF();

Q_SIGNALS:
    // After the first finished load has written (or tried to write) the backup files; when any
    // could not be written, an alert names each with the system's reason.
    void backupFilesWritten();

protected:
    void viewDidLoad() override;

private:
    void shareFile(const QString& name);
    void saveCopy(const QString& path);
    [[nodiscard]] std::optional<QByteArray> jpegBase64(const QImage& image) const;

    QPointer<QTextBrowser> webpreview_;
    QPointer<ZySQRLBaseUIButton> button_;
    std::optional<QString> versionText_;
    // The backup files written by the latest round; only these can be shared.
    QSet<QString> writtenFiles_;
    Sharing sharing_;
};

} // namespace signet
