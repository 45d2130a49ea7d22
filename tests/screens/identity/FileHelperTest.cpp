/*
 * Checks how FileHelper writes a file into the Documents folder. Each test starts from an emptied
 * folder under a temporary home, writes a backup, and checks its bytes, its user-only permissions
 * and that nothing else is left. Some rows write under a FullDisk byte limit, so the write fails
 * with EFBIG and any earlier file must survive unchanged. Other rows put a symbolic link where the
 * file goes, and the link's target must stay untouched.
 */
#include "screens/identity/FileHelper.h"

#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace signet;
using signet::testing::FullDisk;

namespace {

const QString backupName = QStringLiteral("SQRL-Idenity-Backup-Binary-With-Password.sqrlc");
// Read and write for the owner alone, used to seed an older file the way a good backup would be.
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// An empty array stands for a missing or unreadable file, so comparisons against real data fail.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY in a void helper returns only from the helper, so the calling test keeps running after a
// failure here.
void makeFile(const QString& path, const QByteArray& data, QFileDevice::Permissions permissions) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
    QVERIFY(file.flush());
    QVERIFY(file.setPermissions(permissions));
}

// Lists every entry, hidden ones too, so a leftover temporary file beside the backup is counted.
QStringList documentsEntries() {
    return QDir(*FileHelper::documentsDirectory())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class FileHelperTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void writes_data();
    void writes();
    void fullDiskKeepsWhatWasThere_data();
    void fullDiskKeepsWhatWasThere();
    void replacesALinkNotItsTarget_data();
    void replacesALinkNotItsTarget();

private:
    QTemporaryDir elsewhere_;
};

void FileHelperTest::init() {
    // Fails early when there is no Documents folder, since the dereferences below need one.
    QVERIFY(FileHelper::documentsDirectory());
    QDir documents(*FileHelper::documentsDirectory());
    // Emptying the folder keeps each row from seeing the file left by the previous row.
    for (const QString& entry : documentsEntries())
        QVERIFY(documents.remove(entry));
}

void FileHelperTest::writes_data() {
    QTest::addColumn<bool>("overOld");
    QTest::newRow("new file") << false;
    QTest::newRow("over a good one") << true;
}

// The file in place holds the data, is the user's alone, and nothing else is left in the folder.
void FileHelperTest::writes() {
    QFETCH(bool, overOld);
    const QString path = FileHelper::documentsPath(backupName);
    // The older file is 500 bytes against 206 new ones, so a write that did not truncate would
    // leave 294 trailing bytes.
    if (overOld)
        makeFile(path, QByteArray(500, 'o'), ownerOnly);
    const QByteArray data(206, 'n');
    const FileHelper::Written written = FileHelper::writeToDocuments(backupName, data);
    QCOMPARE(written.path, std::optional(path));
    QCOMPARE(readFile(path), data);
    // 0x0777 keeps the user, group and other bits and drops Qt's separate owner bits. The file
    // must therefore be read-write for its user and closed to group and others.
    QCOMPARE(QFileInfo(path).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    QCOMPARE(documentsEntries(), QStringList{backupName});
}

void FileHelperTest::fullDiskKeepsWhatWasThere_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("room");
    QTest::addColumn<bool>("overOld");
    // The two binary backups are small enough to sit in a write buffer until the end.
    QTest::newRow("password file, new") << 206 << 0 << false;
    QTest::newRow("password file over a good one") << 206 << 0 << true;
    QTest::newRow("rescue-code file over a good one") << 81 << 0 << true;
    // With room for 100 bytes, the 206-byte write stops partway.
    QTest::newRow("disk fills midway, over a good one") << 206 << 100 << true;
    QTest::newRow("large file, new") << 20000 << 0 << false;
    // 20000 bytes with 16384 bytes of room: the write fails after the first 16384.
    QTest::newRow("large file fills midway, over a good one") << 20000 << 16384 << true;
}

void FileHelperTest::fullDiskKeepsWhatWasThere() {
    QFETCH(int, size);
    QFETCH(int, room);
    QFETCH(bool, overOld);
    const QString path = FileHelper::documentsPath(backupName);
    const QByteArray old(300, 'o');
    if (overOld)
        makeFile(path, old, ownerOnly);
    FileHelper::Written written;
    {
        // The limit holds only inside this scope, so the checks below can read and list files
        // normally.
        const FullDisk full(static_cast<rlim_t>(room));
        QVERIFY(full.applied());
        written = FileHelper::writeToDocuments(backupName, QByteArray(size, 'n'));
    }
    // No half-written file stays behind, under the name or beside it.
    QCOMPARE(documentsEntries(), overOld ? QStringList{backupName} : QStringList());
    if (overOld) {
        QCOMPARE(readFile(path).size(), old.size());
        QCOMPARE(readFile(path), old);
        QCOMPARE(QFileInfo(path).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    }
    // A failed write gives no path, only the reason.
    QCOMPARE(written.path, std::nullopt);
    // EFBIG is the error a write past the limit gets, and its text is what FileHelper passes on.
    QCOMPARE(written.failure, qt_error_string(EFBIG));
}

void FileHelperTest::replacesALinkNotItsTarget_data() {
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a notes file") << true;
    QTest::newRow("link to nothing yet") << false;
}

// A link put where the backup goes must not lead the backup into another file.
void FileHelperTest::replacesALinkNotItsTarget() {
    QFETCH(bool, targetExists);
    const QString target = elsewhere_.filePath(QStringLiteral("notes.txt"));
    // The target lives in one temporary folder shared by both rows, so it is removed first.
    QFile::remove(target);
    const QByteArray notes("my notes\n");
    // Mode 0644, so the later check shows the target's permissions were not narrowed to the owner.
    const QFileDevice::Permissions shared =
        ownerOnly | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (targetExists)
        makeFile(target, notes, shared);
    const QString path = FileHelper::documentsPath(backupName);
    // The link, not a regular file, now sits at the backup's path.
    QVERIFY(QFile::link(target, path));

    const QByteArray data(206, 'n');
    QCOMPARE(FileHelper::writeToDocuments(backupName, data).path, std::optional(path));

    // The write must neither create a missing target nor remove an existing one.
    QCOMPARE(QFileInfo::exists(target), targetExists);
    if (targetExists) {
        QCOMPARE(readFile(target), notes);
        QCOMPARE(QFileInfo(target).permissions() & 0x0777, QFileDevice::Permissions(0x0644));
    }
    const QFileInfo backup(path);
    QVERIFY(!backup.isSymLink());
    QVERIFY(backup.isFile());
    QCOMPARE(readFile(path), data);
    QCOMPARE(backup.permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
}

int main(int argc, char** argv) {
    // The Documents folder of a home of the test's own.
    QTemporaryDir home;
    // The temporary home is removed when main returns, taking every written file with it.
    qputenv("HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    FileHelperTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FileHelperTest.moc"
