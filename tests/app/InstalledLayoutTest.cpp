// The installed application: `cmake --install` into a fresh prefix gives a program that finds the
// scanner library installed beside it, whatever the system's library path says.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class InstalledLayoutTest : public QObject {
    Q_OBJECT

private:
    // Runs a program with LD_LIBRARY_PATH removed, so the loader can reach the scanner library
    // only through the program's own run path. It returns the merged standard output and error. It
    // returns an empty string when the process is still running after 60 s, crashes or exits
    // non-zero, so callers treat empty as failure.
    static QString run(const QString& program, const QStringList& arguments) {
        QProcess process;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0)
            return {};
        return QString::fromUtf8(process.readAllStandardOutput());
    }

private Q_SLOTS:
    void installedProgramFindsItsScannerLibrary() {
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        // An empty result means the install failed or printed nothing; either one fails the test.
        QVERIFY(
            !run(QStringLiteral(SIGNET_CMAKE), {QStringLiteral("--install"), QStringLiteral(SIGNET_BUILD_DIR),
                                                QStringLiteral("--prefix"), prefix.path()})
                 .isEmpty());
        const QString program = prefix.filePath(QStringLiteral("bin/signet"));
        QVERIFY(QFileInfo(program).isExecutable());
        QVERIFY(QFileInfo::exists(prefix.filePath(QStringLiteral("share/applications/signet.desktop"))));

        const QString library =
            QDir(prefix.filePath(QStringLiteral("lib"))).filePath(QStringLiteral("libOcelot.so.1"));
        QVERIFY(QFileInfo::exists(library));
        const QString dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), program});
        // readelf -d prints the RUNPATH or RPATH value in brackets. $ORIGIN/../lib resolves from
        // prefix/bin/signet to prefix/lib, where the library was just found.
        QVERIFY2(dynamic.contains(QStringLiteral("[$ORIGIN/../lib]")), qPrintable(dynamic));
        // The build tree's own path is not left in the installed program.
        QVERIFY(!dynamic.contains(QStringLiteral(SIGNET_BUILD_DIR)));
        // ldd's "libOcelot.so.1 => <path>" line names the file the loader would pick.
        const QString libraries = run(QStringLiteral("ldd"), {program});
        const auto found =
            QRegularExpression(QStringLiteral("libOcelot\\.so\\.1 => (\\S+)")).match(libraries);
        QVERIFY2(found.hasMatch(), qPrintable(libraries));
        // Comparing canonical paths resolves symlinks, so the chosen file must be the installed
        // one and not another copy.
        QCOMPARE(QFileInfo(found.captured(1)).canonicalFilePath(), QFileInfo(library).canonicalFilePath());
    }
};

QTEST_GUILESS_MAIN(InstalledLayoutTest)
#include "InstalledLayoutTest.moc"
