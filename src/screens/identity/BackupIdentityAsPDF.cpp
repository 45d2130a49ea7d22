/*
 * Builds a printable backup page for an identity, shows it and writes it out as files.
 * renderBackupHTML turns the QR image, a bundled logo and localized paragraphs into one HTML page
 * with inline base64 JPEGs. After the event loop runs, webViewDidFinishNavigation makes a one-page
 * PDF in points and writes the PDF, the HTML, the identity exports and a second PDF, remembering
 * which names succeeded. shareButton enables only the choices written in that round. Opening,
 * saving and printing go through the sharing_ hooks.
 */
#include "screens/identity/BackupIdentityAsPDF.h"

#include "platform/runtime/Bundle.h"
#include "screens/identity/AspectFitImageView.h"
#include "screens/identity/FileHelper.h"
#include "screens/identity/IdentityAdminTabBarController.h"
#include "screens/identity/PDFBackupComposer.h"
#include "shared/LocalizedTexts.h"
#include "uikit/AlertController.h"
#include "uikit/Button.h"
#include "uikit/MainThread.h"
#include "widgets/AlertPresenter.h"
#include "widgets/Theme.h"
#include "widgets/Toast.h"
#include "widgets/ZySQRLBaseUIButton.h"

#include <QBuffer>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <any>
#include <cstdio>

namespace signet {

namespace {

constexpr qreal pageMargin = 36; // points, half an inch

QString localized(const char* key) {
    return Bundle::main().localizedString(QString::fromLatin1(key));
}

// A document that also reads the page's inline images ("data:" addresses).
class BackupDocument : public QTextDocument {
public:
    explicit BackupDocument(const QString& html) { setHtml(html); }

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        // Only base64 data addresses give an image; any other data address gives none, and other
        // addresses go to QTextDocument's own loading.
        if (type == QTextDocument::ImageResource && name.scheme() == QLatin1String("data")) {
            // FullyEncoded keeps the payload percent-encoded, so it is percent-decoded before
            // base64 decoding.
            const QByteArray address = name.toString(QUrl::FullyEncoded).toLatin1();
            const qsizetype comma = address.indexOf(',');
            // For "data:image/jpeg;base64,..." the part before the comma ends with ";base64".
            if (comma >= 0 && address.left(comma).endsWith(";base64"))
                return QImage::fromData(
                    QByteArray::fromBase64(QByteArray::fromPercentEncoding(address.mid(comma + 1))));
            return {};
        }
        return QTextDocument::loadResource(type, name);
    }
};

// Draws the first page of the HTML into the painter's device, whose resolution is points.
void drawFirstPage(const QString& html, QPainter& painter, const QRectF& printable) {
    BackupDocument document(html);
    // Sizing the document to the printable area and drawing only that rect keeps the output to one
    // page.
    document.setPageSize(printable.size());
    painter.save();
    // Moving the origin to the margin lets the document lay out from (0, 0).
    painter.translate(printable.topLeft());
    document.drawContents(&painter, QRectF(QPointF(0, 0), printable.size()));
    painter.restore();
}

// The files a round could not write, under each reason once: a full disk stops them all alike.
class FailedFiles {
public:
    void add(const QString& name, const QString& reason) {
        // Each failure reason is stored once, its file names listed under it in order of arrival.
        const qsizetype at = reasons_.indexOf(reason);
        if (at >= 0) {
            names_[at] << name;
            return;
        }
        reasons_ << reason;
        names_ << QStringList{name};
    }
    [[nodiscard]] bool isEmpty() const { return reasons_.isEmpty(); }
    [[nodiscard]] QString text() const {
        QStringList groups;
        for (qsizetype i = 0; i < reasons_.size(); ++i)
            groups << reasons_[i] + QStringLiteral(":\n") + names_[i].join(QLatin1Char('\n'));
        return groups.join(QStringLiteral("\n\n"));
    }

private:
    QStringList reasons_;
    QList<QStringList> names_;
};

std::optional<QString> infoText(const char* key) {
    const std::any value = Bundle::main().infoValue(QString::fromLatin1(key));
    // Only a QString value counts; a missing key or any other type gives nothing.
    if (const auto* text = std::any_cast<QString>(&value))
        return *text;
    return std::nullopt;
}

} // namespace

BackupIdentityAsPDF::BackupIdentityAsPDF() {
    // Every open, save and print goes through these hooks, which default to the system's dialogs
    // and file opener.
    sharing_.openFile = [](const QUrl& file) {
        return QDesktopServices::openUrl(file);
    };
    sharing_.chooseSaveLocation = [](QWidget* parent, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, QString(), suggested);
    };
    sharing_.confirmPrint = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
}

BackupIdentityAsPDF::~BackupIdentityAsPDF() = default;

void BackupIdentityAsPDF::viewDidLoad() {
    ZySQRLBaseViewController::viewDidLoad();
    webpreview_ = new QTextBrowser;
    webpreview_->setObjectName(QStringLiteral("webpreview"));
    webpreview_->setOpenLinks(false);
    webpreview_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    stackView()->addArrangedSubview(webpreview_);
    button_ = new ZySQRLBaseUIButton;
    button_->setObjectName(QStringLiteral("printBackupButton"));
    button_->setTitle(localized("Print PDF Backup"));
    button_->setBackgroundColor(themeControlColor());
    button_->setTitleFont(themeFont());
    button_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(button_, &QAbstractButton::clicked, this, &BackupIdentityAsPDF::shareButton);
    stackView()->addArrangedSubview(button_);
    // Only the preview stretches, so spare height goes to it and the button keeps its fixed
    // height.
    stackView()->setStretch(webpreview_, 1);
    // The layout fills view() with the stack, edge to edge.
    auto* layout = new QVBoxLayout(view());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stackView());
}

std::optional<QByteArray> BackupIdentityAsPDF::jpegBase64(const QImage& image) const {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    // A null image, a buffer that will not open or a failed encode all give nothing; the JPEG is
    // saved at quality 100.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPG", 100))
        return std::nullopt;
    return jpeg.toBase64();
}

void BackupIdentityAsPDF::renderBackupHTML() {
    // Rendering needs the identity text, a non-null QR image and a friendly name; without any of
    // them nothing changes.
    if (!idText || !qrImageView || qrImageView->image().isNull() || !friendlyName)
        return;
    const std::optional<QByteArray> qr = jpegBase64(qrImageView->image());
    const std::optional<QByteArray> logoBytes =
        Bundle::main().resource(QStringLiteral("backup-footer-logo"), QStringLiteral("png"));
    const std::optional<QByteArray> logo =
        logoBytes ? jpegBase64(QImage::fromData(*logoBytes)) : std::optional<QByteArray>();
    // A missing or undecodable logo stops the render just as a failed QR encode does.
    if (!qr || !logo)
        return;
    const std::optional<QString> page = PDFBackupComposer().composeHTML(
        *friendlyName, *idText, QString::fromLatin1(*qr), localized("Password QR Para"),
        localized("Text Identity Entry Para"), localized("Print Instructions Para"), versionText(),
        QString::fromLatin1(*logo));
    if (!page)
        return;
    (void)view();
    auto* document = new BackupDocument(*page);
    // Parenting to the browser ties the document's lifetime to it.
    document->setParent(webpreview_);
    webpreview_->setDocument(document);
    backupHTML = *page;
    // The page view has no load events of its own: the load counts as finished once the event
    // loop has run.
    asyncOnMain(this, [this] { webViewDidFinishNavigation(); });
}

void BackupIdentityAsPDF::renderAgain() {
    // Clearing PDFData is what lets webViewDidFinishNavigation write again; clearing writtenFiles_
    // disables the share choices until then, and stays so if the render stops early.
    PDFData.reset();
    writtenFiles_.clear();
    backupHTML.reset();
    renderBackupHTML();
}

void BackupIdentityAsPDF::webViewDidFinishNavigation() {
    // One write round per render: later calls return until renderAgain clears PDFData.
    if (PDFData)
        return;
    PDFData = makePDF();
    if (!backupHTML)
        return;
    // Without the administration tabs' identity, the PDF is made but no file is written and no
    // signal is emitted.
    auto* admin = qobject_cast<IdentityAdminTabBarController*>(tabBarController());
    if (!admin || !admin->identity)
        return;
    // An export that gives nothing simply skips its file; it records no failure.
    const std::optional<QByteArray> withPassword = admin->identity->exportBinary(false);
    const std::optional<QByteArray> withRescueCode = admin->identity->exportBinary(true);
    writtenFiles_.clear();
    FailedFiles failures;
    // Each file's name goes into writtenFiles_ on success or into failures under its reason; the
    // path is returned for the caller.
    const auto write = [&](auto writer, const QString& name, const QByteArray& data) {
        const FileHelper::Written written = writer(name, data);
        if (written.path)
            writtenFiles_.insert(name);
        else
            failures.add(name, written.failure);
        return written.path;
    };
    write(FileHelper::writePDFToDocuments, pdfFileName, *PDFData);
    write(FileHelper::writeToDocuments, htmlFileName, backupHTML->toUtf8());
    if (withPassword)
        write(FileHelper::writeToDocuments, passwordBinaryFileName, *withPassword);
    if (withRescueCode)
        write(FileHelper::writeToDocuments, rescueCodeBinaryFileName, *withRescueCode);
    const std::optional<QString> second =
        write(FileHelper::writePDFToDocuments, secondPdfFileName, makePDF());
    // The second PDF's path goes to standard output, or an empty line when it was not written.
    std::printf("%s\n", qPrintable(second.value_or(QString())));
    std::fflush(stdout);
    // All failures of the round share one alert, and the signal is emitted either way.
    if (!failures.isEmpty())
        presentAlert(*this, localized("The backup could not be written"), failures.text(), {Texts::OK()},
                     false);
    Q_EMIT backupFilesWritten();
}

QByteArray BackupIdentityAsPDF::makePDF() const {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    // If the buffer cannot open, the result is an empty array.
    if (!buffer.open(QIODevice::WriteOnly))
        return pdf;
    {
        // Writer and painter live in this block so the PDF is finished into pdf when they are
        // destroyed, before it is returned.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QSizeF(pageWidth, pageHeight), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        // At 72 dpi one unit is one point, so pageMargin and the page size need no scaling.
        writer.setResolution(72);
        writer.setTitle(identityBackupFilename);
        QPainter painter(&writer);
        // The printable area is the page less pageMargin on each side: a 612-point-wide page
        // leaves 540 points.
        const QRectF printable(pageMargin, pageMargin, pageWidth - 2 * pageMargin,
                               pageHeight - 2 * pageMargin);
        drawFirstPage(backupHTML.value_or(QString()), painter, printable);
    }
    return pdf;
}

std::optional<QString> BackupIdentityAsPDF::versionString() {
    const std::optional<QString> shortVersion = infoText("CFBundleShortVersionString");
    const std::optional<QString> build = infoText("CFBundleVersion");
    if (!shortVersion || !build)
        return std::nullopt;
    // Version "1.4" and build "27" give "1-4 27".
    return QString(*shortVersion + QLatin1Char(' ') + *build).replace(QLatin1Char('.'), QLatin1Char('-'));
}

const QString& BackupIdentityAsPDF::versionText() {
    // Made once and cached, so the date on the page stays the same through later renders.
    if (!versionText_) {
        const QString now = QLocale().toString(QDateTime::currentDateTime(), QLocale::LongFormat);
        // Signet has no web site of its own, so the credit ends with the version.
        versionText_ = QStringLiteral("Backup page made by Signet, a SQRL client, on ") + now +
                       QStringLiteral(". Version: ") + versionString().value_or(QString());
    }
    return *versionText_;
}

void BackupIdentityAsPDF::shareButton() {
    auto alert = std::make_unique<AlertController>(localized("SQRL Identity Backup"),
                                                   localized("Choose your Backup Medium"),
                                                   AlertControllerStyle::ActionSheet);
    // The actions hold a QPointer, so choosing one after the screen is gone does nothing.
    const QPointer<BackupIdentityAsPDF> self(this);
    const auto shareOf = [self](const QString& name) {
        return [self, name] {
            if (self)
                self->shareFile(name);
        };
    };
    alert->addAction({localized("Share PDF"), AlertActionStyle::Default, shareOf(pdfFileName)});
    alert->addAction({localized("Print PDF"), AlertActionStyle::Default, [self] {
                          if (self)
                              self->printPDF();
                      }});
    alert->addAction({localized("Password Protected Binary File"), AlertActionStyle::Default,
                      shareOf(passwordBinaryFileName)});
    alert->addAction({localized("Rescue Code Protected Binary File"), AlertActionStyle::Default,
                      shareOf(rescueCodeBinaryFileName)});
    alert->addAction({localized("Cancel"), AlertActionStyle::Cancel, {}});
    (void)alert->view();
    // A choice whose file was not written this time cannot be taken: an older file of that name
    // may hold another identity or password.
    const QString files[] = {pdfFileName, QString(), passwordBinaryFileName, rescueCodeBinaryFileName};
    // Index i matches the order the actions were added: Share PDF, Print PDF, then the two binary
    // files, Cancel being left alone. The empty name stands for printing, enabled whenever a PDF
    // exists; the others need a write this round and a file still on disk.
    for (std::size_t i = 0; i < std::size(files); ++i) {
        const bool available =
            files[i].isEmpty()
                ? PDFData.has_value()
                : writtenFiles_.contains(files[i]) && QFileInfo::exists(FileHelper::documentsPath(files[i]));
        alert->buttonAt(i)->setEnabled(available);
    }
    present(std::move(alert), true);
}

void BackupIdentityAsPDF::shareFile(const QString& name) {
    const QString path = FileHelper::documentsPath(name);
    // The file can vanish after the choice was enabled, so it is checked again here.
    if (!QFileInfo::exists(path)) {
        Toast::show(localized("The backup file is missing"), this);
        return;
    }
    auto menu = std::make_unique<AlertController>(name, std::nullopt, AlertControllerStyle::ActionSheet);
    const QPointer<BackupIdentityAsPDF> self(this);
    menu->addAction({localized("Open with the default application"), AlertActionStyle::Default, [self, path] {
                         if (self)
                             (void)self->sharing_.openFile(QUrl::fromLocalFile(path));
                     }});
    menu->addAction({localized("Save a copy as..."), AlertActionStyle::Default, [self, path] {
                         if (self)
                             self->saveCopy(path);
                     }});
    menu->addAction({localized("Cancel"), AlertActionStyle::Cancel, {}});
    present(std::move(menu), true);
}

void BackupIdentityAsPDF::saveCopy(const QString& path) {
    const QString target = sharing_.chooseSaveLocation(view(), QFileInfo(path).fileName());
    // An empty target means the dialog was cancelled; copying a file onto itself is skipped.
    if (target.isEmpty() || QFileInfo(target) == QFileInfo(path))
        return;
    QFile source(path);
    const std::optional<QByteArray> bytes =
        source.open(QIODevice::ReadOnly) ? std::optional(source.readAll()) : std::nullopt;
    // A source that cannot be read reports the file's own error string as the failure.
    const FileHelper::Written copied = bytes ? FileHelper::replaceFile(target, *bytes)
                                             : FileHelper::Written{std::nullopt, source.errorString()};
    if (!copied.path)
        Toast::show(localized("The copy could not be saved") + QStringLiteral(": ") + copied.failure, this);
}

void BackupIdentityAsPDF::printPDF() {
    // PDFData only allows printing; the page itself is drawn again from backupHTML.
    if (!PDFData)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(identityBackupFilename);
    printer.setDuplex(QPrinter::DuplexLongSide);
    printer.setPageSize(QPageSize(QSizeF(pageWidth, pageHeight), QPageSize::Point));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    // If the print dialog is declined, nothing is printed.
    if (!sharing_.confirmPrint(printer, view()))
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // The page is laid out in points, whatever the printer's resolution.
    const qreal scale = printer.resolution() / 72.0;
    // At 600 dpi the factor is 600 / 72, about 8.33, so a 36-point margin becomes 300 device
    // pixels.
    painter.scale(scale, scale);
    drawFirstPage(backupHTML.value_or(QString()), painter,
                  QRectF(pageMargin, pageMargin, pageWidth - 2 * pageMargin, pageHeight - 2 * pageMargin));
    painter.end();
}

} // namespace signet
