/*
 * Runs the built library through readelf and nm. It checks that the soname carries the major
 * version, and that the dynamic symbol table holds only the two version values and symbols in the
 * ocelot namespace. The named public classes must be present and the detector and payload
 * extraction classes absent.
 */
#include "scanner/OcelotVersion.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// The shared library as the application sees it: its name, and nothing exported beyond its own
// classes and version values.
class OcelotLibraryTest : public QObject {
    Q_OBJECT

private:
    // Gives an empty string when the tool does not finish within 30 seconds or exits non-zero, so
    // each caller's isEmpty check fails instead of searching nothing.
    static QString run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return {};
        return QString::fromUtf8(process.readAllStandardOutput());
    }

private Q_SLOTS:
    void versionValues() {
        QCOMPARE(OcelotVersionNumber, 1.0);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(OcelotVersionString)),
                 QByteArray("@(#)PROGRAM:Ocelot  PROJECT:Ocelot-1\n"));
    }

    void sonameIsTheMajorVersion() {
        const QString dynamic =
            run(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(OCELOT_LIBRARY)});
        QVERIFY(!dynamic.isEmpty());
        // The soname must end in the major version 1 alone.
        QVERIFY(dynamic.contains(QStringLiteral("Library soname: [libOcelot.so.1]")));
    }

    void exportsOnlyItsOwnSymbols() {
        const QString symbols =
            run(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                       QStringLiteral("-C"), QStringLiteral(OCELOT_LIBRARY)});
        QVERIFY(!symbols.isEmpty());
        // Upper-case kinds are global (or weak) definitions; the linker's own section markers aside.
        const QRegularExpression exported(QStringLiteral("^[0-9a-f]+ ([A-Z]) (.*)$"));
        // Typeinfo and vtable entries of ocelot classes count as the library's own, alongside
        // plain ocelot:: names.
        const QRegularExpression ours(QStringLiteral("^((typeinfo|typeinfo name|vtable) for )?ocelot::"));
        const QStringList linkerMarks{"__bss_start", "_edata", "_end"};
        QStringList classes;
        QStringList foreign;
        bool number = false;
        bool string = false;
        // Each matched name lands in exactly one place: a version flag, the library's own list,
        // the ignored linker markers, or foreign.
        for (const auto& line : symbols.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const auto match = exported.match(line);
            if (!match.hasMatch())
                continue;
            const QString name = match.captured(2);
            if (name == QStringLiteral("OcelotVersionNumber"))
                number = true;
            else if (name == QStringLiteral("OcelotVersionString"))
                string = true;
            else if (ours.match(name).hasMatch())
                classes << name;
            else if (!linkerMarks.contains(name))
                foreign << name;
        }
        // On failure the message lists every foreign name, one a line.
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QLatin1Char('\n'))));
        QVERIFY(number && string);
        // Each public class must have at least one symbol whose name contains its qualified
        // prefix.
        for (const char* type : {"OcelotViewController", "OcelotResultsDelegate", "Binary", "CameraBackend"})
            QVERIFY2(classes.filter(QStringLiteral("ocelot::%1::").arg(QLatin1String(type))).size() > 0,
                     type);
        // The library's inner parts stay inside.
        QVERIFY(classes.filter(QStringLiteral("BarcodeDetector")).isEmpty());
        QVERIFY(classes.filter(QStringLiteral("QRPayloadExtraction")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(OcelotLibraryTest)
#include "OcelotLibraryTest.moc"
